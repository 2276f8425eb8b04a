#include "display_builder/build_display_list.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "base/name_hash.hpp"
#include "display_list/rounded_number.hpp"
#include "display_builder/page_bounds.hpp"
#include "json/value_writer.hpp"

namespace qmd::display_builder {

namespace {

using build_input::BlockIn;
using build_input::BuildInputWire;
using build_input::FragmentIn;
using build_input::ImageRunIn;
using build_input::MeasuredBlockIn;
using build_input::PageIn;
using build_input::ParaBordersIn;
using build_input::ParagraphBlockIn;
using build_input::ParagraphFragmentIn;
using build_input::ShapeBlockIn;
using build_input::ShapeFragmentIn;
using display::Primitive;

template <class T>
const T* block_as(const MeasuredBlockIn* entry) {
  if (!entry) return nullptr;
  const auto* boxed = std::get_if<json::Boxed<T>>(&entry->block);
  return boxed ? &**boxed : nullptr;
}

template <class T>
const T* measure_as(const MeasuredBlockIn* entry) {
  return entry ? std::get_if<T>(&entry->measure) : nullptr;
}

const ShapeBlockIn* shape_block_of(const MeasuredBlockIn* entry) { return block_as<ShapeBlockIn>(entry); }
const ParagraphBlockIn* paragraph_block_of(const MeasuredBlockIn* entry) { return block_as<ParagraphBlockIn>(entry); }

const json::Value& block_id_of(const BlockIn& block) {
  return std::visit(
      [](const auto& held) -> const json::Value& {
        if constexpr (std::is_same_v<std::decay_t<decltype(held)>, build_input::UnsupportedBlockIn>) {
          static const json::Value kNull;
          return kNull;
        } else {
          return held->id;
        }
      },
      block);
}

bool is_shape_behind_text(const ShapeBlockIn& shape) { return shape.position && shape.behind_doc == true; }

bool is_behind_run(const ImageRunIn& run) { return run.wrap_type == "behind"; }

bool is_in_front_run(const ImageRunIn& run) {
  if (!run.wrap_type) return run.display_mode == "float";
  const std::string_view wrap = *run.wrap_type;
  if (wrap == "tight" || wrap == "through" || wrap == "inFront" || wrap == "square") return true;
  return run.display_mode == "float" && wrap != "behind";
}

bool is_anchored_run(const build_input::RunIn& run) {
  const auto* image = std::get_if<ImageRunIn>(&run);
  return image && (is_behind_run(*image) || is_in_front_run(*image));
}

// Asks for every line of `object`, which spans at most two.
template <class T>
void read_ahead_of(const T& object) {
  static_assert(sizeof(T) <= 64);
  __builtin_prefetch(&object);
  __builtin_prefetch(reinterpret_cast<const char*>(&object + 1) - 1);
}

const ParaBordersIn* borders_of(const ParagraphBlockIn* block) {
  return block && block->attrs && block->attrs->borders ? &*block->attrs->borders : nullptr;
}

// Whether the block may paint beneath or above the body: a paragraph holding anchored pictures, a
// shape standing behind the text.
bool may_leave_the_body(const MeasuredBlockIn& entry) {
  if (const ParagraphBlockIn* paragraph = paragraph_block_of(&entry)) {
    return std::any_of(paragraph->runs.begin(), paragraph->runs.end(), is_anchored_run);
  }
  const ShapeBlockIn* shape = shape_block_of(&entry);
  return shape && is_shape_behind_text(*shape);
}

// Blocks by the text of their id, first of an id wins, with what the page loop itself reads of
// each block. Each key is copied once into one buffer (string ids as they are, other ids as their
// compact text), and each slot of the table keeps the upper half of its key's hash beside the
// position, so neither probing nor a lookup reaches back into the blocks or into other keys.
// Pages list their fragments in the order of the blocks, so a lookup first tries the block it is
// told is likely and, when that block is the one its key leads to, hashes nothing. A key lies at
// most a bounded number of slots past its home, so a lookup of a key absent from the table stops
// there.
//
// The blocks are large and lie scattered over the heap, and the table is larger than a core's
// cache: the one pass over the blocks runs three steps apart, so that their misses overlap instead
// of following one another. A block's lines (its id, where its runs are, whether it has
// attributes) are asked for first; some blocks later its key is copied and hashed, and its slot
// and runs are asked for; some blocks later again it is read for the page loop and inserted.
class BlockIndex {
 public:
  explicit BlockIndex(const std::vector<MeasuredBlockIn>& measured) : measured_(measured) {
    // Positions are held in 32 bits: a list that long is far beyond any memory.
    if (measured.size() >= kEmpty) throw std::bad_alloc();
    const size_t count = measured.size();
    keys_.resize(count + 1);
    texts_.reserve(count * kTypicalKey);
    size_t capacity = 16;
    while (capacity * 2 < count * 3) capacity *= 2;
    slots_.assign(capacity, Slot{});
    const size_t mask = capacity - 1;
    std::array<size_t, kSteps> hashes{};  // of the keys copied but not yet inserted
    bool crowded = false;
    for (size_t at = 0; at < count + kStep; ++at) {
      if (at + kStep < count) read_ahead(measured[at + kStep]);
      if (at < count) {
        hashes[at % kSteps] = copy_key(at);
        __builtin_prefetch(&slots_[hashes[at % kSteps] & mask]);
        read_runs_ahead(measured[at]);
      }
      if (at < kStep) continue;
      const size_t i = at - kStep;
      Key& key = keys_[i];
      if (!key.indexed) continue;
      key.layers = may_leave_the_body(measured[i]);
      key.bordered = borders_of(paragraph_block_of(&measured[i])) != nullptr;
      if (!crowded) crowded = !insert(i, hashes[i % kSteps], kCrowded);
    }
    if (crowded) insert_seeded();
  }

  // The entry `block_id` leads to, else null. `likely` (any number) is tried before the table.
  const MeasuredBlockIn* find(const json::Value& block_id, size_t likely) const {
    if (block_id.is_string()) return found(block_id.as_string(), likely);
    return found(display_to_string(block_id), likely);
  }

  // Whether a found block may paint beneath or above the body.
  bool layers(const MeasuredBlockIn& found) const { return keys_[position_of(found)].layers; }
  // A found paragraph's borders; null for other blocks. Few paragraphs have any: the block itself
  // is read only for those.
  const ParaBordersIn* borders(const MeasuredBlockIn& found) const {
    return keys_[position_of(found)].bordered ? borders_of(paragraph_block_of(&found)) : nullptr;
  }

 private:
  static constexpr uint32_t kEmpty = std::numeric_limits<uint32_t>::max();
  static constexpr size_t kTypicalKey = 8;
  static constexpr int kOffsetBits = 60;
  static constexpr uint64_t kOffsetMask = (uint64_t{1} << kOffsetBits) - 1;
  static constexpr size_t kStep = 8;        // blocks between the steps of the pass
  static constexpr size_t kSteps = 2 * kStep;  // a power of two above kStep
  // Far beyond what the fast hash gives ids that were not chosen to collide.
  static constexpr size_t kCrowded = 256;

  struct Key {
    uint64_t offset : kOffsetBits = 0;  // its text runs up to the next key's offset
    uint64_t indexed : 1 = 0;
    uint64_t first : 1 = 0;  // the entry its text leads to
    uint64_t layers : 1 = 0;
    uint64_t bordered : 1 = 0;
  };

  struct Slot {
    uint32_t position = kEmpty;  // in `measured`
    uint32_t check = 0;          // the upper half of the key's hash
  };

  static uint32_t check_of(size_t hash) { return static_cast<uint32_t>(static_cast<uint64_t>(hash) >> 32); }

  // Copies block `i`'s key after the others and returns its hash; 0 for a block never found.
  size_t copy_key(size_t i) {
    Key& key = keys_[i];
    size_t hash = 0;
    // A block of a kind the builder does not draw is never found: it hides no later block.
    if (!std::holds_alternative<build_input::UnsupportedBlockIn>(measured_[i].block)) {
      const json::Value& id = block_id_of(measured_[i].block);
      if (id.is_string()) {
        texts_ += id.as_string();
      } else {
        texts_ += display_to_string(id);
      }
      key.indexed = true;
      hash = std::hash<std::string_view>{}(std::string_view(texts_).substr(key.offset));
    }
    keys_[i + 1].offset = texts_.size() & kOffsetMask;  // no text reaches 2^60 bytes
    return hash;
  }

  // The lines of a block that the index reads: its id, where its runs are and, for a paragraph,
  // whether it has attributes. A block may start anywhere in a line, so each member's own lines
  // are asked for.
  static void read_ahead(const MeasuredBlockIn& entry) {
    read_ahead_of(block_id_of(entry.block));
    if (const ParagraphBlockIn* paragraph = paragraph_block_of(&entry)) {
      read_ahead_of(paragraph->runs);
      read_ahead_of(paragraph->attrs);
    }
  }

  // A paragraph's first run, whose kind is its last byte.
  static void read_runs_ahead(const MeasuredBlockIn& entry) {
    const ParagraphBlockIn* paragraph = paragraph_block_of(&entry);
    if (paragraph && !paragraph->runs.empty()) {
      __builtin_prefetch(reinterpret_cast<const char*>(paragraph->runs.data() + 1) - 1);
    }
  }

  size_t position_of(const MeasuredBlockIn& found) const { return static_cast<size_t>(&found - measured_.data()); }

  std::string_view text_of(size_t position) const {
    const size_t offset = keys_[position].offset;
    return std::string_view(texts_).substr(offset, keys_[position + 1].offset - offset);
  }

  // Inserts key `i` unless an earlier key has its text; false, having changed nothing, when the
  // slot it would take lies more than `reach` slots past its home.
  [[gnu::always_inline]] bool insert(size_t i, size_t hash, size_t reach) {
    const size_t mask = slots_.size() - 1;
    const uint32_t check = check_of(hash);
    const std::string_view key = text_of(i);
    for (size_t step = 0; step <= reach; ++step) {
      Slot& held = slots_[(hash + step) & mask];
      if (held.position == kEmpty) {
        held = Slot{static_cast<uint32_t>(i), check};
        keys_[i].first = true;
        longest_ = std::max(longest_, step);
        return true;
      }
      if (held.check == check && text_of(held.position) == key) return true;
    }
    return false;
  }

  // The fast hash is fixed, so a file can choose ids that share slots: when one lands too far
  // from its home, the table is filled again under the seeded hash, which no file can aim at.
  void insert_seeded() {
    seeded_ = true;
    longest_ = 0;
    std::fill(slots_.begin(), slots_.end(), Slot{});
    for (size_t i = 0; i + 1 < keys_.size(); ++i) {
      keys_[i].first = false;
      if (keys_[i].indexed) insert(i, hash_of(text_of(i)), slots_.size());
    }
  }

  size_t hash_of(std::string_view key) const {
    return seeded_ ? static_cast<size_t>(name_hash(key)) : std::hash<std::string_view>{}(key);
  }

  const MeasuredBlockIn* found(std::string_view key, size_t likely) const {
    if (likely < measured_.size() && keys_[likely].first && text_of(likely) == key) return &measured_[likely];
    // No key lies further from its home than the longest step taken.
    const size_t mask = slots_.size() - 1;
    const size_t hash = hash_of(key);
    const uint32_t check = check_of(hash);
    for (size_t step = 0; step <= longest_; ++step) {
      const Slot& held = slots_[(hash + step) & mask];
      if (held.position == kEmpty) return nullptr;
      if (held.check == check && text_of(held.position) == key) return &measured_[held.position];
    }
    return nullptr;
  }

  const std::vector<MeasuredBlockIn>& measured_;
  std::string texts_;        // the keys one after another
  std::vector<Key> keys_;    // by position in `measured`, and where the last key ends
  std::vector<Slot> slots_;  // at most two thirds full
  size_t longest_ = 0;       // the furthest any key lies from its home slot
  bool seeded_ = false;      // whether the slots follow the seeded hash
};

const json::Value& fragment_block_id(const FragmentIn& fragment) {
  return std::visit(
      [](const auto& held) -> const json::Value& {
        if constexpr (std::is_same_v<std::decay_t<decltype(held)>, build_input::UnsupportedFragmentIn>) {
          static const json::Value kNull;
          return kNull;
        } else {
          return held.box.block_id;
        }
      },
      fragment);
}

// A paragraph split over pages shows each anchored picture once: on the fragment holding the
// first line that covers the run, or, for a run no line covers, on the paragraph's first
// fragment. Each paragraph's anchored runs are sorted by that line once, each run visited once
// however the lines overlap, so a fragment finds its own without walking the paragraph's runs.
class AnchorOwners {
 public:
  explicit AnchorOwners(const std::vector<MeasuredBlockIn>& measured)
      : measured_(measured), slots_(measured.size(), kUnread) {}

  // The anchored runs `fragment` shows, in run order; valid until the next call.
  const std::vector<size_t>& runs_of(const ParagraphFragmentIn& fragment, const MeasuredBlockIn& entry) {
    owned_.clear();
    const Anchored* found = anchored_of(entry);
    if (!found) return owned_;
    const Anchored& anchored = *found;
    const auto first = std::lower_bound(anchored.by_line.begin(), anchored.by_line.end(),
                                        std::pair<size_t, size_t>(fragment.from_line, 0));
    for (auto it = first; it != anchored.by_line.end() && it->first < fragment.to_line; ++it) {
      owned_.push_back(it->second);
    }
    if (fragment.carried_from_prev != true) owned_.insert(owned_.end(), anchored.uncovered.begin(), anchored.uncovered.end());
    std::sort(owned_.begin(), owned_.end());
    return owned_;
  }

 private:
  struct Anchored {
    std::vector<std::pair<size_t, size_t>> by_line;  // (first covering line, run), ascending
    std::vector<size_t> uncovered;                   // runs no line covers, in run order
  };

  static constexpr uint32_t kUnread = std::numeric_limits<uint32_t>::max();
  static constexpr uint32_t kNone = kUnread - 1;

  // Null for a paragraph without anchored pictures, the common case, which costs one slot.
  const Anchored* anchored_of(const MeasuredBlockIn& entry) {
    uint32_t& slot = slots_[static_cast<size_t>(&entry - measured_.data())];
    if (slot == kUnread) {
      Anchored anchored = compute(entry);
      if (anchored.by_line.empty() && anchored.uncovered.empty()) {
        slot = kNone;
      } else {
        slot = static_cast<uint32_t>(anchored_.size());
        anchored_.push_back(std::move(anchored));
      }
    }
    return slot == kNone ? nullptr : &anchored_[slot];
  }

  static Anchored compute(const MeasuredBlockIn& entry) {
    constexpr size_t kNoLine = std::numeric_limits<size_t>::max();
    const std::vector<build_input::RunIn>& runs = paragraph_block_of(&entry)->runs;
    Anchored out;
    if (std::none_of(runs.begin(), runs.end(), is_anchored_run)) return out;
    std::vector<size_t> first(runs.size(), kNoLine);
    if (const auto* measure = measure_as<build_input::ParagraphExtentIn>(&entry)) {
      // next[r]: the first run at or after r that no line has covered yet.
      std::vector<size_t> next(runs.size() + 1);
      for (size_t r = 0; r <= runs.size(); ++r) next[r] = r;
      const auto find = [&next](size_t r) {
        while (next[r] != r) {
          next[r] = next[next[r]];
          r = next[r];
        }
        return r;
      };
      for (size_t line = 0; line < measure->lines.size(); ++line) {
        const build_input::LineRuns covered = build_input::line_runs(measure->lines[line], runs.size());
        const size_t end = covered.first + covered.count;
        for (size_t r = find(covered.first); r < end; r = find(r + 1)) {
          first[r] = line;
          next[r] = r + 1;
        }
      }
    }
    for (size_t r = 0; r < runs.size(); ++r) {
      if (!is_anchored_run(runs[r])) continue;
      if (first[r] == kNoLine) {
        out.uncovered.push_back(r);
      } else {
        out.by_line.emplace_back(first[r], r);
      }
    }
    std::sort(out.by_line.begin(), out.by_line.end());
    return out;
  }

  const std::vector<MeasuredBlockIn>& measured_;
  std::vector<uint32_t> slots_;  // by position in `measured`: unread, none, or the place in `anchored_`
  std::vector<Anchored> anchored_;
  std::vector<size_t> owned_;
};

// One object beneath the body: an anchored picture of a paragraph or a shape standing behind it.
struct BehindEntry {
  uint64_t stacking = 0;
  int64_t position = std::numeric_limits<int64_t>::max();
  const ParagraphBlockIn* paragraph = nullptr;  // with `run` and `anchor_y`; else the shape's
  const ImageRunIn* run = nullptr;
  double anchor_y = 0;
  const ShapeFragmentIn* shape_fragment = nullptr;
  const ShapeBlockIn* shape = nullptr;
};

// The blocks of a page's fragments, found once for the three passes over them.
struct PageBlocks {
  std::vector<const MeasuredBlockIn*> entries;  // by fragment position
  // The fragments that may paint beneath or above the body, ascending: paragraphs holding
  // anchored pictures and shapes standing behind the text. Most pages have none.
  std::vector<size_t> layered;
  size_t next = 0;  // where the block of the next fragment most likely stands: pages follow the blocks

  void find(const PageIn& page, const std::vector<MeasuredBlockIn>& measured, const BlockIndex& index) {
    entries.clear();
    layered.clear();
    for (const FragmentIn& fragment : page.fragments) {
      const json::Value& id = fragment_block_id(fragment);
      // A paragraph carried over from the page before is the block last found.
      const auto* paragraph = std::get_if<ParagraphFragmentIn>(&fragment);
      const size_t likely = paragraph && paragraph->carried_from_prev == true && next > 0 ? next - 1 : next;
      const MeasuredBlockIn* entry = index.find(id, likely);
      entries.push_back(entry);
      if (!entry) continue;
      next = static_cast<size_t>(entry - measured.data()) + 1;
      if (index.layers(*entry)) layered.push_back(entries.size() - 1);
    }
  }
};

struct PageWalk {
  const BuildInputWire& input;
  const PainterTable& painters;
  AnchorOwners& owners;
  const BlockIndex& index;
  const PageIn& page;
  const PagePaintContext& context;
  const PageFrame& frame;
  const std::vector<const MeasuredBlockIn*>& entries;  // of the page's fragments, by position
  const std::vector<size_t>& layered;
  std::vector<Primitive>& primitives;

  // Calls `paint(fragment, block, run)` for each anchored picture the fragment shows, in run order.
  template <class Take, class Paint>
  void each_anchored_run(size_t i, Take take, Paint paint) {
    const auto* fragment = std::get_if<ParagraphFragmentIn>(&page.fragments[i]);
    const ParagraphBlockIn* block = paragraph_block_of(entries[i]);
    if (!fragment || !block) return;
    for (const size_t r : owners.runs_of(*fragment, *entries[i])) {
      const auto& run = std::get<ImageRunIn>(block->runs[r]);
      if (take(run)) paint(*fragment, *block, run);
    }
  }

  void paint_behind_text() {
    std::vector<BehindEntry> behind;
    for (const size_t i : layered) {
      each_anchored_run(i, is_behind_run,
                        [&](const ParagraphFragmentIn& fragment, const ParagraphBlockIn& block, const ImageRunIn& run) {
                          BehindEntry entry;
                          entry.stacking = run.position ? run.position->relative_height.value_or(0) : 0;
                          if (run.pm_start) entry.position = *run.pm_start;
                          entry.paragraph = &block;
                          entry.run = &run;
                          entry.anchor_y = fragment.box.y;
                          behind.push_back(entry);
                        });
      const auto* fragment = std::get_if<ShapeFragmentIn>(&page.fragments[i]);
      const ShapeBlockIn* shape = shape_block_of(entries[i]);
      if (!fragment || !shape || !is_shape_behind_text(*shape)) continue;
      BehindEntry entry;
      entry.stacking = shape->relative_height.value_or(0);
      const std::optional<int64_t> at = fragment->range.pm_start ? fragment->range.pm_start : shape->range.pm_start;
      if (at) entry.position = *at;
      entry.shape_fragment = fragment;
      entry.shape = shape;
      behind.push_back(entry);
    }
    std::stable_sort(behind.begin(), behind.end(), [](const BehindEntry& a, const BehindEntry& b) {
      return a.stacking != b.stacking ? a.stacking < b.stacking : a.position < b.position;
    });
    for (const BehindEntry& entry : behind) {
      if (entry.run) {
        painters.anchored_image(primitives, *entry.paragraph, *entry.run, frame, entry.anchor_y);
      } else {
        painters.shape(primitives, *entry.shape_fragment, *entry.shape, context);
      }
    }
  }

  const ParaBordersIn* next_borders(size_t i) const {
    if (i + 1 >= page.fragments.size() || !std::holds_alternative<ParagraphFragmentIn>(page.fragments[i + 1])) {
      return nullptr;
    }
    return entries[i + 1] ? index.borders(*entries[i + 1]) : nullptr;
  }

  void paint_body() {
    // The borders of the paragraph painted last, so that consecutive paragraphs join theirs; any
    // other fragment between them breaks the join. A page starts with none.
    const ParaBordersIn* carried = nullptr;
    for (size_t i = 0; i < page.fragments.size(); ++i) {
      const MeasuredBlockIn* entry = entries[i];
      const ParaBordersIn* after = nullptr;
      std::visit(
          [&](const auto& fragment) {
            using F = std::decay_t<decltype(fragment)>;
            if constexpr (std::is_same_v<F, ParagraphFragmentIn>) {
              const auto* block = paragraph_block_of(entry);
              const auto* measure = measure_as<build_input::ParagraphExtentIn>(entry);
              if (!block || !measure) return;
              painters.paragraph(primitives, fragment, *block, *measure, context, carried, fragment.box.x,
                                 fragment.box.y, next_borders(i), true);
              after = index.borders(*entry);
            } else if constexpr (std::is_same_v<F, build_input::TableFragmentIn>) {
              const auto* block = block_as<build_input::TableBlockIn>(entry);
              const auto* measure = measure_as<build_input::TableExtentIn>(entry);
              if (block && measure) painters.table(primitives, fragment, *block, *measure, context);
            } else if constexpr (std::is_same_v<F, build_input::ImageFragmentIn>) {
              painters.image(fragment, block_as<build_input::ImageBlockIn>(entry), primitives);
            } else if constexpr (std::is_same_v<F, build_input::TextBoxFragmentIn>) {
              const auto* block = block_as<build_input::TextBoxBlockIn>(entry);
              const auto* measure = measure_as<build_input::TextBoxExtentIn>(entry);
              if (block && measure) painters.text_box(primitives, fragment, *block, measure->inner_measures, context);
            } else if constexpr (std::is_same_v<F, ShapeFragmentIn>) {
              const auto* block = shape_block_of(entry);
              if (block && !is_shape_behind_text(*block)) painters.shape(primitives, fragment, *block, context);
            } else if constexpr (std::is_same_v<F, build_input::ChartFragmentIn>) {
              const auto* block = block_as<build_input::ChartBlockIn>(entry);
              if (block) painters.chart(primitives, fragment, *block);
            }
          },
          static_cast<const FragmentIn::variant&>(page.fragments[i]));
      carried = after;
    }
  }

  void paint_in_front() {
    for (const size_t i : layered) {
      each_anchored_run(i, is_in_front_run,
                        [&](const ParagraphFragmentIn& fragment, const ParagraphBlockIn& block, const ImageRunIn& run) {
                          painters.anchored_image(primitives, block, run, frame, fragment.box.y);
                        });
    }
  }

  void paint_headers_footers(display::DisplayPage& out) {
    if (!input.headers_footers || page.parity_filler == true) return;
    const build_input::HeadersFootersIn& headers_footers = *input.headers_footers;
    std::optional<display::HfRegion>* regions[] = {&out.header, &out.footer};
    const build_input::HfKind kinds[] = {build_input::HfKind::header, build_input::HfKind::footer};
    for (size_t k = 0; k < 2; ++k) {
      const build_input::HfVariantIn* variant = painters.choose_hf(headers_footers, page, kinds[k], context.page_number);
      if (variant) *regions[k] = painters.place_hf(*variant, kinds[k], headers_footers, page);
    }
    if (!input.headers_footers_content) return;
    for (std::optional<display::HfRegion>* region : regions) {
      if (*region) {
        painters.hf_content(**region, *input.headers_footers_content, page, context.page_index, context.page_count,
                            context.font_chains);
      }
    }
  }
};

void run_comment_pass(display::DisplayListRecords& list, const BuildInputWire& input, const PainterTable& painters) {
  const std::unordered_set<int64_t> resolved(input.resolved_comment_ids.begin(), input.resolved_comment_ids.end());
  const CommentContext context{resolved, input.comment_authors, input.comment_threads};
  for (display::DisplayPage& page : list.pages) {
    painters.comment_pass(page.primitives, context);
    if (page.header) painters.comment_pass(page.header->primitives, context);
    if (page.footer) painters.comment_pass(page.footer->primitives, context);
    for (display::NoteRegion& area : page.noteAreas) {
      painters.comment_pass(area.separatorPrimitives, context);
      painters.comment_pass(area.primitives, context);
    }
  }
}

}  // namespace

std::string display_to_string(const json::Value& value) {
  if (value.is_string()) return std::string(value.as_string());
  return json::value_to_text(value);
}

display::DisplayListRecords build_display_list(const BuildInputWire& input, text::FontStore& font_store,
                                               const PainterTable& painters) {
  std::optional<FontChainTable> chains;
  if (!input.font_chains.empty()) {
    chains.emplace();
    chains->store = &font_store;
    chains->chains.reserve(input.font_chains.size());
    for (const auto& [key, ids] : input.font_chains) chains->chains.emplace(key, ids);
  }
  const std::optional<build_input::PageBordersIn> borders = build_input::read_render_options(input.options).page_borders;
  const BlockIndex index(input.measured);
  AnchorOwners owners(input.measured);
  PageBlocks blocks;

  display::DisplayListRecords list;
  list.contractVersion = input.contract_version;
  const std::vector<PageIn>& pages = input.layout.pages;
  list.pages.reserve(pages.size());
  for (size_t i = 0; i < pages.size(); ++i) {
    const PageIn& page = pages[i];
    const PagePaintContext context{page.page_label, page.number.value_or(static_cast<uint64_t>(i) + 1), i,
                                   pages.size(), chains ? &*chains : nullptr, nullptr};
    display::DisplayPage out;
    if (input.headers_footers && input.headers_footers->watermark) {
      painters.watermark(*input.headers_footers->watermark, page, out.primitives);
    }
    if (borders) {
      if (auto border = painters.page_border(*borders, page, context.page_number)) out.pageBorders.push_back(*border);
    }
    blocks.find(page, input.measured, index);
    const PageFrame frame = page_frame(page);
    PageWalk walk{input, painters, owners, index, page, context, frame, blocks.entries, blocks.layered, out.primitives};
    walk.paint_behind_text();
    walk.paint_body();
    walk.paint_in_front();
    paint_column_separators(page, out.primitives);
    walk.paint_headers_footers(out);
    out.noteAreas.reserve(page.note_areas.size());
    for (const build_input::NoteAreaIn& area : page.note_areas) {
      out.noteAreas.push_back(painters.note_area(area, page, context));
    }
    out.pageIndex = i;
    out.width = display::rounded_display_number(page.size.w);
    out.height = display::rounded_display_number(page.size.h);
    out.contentBounds = page_content_bounds(page);
    out.columnBounds = page_column_bounds(page);
    out.sectionId = page.section_id;
    out.sectionIndex = page.section_index;
    out.sectionPageIndex = page.section_page_index;
    out.sectionPageNumber = page.section_page_number;
    out.pageLabel = page.page_label;
    out.background = page.background;
    list.pages.push_back(std::move(out));
  }
  run_comment_pass(list, input, painters);
  return list;
}

}  // namespace qmd::display_builder
