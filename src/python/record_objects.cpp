#include "python/record_objects.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/freed_memory.hpp"
#include "control_listing/control_records_json.hpp"
#include "json/number_format.hpp"
#include "json/record.hpp"
#include "markdown/markdown_render.hpp"
#include "python/exceptions.hpp"
#include "python/py_values.hpp"
#include "python/result_objects.hpp"
#include "python/shared_key_dicts.hpp"
#include "python/utf8_str.hpp"
#include "structured/content_json.hpp"

namespace qmd::python {

namespace {

class Builder;
using PlainBuilder = PyObject* (*)(Builder&, const void*);
const std::unordered_map<const json::TypeCodec*, PlainBuilder>& plain_builders();

[[gnu::always_inline]] inline uint64_t word_at(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// Whether two texts of `n` bytes are equal. The texts compared are short ids, mostly equal, for
// which a call to memcmp costs more than comparing them a word at a time in place.
[[gnu::always_inline]] inline bool same_bytes(const char* a, const char* b, size_t n) {
  if (n < 8) {
    for (size_t at = 0; at < n; ++at) {
      if (a[at] != b[at]) return false;
    }
    return true;
  }
  for (size_t at = 0; at + 8 < n; at += 8) {
    if (word_at(a + at) != word_at(b + at)) return false;
  }
  return word_at(a + n - 8) == word_at(b + n - 8);
}

// Containers nested deeper than this are built from their text instead, which result_objects
// reads without recursing: the walk's own depth stays bounded whatever a record holds.
constexpr int kMaxWalkDepth = 200;

class Builder {
  // The records built by hand come in a few fixed shapes, each a dictionary of the same keys in
  // the same order. The first of a shape is a copy of the shape's template (shared_key_dicts.hpp)
  // with its fixed members (a kind's name) set and null for the rest; each record of it is then a
  // copy of that one with its own members set in place, so its values are allocated once at their
  // final size instead of grown as keys arrive, and its keys are the template's table rather than
  // a table of its own. The copy keeps the keys' order; a member left null is one the record lacks.
  //
  // A member every record of a shape has, and whose str mostly repeats from record to record (a
  // story's id, a view's name, the paragraph id of a text position, an underline's style), is
  // held: the model takes each new value, so a record whose value is the very str the model holds
  // already has it in its copy and sets nothing. A copy and one member set cost less than a new
  // dictionary of two keys; each set left out saves about as much as the copy costs.
  static constexpr size_t kMaxShapeKeys = 8;
  template <size_t N>
  struct ShapeOf {
    PyObject* model = nullptr;        // owned
    std::array<PyObject*, N> keys{};  // borrowed from names_
    std::array<PyObject*, N> held{};  // borrowed from model: its values
    std::array<std::optional<std::string>, N> held_texts{};  // what hold_text put there
  };
  using Shape = ShapeOf<kMaxShapeKeys>;
  // A listed control's keys: more than a shape of the usual size holds.
  static constexpr size_t kSnapshotKeys = 14;
  using SnapshotShape = ShapeOf<kSnapshotKeys>;

  // A dictionary whose keys its record's members decide (a description's record, with the members
  // its writer leaves out left out): its members are gathered in order first, then set in a copy of
  // the template for exactly those keys (shared_key_dicts.hpp), whose copies share one key table,
  // instead of in a new dictionary that grows a table of its own. Drafts nest as the records do:
  // each takes the members gathered after its start, and lets them go when it ends however it ends.
  class Draft {
   public:
    explicit Draft(Builder& builder) : builder_(builder), from_(builder.draft_members_.size()) {}
    Draft(const Draft&) = delete;
    Draft& operator=(const Draft&) = delete;
    ~Draft() { builder_.draft_members_.resize(from_); }
    size_t from() const { return from_; }

   private:
    Builder& builder_;
    size_t from_;
  };

 public:
  Builder() = default;
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;
  ~Builder() {
    for (Shape* shape : {&paragraph_block_shape_, &paragraph_shape_, &text_inline_shape_, &tab_inline_shape_,
                         &position_shape_, &range_shape_, &paragraph_anchor_shape_, &underline_shape_, &row_shape_,
                         &cell_shape_, &markdown_anchor_shape_, &control_anchor_shape_, &text_value_shape_,
                         &effective_lock_shape_}) {
      Py_XDECREF(shape->model);
    }
    if (snapshot_shape_) Py_XDECREF(snapshot_shape_->model);
    for (Shape& shape : unit_mark_shapes_) Py_XDECREF(shape.model);
    for (auto& [at, name] : names_) Py_DECREF(name);
    for (TextSlot& slot : text_slots_) Py_XDECREF(slot.object);
  }

  // A new reference, or null with the Python error set.
  PyObject* value(const json::TypeCodec& t, const void* v) {
    if (depth_ >= kMaxWalkDepth) return through_text(t, v);
    ++depth_;
    PyObject* made = nullptr;
    // The records every paragraph brings are built by hand; the rest from their descriptions.
    if (&t == inline_codec_) {
      made = inline_object(*static_cast<const structured::Inline*>(v));
    } else if (&t == anchor_codec_) {
      made = anchor_object(*static_cast<const structured::Anchor*>(v));
    } else if (&t == block_codec_) {
      made = block_object(*static_cast<const structured::Block*>(v));
    } else if (&t == paragraph_codec_) {
      made = paragraph_object(*static_cast<const structured::ParagraphData*>(v));
    } else if (&t == cell_codec_) {
      made = cell_object(*static_cast<const structured::TableCell*>(v));
    } else if (&t == row_codec_) {
      made = row_object(*static_cast<const structured::TableRow*>(v));
    } else if (&t == snapshot_codec_) {
      made = snapshot_object(*static_cast<const listing::ControlSnapshot*>(v));
    } else {
      switch (t.kind) {
        case json::TypeCodec::Kind::record: made = record(*t.record, v); break;
        case json::TypeCodec::Kind::union_: made = union_object(t, v); break;
        case json::TypeCodec::Kind::enum_: made = name(enum_name(*t.enum_, v)); break;
        case json::TypeCodec::Kind::plain:
        case json::TypeCodec::Kind::list:
        case json::TypeCodec::Kind::optional: {
          const PlainBuilder build = plain_builder(t);
          made = build != nullptr ? build(*this, v) : through_text(t, v);
          break;
        }
      }
    }
    --depth_;
    return made;
  }

  // The records every paragraph brings, one level deeper, without value()'s search for their
  // builder: the same objects and the same depth bound.
  PyObject* anchor_value(const structured::Anchor& anchor) {
    return nested(*anchor_codec_, &anchor, [&] { return anchor_object(anchor); });
  }
  PyObject* paragraph_value(const structured::ParagraphData& paragraph) {
    return nested(*paragraph_codec_, &paragraph, [&] { return paragraph_object(paragraph); });
  }
  PyObject* inline_value(const structured::Inline& item) {
    return nested(*inline_codec_, &item, [&] { return inline_object(item); });
  }

  template <class Build>
  PyObject* nested(const json::TypeCodec& t, const void* v, Build&& build) {
    if (depth_ >= kMaxWalkDepth) return through_text(t, v);
    ++depth_;
    PyObject* made = build();
    --depth_;
    return made;
  }

  // A string of the record's own: its bytes as the text writer puts them, unescaped.
  PyObject* text(std::string_view s) { return utf8_str_(s); }

  // A key, tag or enumeration name: static text, one interned str whatever its address. Found
  // by its address in a small direct-mapped table (a record asks for each of its handful of keys
  // once), else by its text in the map that owns them.
  PyObject* name(std::string_view s) {
    const NameSlot& slot = name_slots_[slot_of(s.data(), s.size())];
    if (slot.object != nullptr && slot.data == s.data() && slot.size == s.size()) {
      Py_INCREF(slot.object);
      return slot.object;
    }
    return new_name(s);
  }

  [[gnu::noinline]] PyObject* new_name(std::string_view s) {
    NameSlot& slot = name_slots_[slot_of(s.data(), s.size())];
    auto [at, added] = names_.try_emplace(s, nullptr);
    if (added) {
      at->second = text(s);
      if (at->second == nullptr) {
        names_.erase(at);
        return nullptr;
      }
      // Interned, as the keys and names written in the caller's code are: a lookup or a comparison
      // with one then matches by identity, without comparing the texts.
      PyUnicode_InternInPlace(&at->second);
    }
    slot = NameSlot{s.data(), s.size(), at->second};
    Py_INCREF(at->second);
    return at->second;
  }

  // A string member's text. Short ones recur (a story's id, a paragraph's id in every anchor of
  // its inlines), so equal short texts share one str, kept in a direct-mapped table whose slot a
  // later text may take over.
  PyObject* member_text(std::string_view s) {
    if (s.empty() || s.size() > kSharedTextBytes) return text(s);
    // Hashed by its first and last eight bytes (overlapping when shorter), its middle and its size.
    uint64_t head = 0;
    uint64_t tail = 0;
    uint64_t middle = 0;
    if (s.size() >= 8) {
      std::memcpy(&head, s.data(), 8);
      std::memcpy(&tail, s.data() + s.size() - 8, 8);
      if (s.size() > 16) std::memcpy(&middle, s.data() + 8, 8);
    } else {
      std::memcpy(&head, s.data(), s.size());
    }
    const uint64_t hash = ((head * 0x9e3779b97f4a7c15ull) ^ (tail + s.size()) ^ (middle * 0xc2b2ae3d27d4eb4full)) *
                          0xff51afd7ed558ccdull;
    TextSlot& slot = text_slots_[hash >> (64 - kTextSlotBits)];
    if (slot.object != nullptr && slot.size == s.size() && same_bytes(slot.bytes, s.data(), s.size())) {
      Py_INCREF(slot.object);
      return slot.object;
    }
    PyObject* made = text(s);
    if (made == nullptr) return nullptr;
    PyObject* replaced = slot.object;
    slot.object = made;
    Py_XDECREF(replaced);
    slot.size = static_cast<uint8_t>(s.size());
    std::memcpy(slot.bytes, s.data(), s.size());
    Py_INCREF(made);
    return made;
  }

  // The result's own lists whose elements the walk lets go once each is built (a story's blocks):
  // the records and the objects built from them then never stand whole side by side. The result
  // belongs to the call, so a build failing halfway leaves nothing the caller holds half released.
  void release_elements_of(const void* list) { releasable_.insert(list); }
  bool releases(const void* list) const { return !releasable_.empty() && releasable_.contains(list); }

  // A list that releases() names, longer than a window, is first moved into windows of its
  // elements, and its own room goes at once: that room (a block's record is some 280 bytes, a
  // body's list grown to twice its blocks) would otherwise stand until the last window is built,
  // under nearly all of the result's objects. Each window then goes once its objects are built.
  // The objects come from another allocator than the records, which reuses none of their pages, so
  // a window's worth goes at once with its pages handed back as they empty; a window is wide enough
  // that the collection each costs stays small beside the building of its objects.
  static constexpr size_t kReleaseWindow = 1024;
  template <class T>
  static std::vector<std::vector<T>> into_windows(const std::vector<T>& list) {
    // The list is one the caller handed over whole (releases), so it is not const underneath.
    auto& owned = const_cast<std::vector<T>&>(list);
    std::vector<std::vector<T>> windows;
    windows.reserve((owned.size() + kReleaseWindow - 1) / kReleaseWindow);
    for (size_t from = 0; from < owned.size(); from += kReleaseWindow) {
      const auto first = owned.begin() + static_cast<std::ptrdiff_t>(from);
      const auto last = owned.begin() + static_cast<std::ptrdiff_t>(std::min(owned.size(), from + kReleaseWindow));
      windows.emplace_back(std::make_move_iterator(first), std::make_move_iterator(last));
    }
    const FreesHandedBack handed;
    std::vector<T>().swap(owned);
    return windows;
  }

  template <class T>
  static void let_go(std::vector<T>& window) {
    const FreesHandedBack handed;
    std::vector<T>().swap(window);
  }

  // The builder of a plain member type, by its codec's address; null for a type without one.
  PlainBuilder plain_builder(const json::TypeCodec& t) {
    BuilderSlot& slot = builder_slots_[slot_of(&t, 0)];
    if (slot.codec == &t) return slot.build;
    const auto& builders = plain_builders();
    const auto found = builders.find(&t);
    const PlainBuilder build = found != builders.end() ? found->second : nullptr;
    slot = BuilderSlot{&t, build};
    return build;
  }

  // The records every paragraph holds several of, built without walking their descriptions: a
  // paragraph block with its data, a text or tab inline, and an anchor on a paragraph or a text
  // range. The keys, their order and the members left out are those of their descriptions
  // (structured/content_json.hpp); any other kind of block, inline or anchor goes through its
  // description.
  //
  // A block's or an inline's id names it alone, so it is made afresh rather than looked for
  // among the shared texts, where it would only push out texts that recur.
  PyObject* block_object(const structured::Block& block) {
    if (const auto* paragraph = std::get_if<structured::ParagraphBlock>(&block.body)) {
      PyRef dict =
          shaped(paragraph_block_shape_, {"id", "anchor", "kind", "paragraph"}, {nullptr, nullptr, "paragraph"});
      if (!dict || !set(dict.get(), paragraph_block_shape_, 0, text(block.id)) ||
          !set(dict.get(), paragraph_block_shape_, 1, anchor_value(block.anchor)) ||
          !set(dict.get(), paragraph_block_shape_, 3, paragraph_value(paragraph->paragraph))) {
        return nullptr;
      }
      return dict.release();
    }
    Draft draft(*this);
    if (!put(draft, "id", text(block.id)) || !put(draft, "anchor", value(*anchor_codec_, &block.anchor)) ||
        !union_fields_into(draft, *json::codec_of<structured::BlockBody>().union_, &block.body)) {
      return nullptr;
    }
    return dict_of(draft);
  }

  PyObject* paragraph_object(const structured::ParagraphData& paragraph) {
    PyRef dict = shaped(paragraph_shape_, {"styleId", "inlines"}, {});
    const std::optional<std::string>& style = paragraph.style_id;
    if (!dict || (style && !set(dict.get(), paragraph_shape_, 0, member_text(*style)))) return nullptr;
    PyRef list = PyRef::steal(PyList_New(static_cast<Py_ssize_t>(paragraph.inlines.size())));
    if (!list) return nullptr;
    for (size_t i = 0; i < paragraph.inlines.size(); ++i) {
      PyObject* item = inline_value(paragraph.inlines[i]);
      if (item == nullptr || PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), item) != 0) return nullptr;
    }
    return set(dict.get(), paragraph_shape_, 1, list.release()) ? dict.release() : nullptr;
  }

  PyObject* inline_object(const structured::Inline& item) {
    const auto* text_inline = std::get_if<structured::TextInline>(&item.content);
    const bool tab = text_inline == nullptr && std::holds_alternative<structured::TabInline>(item.content);
    if (text_inline == nullptr && !tab) {
      Draft draft(*this);
      if (!common_inline_members(draft, item) ||
          !union_fields_into(draft, *json::codec_of<structured::InlineKind>().union_, &item.content)) {
        return nullptr;
      }
      return dict_of(draft);
    }
    Shape& shape = tab ? tab_inline_shape_ : text_inline_shape_;
    PyRef dict = tab ? shaped(shape, {"id", "anchor", "marks", "link", "revisions", "kind"},
                              {nullptr, nullptr, nullptr, nullptr, nullptr, "tab"})
                     : shaped(shape, {"id", "anchor", "marks", "link", "revisions", "kind", "text"},
                              {nullptr, nullptr, nullptr, nullptr, nullptr, "text"});
    if (!dict || !common_inline_members(dict.get(), shape, item)) return nullptr;
    if (text_inline != nullptr && !set(dict.get(), shape, 6, member_text(text_inline->text))) return nullptr;
    return dict.release();
  }

  // An inline's members before its kind's: into a dictionary of its shape (whose absent members
  // are already null), or in order into a draft.
  bool common_inline_members(PyObject* dict, const Shape& shape, const structured::Inline& item) {
    return set(dict, shape, 0, text(item.id)) && set(dict, shape, 1, anchor_value(item.anchor)) &&
           (!item.marks || set(dict, shape, 2, marks_object(*item.marks))) &&
           (!item.link || set(dict, shape, 3, value(link_codec_, &item.link))) &&
           set(dict, shape, 4, revisions_object(item.revisions));
  }
  bool common_inline_members(Draft& draft, const structured::Inline& item) {
    return put(draft, "id", text(item.id)) && put(draft, "anchor", value(*anchor_codec_, &item.anchor)) &&
           put(draft, "marks", item.marks ? marks_object(*item.marks) : Py_NewRef(Py_None)) &&
           put(draft, "link", item.link ? value(link_codec_, &item.link) : Py_NewRef(Py_None)) &&
           put(draft, "revisions", revisions_object(item.revisions));
  }

  // An inline's marks as their description writes them: each mark a dictionary of its kind's
  // name, an underline's with its style after it.
  PyObject* marks_object(const std::vector<structured::FormattingMark>& marks) {
    PyRef list = PyRef::steal(PyList_New(static_cast<Py_ssize_t>(marks.size())));
    if (!list) return nullptr;
    for (size_t i = 0; i < marks.size(); ++i) {
      PyObject* item = mark_object(marks[i]);
      if (item == nullptr || PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), item) != 0) return nullptr;
    }
    return list.release();
  }

  PyObject* mark_object(const structured::FormattingMark& mark) {
    static constexpr std::array<const char*, kMarkKinds> kKindNames = {"bold",      "italic",      "underline", "strike",
                                                                      "subscript", "superscript", "hidden"};
    if (const auto* underline = std::get_if<structured::UnderlineMark>(&mark)) {
      PyRef dict = shaped(underline_shape_, {"kind", "style"}, {"underline"});
      if (!dict || !set_held(dict.get(), underline_shape_, 1, member_text(underline->style))) return nullptr;
      return dict.release();
    }
    const size_t kind = mark.index();
    return shaped(unit_mark_shapes_[kind], {"kind"}, {kKindNames[kind]}).release();
  }

  // An empty list stands for most inlines' revisions: made at once, without the walk.
  PyObject* revisions_object(const std::vector<structured::Revision>& revisions) {
    return revisions.empty() ? PyList_New(0) : value(revisions_codec_, &revisions);
  }

  // A range mostly starts where the range before it ended: that position is a copy of the last
  // one made, whose members are already the record's. Any other is a copy of the model, which
  // holds the paragraph id of the position before it and offset 0 (each paragraph's first range
  // starts there), so that most positions set one member or none.
  PyObject* position_object(const structured::TextPosition& at) {
    if (last_position_ && at.offset == last_position_offset_ && holds_text(position_shape_, 0, at.para_id)) {
      return PyDict_Copy(last_position_.get());
    }
    if (!position_model() || !hold_text(position_shape_, 0, at.para_id)) return nullptr;
    PyRef dict = copy_of(position_shape_);
    if (!dict || (at.offset != 0 && !set(dict.get(), position_shape_, 1, PyLong_FromUnsignedLongLong(at.offset)))) {
      return nullptr;
    }
    last_position_ = PyRef::borrow(dict.get());
    last_position_offset_ = at.offset;
    return dict.release();
  }

  bool position_model() {
    if (position_shape_.model != nullptr) return true;
    if (!make_shape(position_shape_, {"paraId", "offset"}, {})) return false;
    return hold_object(position_shape_, 1, PyLong_FromLong(0));
  }

  // A table's rows and cells, as their descriptions write them. Most cells span one column and
  // one row and continue no merge, and most rows are no header and skip no grid column: those
  // members are held.
  PyObject* row_object(const structured::TableRow& row) {
    PyRef dict = shaped(row_shape_, {"header", "gridBefore", "gridAfter", "cells"}, {});
    if (!dict || !set_held(dict.get(), row_shape_, 0, Py_NewRef(row.header ? Py_True : Py_False)) ||
        !set_held(dict.get(), row_shape_, 1, PyLong_FromUnsignedLong(row.grid_before)) ||
        !set_held(dict.get(), row_shape_, 2, PyLong_FromUnsignedLong(row.grid_after)) ||
        !set(dict.get(), row_shape_, 3, value(cells_codec_, &row.cells))) {
      return nullptr;
    }
    return dict.release();
  }

  PyObject* cell_object(const structured::TableCell& cell) {
    PyRef dict = shaped(cell_shape_,
                        {"anchor", "story", "column", "gridSpan", "rowSpan", "verticalMerge", "mergeOrigin", "blocks"},
                        {});
    if (!dict || !set(dict.get(), cell_shape_, 0, anchor_value(cell.anchor)) ||
        (cell.story && !set(dict.get(), cell_shape_, 1, member_text(*cell.story))) ||
        !set_held(dict.get(), cell_shape_, 2, PyLong_FromUnsignedLong(cell.column)) ||
        !set_held(dict.get(), cell_shape_, 3, PyLong_FromUnsignedLong(cell.grid_span)) ||
        !set_held(dict.get(), cell_shape_, 4, PyLong_FromUnsignedLong(cell.row_span)) ||
        !set_held(dict.get(), cell_shape_, 5, name(structured::name_of(cell.vertical_merge))) ||
        (cell.merge_origin && !set(dict.get(), cell_shape_, 6, value(merge_origin_codec_, &cell.merge_origin))) ||
        !set(dict.get(), cell_shape_, 7, value(blocks_codec_, &cell.blocks))) {
      return nullptr;
    }
    return dict.release();
  }

  PyObject* anchor_object(const structured::Anchor& anchor) {
    if (const auto* range = std::get_if<structured::TextRange>(&anchor)) {
      // The story and the view are put in the model before it is copied: they change from one
      // story to the next, so nearly every range finds them in place.
      if (!ready(range_shape_, {"kind", "story", "start", "end", "view"}, {"range"}) ||
          !hold_text(range_shape_, 1, range->story) ||
          !hold_object(range_shape_, 4, name(structured::name_of(range->view)))) {
        return nullptr;
      }
      PyRef dict = copy_of(range_shape_);
      if (!dict || !set(dict.get(), range_shape_, 2, position_object(range->start)) ||
          !set(dict.get(), range_shape_, 3, position_object(range->end))) {
        return nullptr;
      }
      return dict.release();
    }
    if (const auto* paragraph = std::get_if<structured::ParagraphAnchor>(&anchor)) {
      PyRef dict = paragraph_anchor_copy(paragraph->story);
      if (!dict || !set(dict.get(), paragraph_anchor_shape_, 2, member_text(paragraph->para_id))) return nullptr;
      return dict.release();
    }
    return union_object(*anchor_codec_, &anchor);
  }

  // A listed control as its description writes it (control_listing/control_records_json.hpp):
  // the same keys in the same order, absent members as None. A listing of many controls builds
  // one each, and the walk of the description's tables was most of what a control's objects
  // cost. The members many controls share (the type, the flags, the placement) are held in the
  // model; a control's anchor, value and lock are built one level deeper, as value() builds them.
  PyObject* snapshot_object(const listing::ControlSnapshot& c) {
    if (!snapshot_shape_) snapshot_shape_ = std::make_unique<SnapshotShape>();
    SnapshotShape& shape = *snapshot_shape_;
    PyRef dict = shaped(shape,
                        {"controlId", "ooxmlId", "controlType", "tag", "alias", "lock", "showingPlaceholder",
                         "dataBound", "placement", "anchor", "parentControlId", "value", "multiLine", "effectiveLock"},
                        {});
    const auto optional_text = [&](const std::optional<std::string>& s) {
      return s ? member_text(*s) : Py_NewRef(Py_None);
    };
    if (!dict || !set(dict.get(), shape, 0, text(c.control_id)) ||
        (c.ooxml_id && !set(dict.get(), shape, 1, member_text(*c.ooxml_id))) ||
        !set_held(dict.get(), shape, 2, member_text(c.control_type)) ||
        (c.tag && !set(dict.get(), shape, 3, member_text(*c.tag))) ||
        (c.alias && !set(dict.get(), shape, 4, member_text(*c.alias))) ||
        !set_held(dict.get(), shape, 5, optional_text(c.lock)) ||
        !set_held(dict.get(), shape, 6, Py_NewRef(c.showing_placeholder ? Py_True : Py_False)) ||
        !set_held(dict.get(), shape, 7, Py_NewRef(c.data_bound ? Py_True : Py_False)) ||
        !set_held(dict.get(), shape, 8, name(c.placement == listing::Placement::block ? "block" : "inline")) ||
        !set(dict.get(), shape, 9, nested(*anchor_codec_, &c.anchor, [&] { return snapshot_anchor(c.anchor); })) ||
        (c.parent_control_id && !set(dict.get(), shape, 10, member_text(*c.parent_control_id))) ||
        !set(dict.get(), shape, 11, nested(*control_value_codec_, &c.value, [&] { return control_value(c.value); })) ||
        !set_held(dict.get(), shape, 12,
                  c.multi_line ? Py_NewRef(*c.multi_line ? Py_True : Py_False) : Py_NewRef(Py_None)) ||
        !set(dict.get(), shape, 13,
             nested(*effective_lock_codec_, &c.effective_lock, [&] { return effective_lock(c.effective_lock); }))) {
      return nullptr;
    }
    return dict.release();
  }

  // A control's anchor: its story held in the model, as a range's is.
  PyObject* snapshot_anchor(const structured::Anchor& anchor) {
    const auto* control = std::get_if<structured::ControlAnchor>(&anchor);
    if (control == nullptr) return anchor_object(anchor);
    if (!ready(control_anchor_shape_, {"kind", "story", "controlId"}, {"control"}) ||
        !hold_text(control_anchor_shape_, 1, control->story)) {
      return nullptr;
    }
    PyRef dict = copy_of(control_anchor_shape_);
    if (!dict || !set(dict.get(), control_anchor_shape_, 2, text(control->control_id))) return nullptr;
    return dict.release();
  }

  PyObject* control_value(const listing::ControlValue& value) {
    const auto* text_value = std::get_if<listing::TextValue>(&value);
    if (text_value == nullptr) return union_object(*control_value_codec_, &value);
    PyRef dict = shaped(text_value_shape_, {"kind", "text"}, {"text"});
    if (!dict || !set(dict.get(), text_value_shape_, 1, member_text(text_value->text))) return nullptr;
    return dict.release();
  }

  PyObject* effective_lock(const listing::EffectiveLock& lock) {
    PyRef dict = shaped(effective_lock_shape_, {"content", "control", "known"}, {});
    if (!dict || !set_held(dict.get(), effective_lock_shape_, 0, Py_NewRef(lock.content ? Py_True : Py_False)) ||
        !set_held(dict.get(), effective_lock_shape_, 1, Py_NewRef(lock.control ? Py_True : Py_False)) ||
        !set_held(dict.get(), effective_lock_shape_, 2, Py_NewRef(lock.known ? Py_True : Py_False))) {
      return nullptr;
    }
    return dict.release();
  }

  // A Markdown export's anchor as a MarkdownAnchor record writes it: the marker, which names its
  // block alone and follows from the anchor's place, then the anchor. A paragraph anchor's id is
  // one block's, so it is made afresh rather than looked for among the shared texts.
  PyObject* markdown_anchor_object(size_t index, const markdown::AnchorChunks::Parts& anchor) {
    char room[markdown::kMarkerRoom];
    PyRef dict = shaped(markdown_anchor_shape_, {"marker", "anchor"}, {});
    if (!dict || !set(dict.get(), markdown_anchor_shape_, 0, text(markdown::marker_text(index, room)))) return nullptr;
    if (anchor.other != nullptr) {
      return set(dict.get(), markdown_anchor_shape_, 1, value(*anchor_codec_, anchor.other)) ? dict.release() : nullptr;
    }
    PyRef made = paragraph_anchor_copy(anchor.story);
    if (!made || !set(made.get(), paragraph_anchor_shape_, 2, text(anchor.para_id))) return nullptr;
    return set(dict.get(), markdown_anchor_shape_, 1, made.release()) ? dict.release() : nullptr;
  }

  // What json.loads gives of the number as the text writer spells it.
  static PyObject* number(double x) {
    if (!std::isfinite(x)) return Py_NewRef(Py_None);
    char buf[json::kMaxDoubleText];
    return number_object(std::string_view(buf, json::format_compact_double(x, buf)));
  }

  // The value as result_objects reads its compact text: the road for a member type no builder
  // knows and for a container past the depth bound. The result is the same either way.
  static PyObject* through_text(const json::TypeCodec& t, const void* v) {
    std::string written;
    json::TextSink sink{written};
    json::ByteSink bytes(sink);
    json::codec_write(t, bytes, v);
    return result_objects(written).release();
  }

 private:
  // A new dictionary of `shape`, made on first use from `keys` and the fixed values (`fixed[i]`
  // the name held by key i, null for none); null with the Python error set.
  PyRef shaped(auto& shape, std::initializer_list<std::string_view> keys,
               std::initializer_list<const char*> fixed) {
    if (!ready(shape, keys, fixed)) return PyRef();
    return copy_of(shape);
  }

  // `shape`'s model, made on first use as shaped() makes it; false with the Python error set.
  bool ready(auto& shape, std::initializer_list<std::string_view> keys, std::initializer_list<const char*> fixed) {
    return shape.model != nullptr || make_shape(shape, keys, fixed);
  }

  static PyRef copy_of(const auto& shape) { return PyRef::steal(PyDict_Copy(shape.model)); }

  PyRef paragraph_anchor_copy(std::string_view story) {
    if (!ready(paragraph_anchor_shape_, {"kind", "story", "paraId"}, {"paragraph"}) ||
        !hold_text(paragraph_anchor_shape_, 1, story)) {
      return PyRef();
    }
    return copy_of(paragraph_anchor_shape_);
  }

  // Whether key `i` of `shape`'s model holds the text `s` (put there by hold_text): asked for
  // every anchor and position.
  [[gnu::always_inline]] static bool holds_text(const auto& shape, size_t i, std::string_view s) {
    const std::optional<std::string>& held = shape.held_texts[i];
    return held && held->size() == s.size() && same_bytes(held->data(), s.data(), s.size());
  }

  // Puts `s` in key `i` of `shape`'s model, unless it holds that text already: the copies made
  // after it have it in place. Keys held this way are set only through here.
  [[gnu::always_inline]] bool hold_text(auto& shape, size_t i, std::string_view s) {
    return holds_text(shape, i, s) || hold_new_text(shape, i, s);
  }

  [[gnu::noinline]] bool hold_new_text(auto& shape, size_t i, std::string_view s) {
    if (!hold_object(shape, i, member_text(s))) return false;
    shape.held_texts[i].emplace(s);
    return true;
  }

  // Puts `made` (taken over) in key `i` of `shape`'s model unless the model holds that very
  // object there already.
  static bool hold_object(auto& shape, size_t i, PyObject* made) {
    const PyRef value = PyRef::steal(made);
    if (!value) return false;
    if (value.get() == shape.held[i]) return true;
    if (PyDict_SetItem(shape.model, shape.keys[i], value.get()) != 0) return false;
    shape.held[i] = value.get();  // the model keeps it alive
    shape.held_texts[i].reset();
    return true;
  }

  [[gnu::noinline]] bool make_shape(auto& shape, std::initializer_list<std::string_view> keys,
                                    std::initializer_list<const char*> fixed) {
    size_t i = 0;
    for (const std::string_view key : keys) {
      PyRef k = PyRef::steal(name(key));
      if (!k) return false;
      shape.keys[i++] = k.get();  // names_ keeps it alive
    }
    PyObject* shared = shared_key_template(std::span<PyObject* const>(shape.keys.data(), keys.size()));
    PyRef model = PyRef::steal(shared != nullptr ? PyDict_Copy(shared) : nullptr);
    if (!model) return false;
    for (i = 0; i < keys.size(); ++i) {
      const char* held = i < fixed.size() ? fixed.begin()[i] : nullptr;
      shape.held[i] = Py_None;
      if (held == nullptr) continue;
      const PyRef v = PyRef::steal(name(held));
      if (!v || PyDict_SetItem(model.get(), shape.keys[i], v.get()) != 0) return false;
      shape.held[i] = v.get();  // the model keeps it alive
    }
    shape.model = model.release();
    return true;
  }

  // Sets key `i` of a dictionary of `shape`, taking over `made`.
  [[gnu::always_inline]] static bool set(PyObject* dict, const auto& shape, size_t i, PyObject* made) {
    const PyRef value = PyRef::steal(made);
    return value && PyDict_SetItem(dict, shape.keys[i], value.get()) == 0;
  }

  // Sets held key `i` (one every record of the shape sets) of a copy of `shape`'s model, taking
  // over `made`: nothing to do when the model holds that very object, else the copy and the model
  // both take it.
  static bool set_held(PyObject* dict, auto& shape, size_t i, PyObject* made) {
    const PyRef value = PyRef::steal(made);
    if (!value) return false;
    if (value.get() == shape.held[i]) return true;
    if (PyDict_SetItem(dict, shape.keys[i], value.get()) != 0 ||
        PyDict_SetItem(shape.model, shape.keys[i], value.get()) != 0) {
      return false;
    }
    shape.held[i] = value.get();  // the model keeps it alive
    return true;
  }

  static std::string_view enum_name(const json::EnumTable& e, const void* v) {
    const int64_t value = e.get(v);
    for (const json::EnumEntry& n : e.names) {
      if (n.value == value) return n.name;
    }
    return {};
  }

  static const void* member_of(const void* record, const json::FieldEntry& f) {
    return static_cast<const char*>(record) + f.offset;
  }

  bool put(Draft&, std::string_view key, PyObject* made) {
    PyRef value = PyRef::steal(made);
    if (!value) return false;
    PyObject* k = name(key);
    if (k == nullptr) return false;
    Py_DECREF(k);  // names_ keeps it
    draft_members_.emplace_back(k, std::move(value));
    return true;
  }

  // The dictionary of the members gathered since `draft` began, in their order; null with the
  // Python error set.
  PyObject* dict_of(const Draft& draft) {
    const size_t from = draft.from();
    PyObject* model = draft_model(from);
    if (model == nullptr && PyErr_Occurred()) return nullptr;
    PyRef dict = PyRef::steal(model != nullptr ? PyDict_Copy(model) : PyDict_New());
    if (!dict) return nullptr;
    for (size_t i = from; i < draft_members_.size(); ++i) {
      if (PyDict_SetItem(dict.get(), draft_members_[i].first, draft_members_[i].second.get()) != 0) return nullptr;
    }
    return dict.release();
  }

  // The template for the keys gathered from `from` on, borrowed; null with no error set where a new
  // dictionary serves: no keys, more than a template is made for, a key twice (each later value
  // replaces the one before in the first one's place, as json.loads does), or no room for more
  // templates in the process. Each key list is looked up in the process's templates once per
  // builder.
  PyObject* draft_model(size_t from) {
    const size_t count = draft_members_.size() - from;
    if (count == 0 || count > kMaxDraftKeys) return nullptr;
    std::array<PyObject*, kMaxDraftKeys> keys;
    for (size_t i = 0; i < count; ++i) {
      keys[i] = draft_members_[from + i].first;
      for (size_t j = 0; j < i; ++j) {
        if (keys[j] == keys[i]) return nullptr;
      }
    }
    const std::string_view key_list(reinterpret_cast<const char*>(keys.data()), count * sizeof(PyObject*));
    if (const auto found = draft_models_.find(key_list); found != draft_models_.end()) return found->second;
    PyObject* model = bounded_key_template(std::span<PyObject* const>(keys.data(), count));
    if (model == nullptr && PyErr_Occurred()) return nullptr;
    draft_models_.emplace(std::string(key_list), model);
    return model;
  }

  // The members as write_record_fields puts them: declaration order, flattened members' keys in
  // place, absent ones left out or null.
  bool fields_into(Draft& dict, const json::RecordTable& r, const void* v) {
    for (const json::FieldEntry& f : r.fields) {
      const void* m = member_of(v, f);
      if (f.is_flatten) {
        const void* held = f.box_get ? f.box_get(m) : m;
        if (held == nullptr) continue;
        const json::TypeCodec& codec = f.codec();
        const bool ok = codec.kind == json::TypeCodec::Kind::record ? fields_into(dict, *codec.record, held)
                                                                    : union_fields_into(dict, *codec.union_, held);
        if (!ok) return false;
        continue;
      }
      if (!f.present(m, f.omit_empty)) {
        if (f.absent_as_null && !put(dict, f.key, Py_NewRef(Py_None))) return false;
        continue;
      }
      if (!put(dict, f.key, value(f.codec(), m))) return false;
    }
    return true;
  }

  bool union_fields_into(Draft& dict, const json::UnionTable& u, const void* v) {
    const size_t i = u.index(v);
    const json::AlternativeEntry& a = u.alternatives[i];
    if (!a.is_record) return fail_unwritable();
    return put(dict, u.tag, name(a.name)) && fields_into(dict, *a.codec().record, u.get(v, i));
  }

  PyObject* record(const json::RecordTable& r, const void* v) {
    Draft draft(*this);
    return fields_into(draft, r, v) ? dict_of(draft) : nullptr;
  }

  PyObject* union_object(const json::TypeCodec& t, const void* v) {
    const json::UnionTable& u = *t.union_;
    const size_t i = u.index(v);
    const json::AlternativeEntry& a = u.alternatives[i];
    const void* alt = u.get(v, i);
    switch (u.style) {
      case json::UnionStyle::untagged:
        return a.codec ? value(a.codec(), alt) : through_text(t, v);
      case json::UnionStyle::single_key: {
        if (a.is_unit) return name(a.name);
        if (!a.codec) return through_text(t, v);
        Draft draft(*this);
        return put(draft, a.name, value(a.codec(), alt)) ? dict_of(draft) : nullptr;
      }
      case json::UnionStyle::internally_tagged: {
        if (!a.is_record) return through_text(t, v);
        Draft draft(*this);
        return union_fields_into(draft, u, v) ? dict_of(draft) : nullptr;
      }
    }
    return through_text(t, v);
  }

  // A flattened union whose alternative the writer cannot put: its text does not read either.
  static bool fail_unwritable() {
    if (PyObject* docx_error = module_exception(ModuleException::DocxError))
      raise_message(docx_error, "the result is not JSON");
    return false;
  }

  static constexpr unsigned kNameSlotBits = 10;
  static constexpr size_t kNameSlots = size_t{1} << kNameSlotBits;
  static constexpr unsigned kTextSlotBits = 10;
  static constexpr size_t kTextSlots = size_t{1} << kTextSlotBits;
  static constexpr size_t kSharedTextBytes = 24;
  // A draft of more keys than this gets a new dictionary.
  static constexpr size_t kMaxDraftKeys = 16;
  struct NameSlot {
    const char* data = nullptr;
    size_t size = 0;
    PyObject* object = nullptr;  // borrowed from names_
  };
  struct TextSlot {
    PyObject* object = nullptr;  // owned
    uint8_t size = 0;
    char bytes[kSharedTextBytes];
  };
  struct BuilderSlot {
    const json::TypeCodec* codec = nullptr;
    PlainBuilder build = nullptr;
  };

  static size_t slot_of(const void* at, size_t size) {
    return ((reinterpret_cast<uintptr_t>(at) + size) * 0x9e3779b97f4a7c15ull) >> (64 - kNameSlotBits);
  }

  std::unordered_map<std::string_view, PyObject*> names_;  // static texts; owned values
  // A draft's members: its key (borrowed from names_) and value, the drafts open one above another.
  std::vector<std::pair<PyObject*, PyRef>> draft_members_;
  // Key lists (their pointers' bytes) and their templates, borrowed for the process's life; null
  // where a new dictionary serves.
  struct KeyListHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::unordered_map<std::string, PyObject*, KeyListHash, std::equal_to<>> draft_models_;
  const json::TypeCodec* const inline_codec_ = &json::codec_of<structured::Inline>();
  const json::TypeCodec* const anchor_codec_ = &json::codec_of<structured::Anchor>();
  const json::TypeCodec* const block_codec_ = &json::codec_of<structured::Block>();
  const json::TypeCodec* const paragraph_codec_ = &json::codec_of<structured::ParagraphData>();
  const json::TypeCodec& link_codec_ = json::codec_of<json::Boxed<structured::Link>>();
  const json::TypeCodec& revisions_codec_ = json::codec_of<std::vector<structured::Revision>>();
  const json::TypeCodec* const row_codec_ = &json::codec_of<structured::TableRow>();
  const json::TypeCodec* const cell_codec_ = &json::codec_of<structured::TableCell>();
  const json::TypeCodec& cells_codec_ = json::codec_of<std::vector<structured::TableCell>>();
  const json::TypeCodec& blocks_codec_ = json::codec_of<std::vector<structured::Block>>();
  const json::TypeCodec& merge_origin_codec_ = json::codec_of<std::optional<structured::CellPosition>>();
  Shape paragraph_block_shape_;
  Shape paragraph_shape_;
  Shape text_inline_shape_;
  Shape tab_inline_shape_;
  Shape position_shape_;
  Shape range_shape_;
  Shape paragraph_anchor_shape_;
  Shape row_shape_;
  Shape cell_shape_;
  Shape markdown_anchor_shape_;
  const json::TypeCodec* const snapshot_codec_ = &json::codec_of<listing::ControlSnapshot>();
  const json::TypeCodec* const control_value_codec_ = &json::codec_of<listing::ControlValue>();
  const json::TypeCodec* const effective_lock_codec_ = &json::codec_of<listing::EffectiveLock>();
  // On the heap: wider than the other shapes, and a builder may run on a small stack.
  std::unique_ptr<SnapshotShape> snapshot_shape_;
  Shape control_anchor_shape_;
  Shape text_value_shape_;
  Shape effective_lock_shape_;
  PyRef last_position_;  // the last position made from its shape (its paragraph id the model's), its offset
  uint32_t last_position_offset_ = 0;
  static constexpr size_t kMarkKinds = std::variant_size_v<structured::FormattingMark::variant>;
  Shape underline_shape_;
  std::array<Shape, kMarkKinds> unit_mark_shapes_;  // by the mark's index; the underline's unused
  // On the heap, as the text slots are: a builder may run on a thread with a small stack.
  std::vector<NameSlot> name_slots_ = std::vector<NameSlot>(kNameSlots);
  std::vector<BuilderSlot> builder_slots_ = std::vector<BuilderSlot>(kNameSlots);
  std::vector<TextSlot> text_slots_ = std::vector<TextSlot>(kTextSlots);
  std::unordered_set<const void*> releasable_;
  Utf8Str utf8_str_;
  int depth_ = 0;
};

template <class T>
struct is_std_optional : std::false_type {};
template <class T>
struct is_std_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_std_optional<json::Boxed<T>> : std::true_type {};
template <class T>
struct is_std_vector : std::false_type {};
template <class T>
struct is_std_vector<std::vector<T>> : std::true_type {};
template <class T>
struct is_string_map : std::false_type {};
template <class T>
struct is_string_map<std::map<std::string, T>> : std::true_type {};

template <class T>
PyObject* plain_object(Builder& b, const void* v);

// An element or held value: a described one through its table, a plain one by its builder.
template <class T>
PyObject* nested_object(Builder& b, const T& v) {
  if constexpr (json::Described<T>) {
    return b.value(json::codec_of<T>(), &v);
  } else {
    return plain_object<T>(b, &v);
  }
}

// The objects of a list the builder lets go as it goes (Builder::into_windows).
template <class E>
PyObject* released_list(Builder& b, const std::vector<E>& v) {
  const size_t count = v.size();
  std::vector<std::vector<E>> windows = Builder::into_windows(v);
  PyRef list = PyRef::steal(PyList_New(static_cast<Py_ssize_t>(count)));
  if (!list) return nullptr;
  Py_ssize_t at = 0;
  for (std::vector<E>& window : windows) {
    for (const E& element : window) {
      PyObject* item = nested_object(b, element);
      if (item == nullptr || PyList_SetItem(list.get(), at++, item) != 0) return nullptr;
    }
    Builder::let_go(window);
  }
  return list.release();
}

// The objects of each plain member type as its Codec writes it (json/record.hpp).
template <class T>
PyObject* plain_object(Builder& b, const void* p) {
  const T& v = *static_cast<const T*>(p);
  if constexpr (std::is_same_v<T, bool>) {
    return Py_NewRef(v ? Py_True : Py_False);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    return PyLong_FromLongLong(v);
  } else if constexpr (std::is_integral_v<T>) {
    return PyLong_FromUnsignedLongLong(v);
  } else if constexpr (std::is_same_v<T, double>) {
    return Builder::number(v);
  } else if constexpr (std::is_same_v<T, json::Usize>) {
    return PyLong_FromUnsignedLongLong(v.value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return b.member_text(v);
  } else if constexpr (std::is_same_v<T, structured::SchemaVersion>) {
    return PyLong_FromUnsignedLong(v.value);
  } else if constexpr (structured::NamedEnum<T>) {
    return b.name(structured::name_of(v));
  } else if constexpr (is_std_optional<T>::value) {
    return v ? nested_object(b, *v) : Py_NewRef(Py_None);
  } else if constexpr (is_std_vector<T>::value) {
    constexpr bool kReleasable = std::is_same_v<T, std::vector<structured::Block>>;
    // A list shorter than a window keeps its records to the end of the call: handing back the
    // pages of every small story would cost a collection each.
    if constexpr (kReleasable) {
      if (v.size() > Builder::kReleaseWindow && b.releases(&v)) return released_list(b, v);
    }
    PyRef list = PyRef::steal(PyList_New(static_cast<Py_ssize_t>(v.size())));
    if (!list) return nullptr;
    for (size_t i = 0; i < v.size(); ++i) {
      PyObject* item = nested_object(b, v[i]);
      if (item == nullptr || PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), item) != 0) return nullptr;
    }
    return list.release();
  } else if constexpr (is_string_map<T>::value) {
    PyRef dict = PyRef::steal(PyDict_New());
    if (!dict) return nullptr;
    for (const auto& [key, held] : v) {
      PyRef k = PyRef::steal(b.text(key));
      PyRef item = PyRef::steal(nested_object(b, held));
      if (!k || !item || PyDict_SetItem(dict.get(), k.get(), item.get()) != 0) return nullptr;
    }
    return dict.release();
  } else {
    static_assert(sizeof(T) == 0, "a plain member type without a builder: add one above");
  }
}

template <class... T>
struct TypeList {};

// The plain member types of the results built here: each is found by its codec's address, which
// is one per type in the module. A member type missing here still builds, through its text.
using PlainMembers = TypeList<
    bool, uint8_t, uint16_t, uint32_t, uint64_t, int32_t, int64_t, double, json::Usize, std::string,
    std::optional<std::string>, std::optional<bool>, std::optional<uint32_t>, structured::SchemaVersion,
    structured::RevisionView, structured::AnchorScope, structured::StoryCategory, structured::StoryKind,
    structured::StoryUseVariant, structured::DiagnosticSeverity, structured::DiagnosticCode, structured::RangeView,
    structured::UnlocatedReason, structured::BreakType, structured::SectionBreakType, structured::ListSuffix,
    structured::NoteKind, structured::RevisionKind, structured::VerticalMerge, std::vector<structured::Anchor>,
    std::vector<structured::Block>, std::vector<structured::Inline>, std::vector<structured::Revision>,
    std::vector<structured::StoryCategory>, std::vector<structured::StoryUse>, std::vector<structured::TableCell>,
    std::vector<structured::TableRow>, std::vector<structured::Diagnostic>, std::vector<structured::ExportStory>,
    std::vector<uint32_t>, std::optional<structured::Anchor>, std::optional<structured::CellPosition>,
    std::optional<structured::CommentMetadata>, std::optional<structured::HeadingInfo>,
    json::Boxed<structured::Link>, std::optional<std::vector<structured::FormattingMark>>,
    std::vector<listing::ControlSnapshot>>;

template <class... T>
void add_builders(std::unordered_map<const json::TypeCodec*, PlainBuilder>& builders, TypeList<T...>) {
  (builders.emplace(&json::codec_of<T>(), &plain_object<T>), ...);
}

const std::unordered_map<const json::TypeCodec*, PlainBuilder>& plain_builders() {
  static const auto builders = [] {
    std::unordered_map<const json::TypeCodec*, PlainBuilder> made;
    add_builders(made, PlainMembers{});
    return made;
  }();
  return builders;
}

// The lists of the record the walk may let go as it builds their objects.
void mark_releasable(Builder& builder, structured::DocxStructuredContent& content) {
  for (structured::ExportStory& story : content.stories) builder.release_elements_of(&story.blocks);
}

// A listing lets nothing go before the call ends. Handing pages back is the thread's whole heap:
// what the seeding and the walk freed goes with the records, and the next listing faults every
// page of it in again (at 4,000 controls about 7,000 faults a call, a sixth of its time), where
// the allocator's delay would have kept them for it. A listing's records are a few hundred bytes
// a control, bounded by its maxBytes, so holding them beside their objects costs little.
void mark_releasable(Builder&, listing::ContentControlListing&) {}

template <class T>
PyRef objects_of(T& record) {
  const CollectorPause paused;
  Builder builder;
  mark_releasable(builder, record);
  return PyRef::steal(builder.value(json::codec_of<T>(), &record));
}

}  // namespace

PyRef structured_content_objects(structured::DocxStructuredContent&& content) { return objects_of(content); }

PyRef control_listing_objects(listing::ContentControlListing&& listing) { return objects_of(listing); }

PyRef markdown_anchor_objects(const markdown::AnchorChunks& anchors) {
  const CollectorPause paused;
  Builder builder;
  return PyRef::steal(new_list(anchors.size(), [&](size_t i) { return builder.markdown_anchor_object(i, anchors.parts(i)); }));
}

}  // namespace qmd::python
