#include "seeding/paragraph_items.hpp"

#include <memory>
#include <string_view>
#include <utility>
#include <variant>

#include "docx_source/story_ids.hpp"
#include "json/attribute_entries.hpp"
#include "seeding/control_counts.hpp"
#include "seeding/direct_paragraphs.hpp"
#include "seeding/field_seeding.hpp"
#include "seeding/inline_items.hpp"
#include "seeding/json_lookup.hpp"
#include "seeding/story_insertions.hpp"

namespace qmd::seeding {

namespace {

using json::Value;

const std::string* type_of(const Value& item) { return string_of(member(item, "type")); }

void append_all(std::vector<SeededSegment>& out, std::vector<SeededSegment> more) {
  if (out.empty()) {
    out = std::move(more);
    return;
  }
  for (SeededSegment& s : more) out.push_back(std::move(s));
}

SeededMarks concatenated(SeededMarks first, const SeededMarks& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

SeededSegment field_segment(const Value& item, const Value* base, const SeededMarks& extra,
                            const FormattingKeyTable& table) {
  SeededField field = seed_field(item, base, table);
  return make_embed_segment("field", std::move(field.payload), concatenated(std::move(field.marks), extra),
                            std::nullopt, 1);
}

// The children a hyperlink shows: its structured children when it has that member at all.
std::span<const Value> hyperlink_children(const Value& item) {
  if (const Value* structured = member(item, "structuredChildren")) return elements_of(structured);
  return elements_of(member(item, "children"));
}

}  // namespace

std::vector<SeededSegment> seed_run_content(const Value& run, const Value* base, const StyleTable& styles,
                                            std::optional<std::string> comment_id, const SeededMarks& marks,
                                            const FormattingKeyTable& table) {
  const SeededMarks run_own = concatenated(run_marks(run, base, styles), marks);
  std::vector<SeededSegment> out;
  for (const Value& item : elements_of(member(run, "content"))) {
    append_all(out, seed_inline_item(item, run_own, comment_id, table));
  }
  return out;
}

SeededMark hyperlink_mark(const Value& item) {
  std::string href;
  const std::string* target = string_of(member(item, "href"));
  const std::string* anchor = string_of(member(item, "anchor"));
  if (target != nullptr && !target->empty()) {
    href = *target;
  } else if (anchor != nullptr && !anchor->empty()) {
    href = "#" + *anchor;
  }
  SeededMark mark{"hyperlink", {}};
  mark.attributes.emplace_back("href", std::move(href));
  mark.attributes.emplace_back("tooltip", copy_or_null(member(item, "tooltip")));
  mark.attributes.emplace_back("rId", copy_or_null(member(item, "rId")));
  return mark;
}

std::vector<SeededSegment> seed_hyperlink(const Value& item, const Value* base, const StyleTable& styles,
                                          const SeededMarks& marks, const FormattingKeyTable& table) {
  std::vector<SeededSegment> out;
  if (!item.is_object()) return out;
  const SeededMark link = hyperlink_mark(item);
  SeededMarks linked = marks;
  linked.push_back(link);
  for (const Value& child : hyperlink_children(item)) {
    const std::string* type = type_of(child);
    if (type == nullptr) continue;
    if (*type == "run") {
      const SeededMarks child_marks = concatenated(run_marks(child, base, styles), linked);
      for (const Value& element : elements_of(member(child, "content"))) {
        append_all(out, seed_inline_item(element, child_marks, std::nullopt, table));
      }
    } else if (*type == "simpleField" || *type == "complexField") {
      out.push_back(field_segment(child, base, linked, table));
    } else if (*type == "mathEquation") {
      out.push_back(make_embed_segment("math", equation_payload(child), linked, std::nullopt, 1));
    }
  }
  return out;
}

namespace {

// sdt_member_value, made in place in seed_block_sdt's loop as its own reads of each member were.
[[gnu::always_inline]] inline std::optional<Value> block_sdt_member(const Value& properties,
                                                                    const SdtMember& sdt_member,
                                                                    const FormattingKeyTable& table) {
  const Value* v = member(properties, sdt_member.key);
  switch (sdt_member.rule) {
    case SdtMemberRule::copied:
      if (v == nullptr || v->is_null()) return std::nullopt;
      return v->is_array() || v->is_object() ? json::strip_nulls(*v) : *v;
    case SdtMemberRule::keyed:
      if (v == nullptr) return std::nullopt;
      return Value(formatting_key(*v, table));
    case SdtMemberRule::flag:
      return Value(v != nullptr && v->is_bool() && v->as_bool());
  }
  return std::nullopt;
}

}  // namespace

std::optional<Value> sdt_member_value(const Value& properties, const SdtMember& sdt_member,
                                      const FormattingKeyTable& table) {
  return block_sdt_member(properties, sdt_member, table);
}

json::Object seed_block_sdt(const Value& properties, const FormattingKeyTable& table) {
  // The entries made in their keys' order, null ones left out and nested nulls stripped, as
  // to_attribute_entries leaves the whole map: a listing seeds one map per control, and gathering
  // it, sorting it and walking it again for nulls was most of a control's payload.
  json::Object out;
  for (const SdtMember& m : kSdtMembers) {
    if (std::optional<Value> v = block_sdt_member(properties, m, table)) out.append_sorted(std::string(m.key), std::move(*v));
  }
  return out;
}

json::Object inline_sdt_payload(const Value& item, const Value* base, const StyleContext& context,
                                const FormattingKeyTable& table) {
  // Recurses once per nested control; the story readers bound how deep controls nest.
  json::Array entries;
  auto push = [&](std::vector<SeededSegment> segments) {
    for (SeededSegment& s : segments) push_content_op(entries, std::move(s));
  };
  for (const Value& element : elements_of(member(item, "content"))) {
    const std::string* type = type_of(element);
    if (type == nullptr) continue;
    if (*type == "run") {
      push(seed_run_content(element, base, context.styles, std::nullopt, {}, table));
    } else if (*type == "hyperlink") {
      push(seed_hyperlink(element, base, context.styles, {}, table));
    } else if (*type == "inlineSdt") {
      push_content_op(entries, make_embed_segment("sdt", inline_sdt_payload(element, base, context, table), {},
                                                  std::nullopt, 1));
    } else if (*type == "simpleField" || *type == "complexField") {
      push_content_op(entries, field_segment(element, base, {}, table));
    } else if (*type == "mathEquation") {
      push_content_op(entries, make_embed_segment("math", equation_payload(element), {}, std::nullopt, 1));
    }
  }
  const Value properties = copy_or_null(member(item, "properties"));
  json::Object payload = seed_block_sdt(properties, table);
  payload.put("propertiesJson", formatting_key(properties, table));
  payload.put("content", std::move(entries));
  return payload;
}

json::Object equation_payload(const Value& item) {
  const std::string* plain = string_of(member(item, "plainText"));
  return json::to_attribute_entries(json::make_object({
      {"display", copy_or_null(member(item, "display"))},
      {"ommlXml", copy_or_null(member(item, "ommlXml"))},
      {"plainText", plain != nullptr ? *plain : std::string()},
  }));
}

std::optional<BreakKind> break_kind(const Value& item) {
  if (!is_string_equal(member(item, "type"), "break")) return std::nullopt;
  const Value* kind = member(item, "breakType");
  if (is_string_equal(kind, "page")) return BreakKind::page;
  if (is_string_equal(kind, "column")) return BreakKind::column;
  return std::nullopt;
}

std::string_view break_kind_text(BreakKind kind) { return kind == BreakKind::page ? "page" : "column"; }

void opaque_drawing_names(std::span<const Value> content, std::vector<std::string>& names) {
  for (const Value& item : content) {
    if (!is_string_equal(member(item, "type"), "opaqueDrawing")) continue;
    const std::string* kind = string_of(member(item, "kind"));
    if (kind != nullptr && *kind == "alternateContent") {
      names.emplace_back("mc:AlternateContent");
    } else {
      names.push_back("w:" + (kind != nullptr ? *kind : std::string()));
    }
  }
}

void collect_element_names(const Value& item, std::vector<std::string>& names) {
  // Containers nest (hyperlinks in insertions in controls, as deep as the model goes): the items
  // still to name wait on an explicit stack, the next one on top. An element of a control's
  // content is named by the control's own rules first.
  // A run, the item met most, names only the drawings it holds: no stack for it.
  if (const std::string* type = type_of(item); type != nullptr && *type == "run") {
    opaque_drawing_names(elements_of(member(item, "content")), names);
    return;
  }
  struct Pending {
    const Value* item;
    bool in_control;
  };
  std::vector<Pending> stack{{&item, false}};
  auto push_reversed = [&stack](std::span<const Value> items, bool in_control) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) stack.push_back({&*it, in_control});
  };
  auto raw_name = [](const Value& v) {
    const std::string* xml = string_of(member(v, "xml"));
    return source::raw_xml_element_name(xml != nullptr ? std::string_view(*xml) : std::string_view());
  };
  while (!stack.empty()) {
    const Pending next = stack.back();
    stack.pop_back();
    const Value& v = *next.item;
    const std::string* type_text = type_of(v);
    if (next.in_control) {
      if (type_text == nullptr) {
        names.emplace_back();
        continue;
      }
      const std::string_view type = *type_text;
      if (type == "run" || type == "hyperlink" || type == "inlineSdt" || type == "simpleField" ||
          type == "complexField") {
        stack.push_back({&v, false});
      } else if (type == "insertion") {
        names.emplace_back("w:ins");
      } else if (type == "deletion") {
        names.emplace_back("w:del");
      } else if (type == "moveFrom") {
        names.emplace_back("w:moveFrom");
      } else if (type == "moveTo") {
        names.emplace_back("w:moveTo");
      } else if (type == "rawXml") {
        names.push_back(raw_name(v));
      } else if (type != "bookmarkStart" && type != "bookmarkEnd" && type != "commentRangeStart" &&
                 type != "commentRangeEnd" && type != "mathEquation") {
        names.emplace_back(type);
      }
      continue;
    }
    if (type_text == nullptr) continue;
    const std::string_view type = *type_text;
    if (type == "run") {
      opaque_drawing_names(elements_of(member(v, "content")), names);
    } else if (type == "rawXml") {
      names.push_back(raw_name(v));
    } else if (type == "insertion" || type == "deletion" || type == "moveFrom" || type == "moveTo" ||
               type == "simpleField") {
      push_reversed(elements_of(member(v, "content")), false);
    } else if (type == "complexField") {
      push_reversed(elements_of(member(v, "fieldResult")), false);
    } else if (type == "hyperlink") {
      push_reversed(hyperlink_children(v), false);
    } else if (type == "inlineSdt") {
      push_reversed(elements_of(member(v, "content")), true);
    }
  }
}

// The payloads of inline controls made ready (add_ready_control), beside the JSON road's whose
// members they convert. Made in direct_paragraphs.cpp, they had g++ inline less of the paragraph
// seeding there (0.4 % more instructions in an export of plain paragraphs).
namespace {

using ReadyEntries = std::vector<std::pair<std::string, crdt::Value>>;

// A control's content entries as converting push_content_op's would give them: a text joined to
// the text entry before it when their attributes are equal, a tab an entry of its own, a nested
// control's entry holding its payload. Each entry's attributes are its run look's map, converted
// once for the look; the looks are noted in `control` for their families.
class ReadyControlContent {
 public:
  ReadyControlContent(crdt::Array& entries, ReadyControl& control) : entries_(entries), control_(control) {}

  // A text of a run of `shape`, whose map converted.
  void add(std::string_view text, const std::shared_ptr<const AttributeShape>& shape) {
    note_look(shape);
    // push_content_op takes any text of one tab for a tab, whatever item gave it.
    if (text == "\t") {
      flush();
      crdt::ValueMap entry;
      entry.reserve(2);
      entry.append_slot("attrs") = *shape->map;
      entry.append_slot("kind").set(std::string("tab"));
      entries_.emplace_back(std::move(entry));
      return;
    }
    if (pending_ != nullptr && (pending_.get() == shape.get() || pending_->attributes == shape->attributes)) {
      text_ += text;
      return;
    }
    flush();
    pending_ = shape;
    text_.assign(text);
  }

  // A nested control's entry, its attributes those of an embed of no marks.
  void add_control(crdt::ValueMap payload) {
    flush();
    crdt::ValueMap entry;
    entry.reserve(3);
    entry.append_slot("attrs").set(crdt::ValueMap());
    entry.append_slot("kind").set(std::string("sdt"));
    entry.append_slot("payload").set(std::move(payload));
    entries_.emplace_back(std::move(entry));
  }

  void flush() {
    if (pending_ == nullptr) return;
    crdt::ValueMap entry;
    entry.reserve(3);
    entry.append_slot("attrs") = *pending_->map;
    entry.append_slot("kind").set(std::string("text"));
    entry.append_slot("text").set(std::move(text_));
    entries_.emplace_back(std::move(entry));
    pending_.reset();
    text_.clear();
  }

 private:
  void note_look(const std::shared_ptr<const AttributeShape>& shape) { control_.looks.note(shape); }

  crdt::Array& entries_;
  ReadyControl& control_;
  // The look of the text entry not yet made, which a text of equal attributes joins.
  std::shared_ptr<const AttributeShape> pending_;
  std::string text_;
};

// The look direct_control_payload finds for a control's run, under the paragraph's base of
// StyleRuns::number `base_number`.
struct ControlBase {
  const Value* base = nullptr;
  uint64_t number = 0;
};

// The entries converting direct_control_payload's payload gives, in key order, after "_kind"
// when `kind_first`, made without the JSON payload: its properties' members converted as
// seed_block_sdt makes them, its content's entries made from the runs' looks
// (ReadyControlContent); the families its members name go to `control.fonts`, its looks to
// `control`. False, the entries then unspecified, where a member or a look's attributes do not
// convert: such a control keeps the JSON road, whose conversion fails with that member's message.
// Moves the cursors as direct_control_payload does.
bool ready_control_entries(const docx::InlineSdt& control, const DirectParagraph& direct, size_t& next_run,
                           size_t& next_control, ControlBase base, const StyleContext& context, DirectLooks& looks,
                           const FormattingKeyTable& table, ReadyEntries& entries, ReadyControl& ready,
                           bool kind_first) {
  const Value& properties = *direct.control_properties[next_control++];
  crdt::Array content;
  ReadyControlContent joined(content, ready);
  for (const docx::InlineNode& node : control.content) {
    if (const docx::InlineSdt* inner = inline_control(node)) {
      ReadyEntries inner_entries;
      if (!ready_control_entries(*inner, direct, next_run, next_control, base, context, looks, table, inner_entries,
                                 ready, false))
        return false;
      crdt::ValueMap payload;
      payload.reserve(inner_entries.size());
      for (auto& [key, value] : inner_entries) payload.append_slot(std::move(key)) = std::move(value);
      joined.add_control(std::move(payload));
      continue;
    }
    const DirectRunLook& look =
        looks.look_of(direct.run_formatting[next_run++], base.base, context.styles, base.number);
    if (look.attribute_shape->map == nullptr) return false;
    for (const docx::RunContent& element : plain_run(node)->content) {
      std::string_view text = "\t";
      if (const auto* item = std::get_if<docx::TextItem>(&element)) {
        if (item->text.empty()) continue;
        text = item->text;
      }
      joined.add(text, look.attribute_shape);
    }
  }
  joined.flush();
  // The members seed_block_sdt makes, with "content" and "propertiesJson" where they sort.
  entries.reserve(kSdtMembers.size() + 3);
  if (kind_first) entries.emplace_back("_kind", crdt::Value("sdt"));
  const auto put = [&](std::string_view key, Value value) {
    collect_entry_fonts(key, value, ready.fonts);
    crdt::Value& slot = entries.emplace_back(std::string(key), crdt::Value()).second;
    return convert_naming_fonts(value, slot, ready.fonts).ok();
  };
  bool content_put = false;
  bool key_put = false;
  for (const SdtMember& m : kSdtMembers) {
    if (!content_put && m.key > std::string_view("content")) {
      entries.emplace_back("content", crdt::Value(std::move(content)));
      content_put = true;
    }
    if (!key_put && m.key > std::string_view("propertiesJson")) {
      if (!put("propertiesJson", Value(formatting_key(properties, table)))) return false;
      key_put = true;
    }
    std::optional<Value> value = sdt_member_value(properties, m, table);
    if (value && !put(m.key, std::move(*value))) return false;
  }
  // The last member ("tag") sorts after both.
  return content_put && key_put;
}

// A control's stored properties as count_control reads them of a payload made ready.
std::optional<std::string_view> raw_properties_in(const crdt::Value* raw) {
  if (raw == nullptr || !raw->is_string()) return std::nullopt;
  return raw->as_string();
}

const crdt::Value* ready_entry(const std::vector<std::pair<std::string, crdt::Value>>& entries, std::string_view key) {
  for (const auto& [k, v] : entries)
    if (k == key) return &v;
  return nullptr;
}

}  // namespace

bool add_ready_control(const docx::InlineSdt& control, const DirectParagraph& direct, size_t& next_run,
                       size_t& next_control, const Value* base, uint64_t base_number, const StyleContext& context,
                       DirectLooks& looks, const FormattingKeyTable& table, std::vector<SeededSegment>& segments) {
  const size_t run_at = next_run;
  const size_t control_at = next_control;
  auto ready = std::make_shared<ReadyControl>();
  ready->kind_first = true;
  if (!ready_control_entries(control, direct, next_run, next_control, {base, base_number}, context, looks, table,
                             ready->entries, *ready, true)) {
    next_run = run_at;
    next_control = control_at;
    return false;
  }
  SeededSegment& segment = segments.emplace_back(make_embed_segment("sdt", {}, {}, std::nullopt, 2));
  std::get<SeededEmbed>(segment.content).ready_table = std::move(ready);
  return true;
}

void count_ready_controls(const ReadyTable& control, const std::string& part, ControlOccurrenceCounts& counts) {
  count_control(raw_properties_in(ready_entry(control.entries, "rawPropertiesXml")), part, counts);
  std::vector<const crdt::Array*> pending;
  if (const crdt::Value* content = ready_entry(control.entries, "content"); content != nullptr && content->is_array())
    pending.push_back(&content->as_array());
  while (!pending.empty()) {
    const crdt::Array* items = pending.back();
    pending.pop_back();
    for (const crdt::Value& item : *items) {
      if (!item.is_map()) continue;
      const crdt::Value* kind = item.as_map().find("kind");
      if (kind == nullptr || !kind->is_string() || kind->as_string() != "sdt") continue;
      const crdt::Value* payload = item.as_map().find("payload");
      if (payload == nullptr || !payload->is_map()) {
        count_control(std::nullopt, part, counts);
        continue;
      }
      count_control(raw_properties_in(payload->as_map().find("rawPropertiesXml")), part, counts);
      if (const crdt::Value* nested = payload->as_map().find("content"); nested != nullptr && nested->is_array())
        pending.push_back(&nested->as_array());
    }
  }
}

}  // namespace qmd::seeding
