#include "seeding/story_insertions.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "base/recent_ring.hpp"
#include "base/thread_scratch.hpp"
#include "base/unicode.hpp"
#include "base/utf16.hpp"
#include "docx_edit/value_conversion.hpp"
#include "seeding/json_lookup.hpp"
#include "seeding/seeded_segment.hpp"

namespace qmd::seeding {
namespace {

// Each member's value as the editing document holds it, in key order; the first value that does
// not convert ends the call. `watch` is told of every member at any depth before it is taken.
template <class Put>
Status<std::string> convert_members(json::Object& members, const edit::MemberWatch& watch, Put&& put) {
  for (json::ObjectMember& m : members) {
    watch(m.key, m.value);
    auto converted = edit::json_to_crdt_value(std::move(m.value), watch);
    if (!converted.ok()) return make_err(std::move(converted.error().message));
    put(std::move(m.key), std::move(converted.value()));
  }
  return Ok{};
}

using Entries = std::vector<std::pair<std::string, crdt::Value>>;

// convert_members for an embed's payload, each value converted in its place in `entries`.
Status<std::string> convert_payload(json::Object& members, const edit::MemberWatch& watch, Entries& entries) {
  for (json::ObjectMember& m : members) {
    watch(m.key, m.value);
    crdt::Value& slot = entries.emplace_back(std::move(m.key), crdt::Value()).second;
    auto converted = edit::json_to_crdt_value_into(m.value, slot, watch);
    if (!converted.ok()) return make_err(std::move(converted.error().message));
  }
  return Ok{};
}

void note_entry_fonts(void* fonts, std::string_view key, const json::Value& value) {
  collect_entry_fonts(key, value, *static_cast<FontNames*>(fonts));
}

// A story's table payloads repeat their records: the cells of a table mostly carry one set of
// cell attributes, its rows one set of row attributes, and its tables one table record and grid.
// Each such value is converted once while it keeps coming back and its conversion copied, which
// shares the converted map's entries instead of building them again (crdt::ValueMap), the same
// value either way. Keyed by the values themselves, compared to the bits of every number.
class TableConversions {
  // What a kept value may hold: a table's records are a few levels of small records.
  static constexpr int kDepth = 8;
  static constexpr size_t kValues = 1024;

  // Whether `v` is within the bounds, its values counted into `values`.
  static bool keepable(const json::Value& v, int depth, size_t& values) {
    if (++values > kValues) return false;
    if (v.is_array()) {
      if (depth == 0) return false;
      for (const json::Value& e : v.as_array())
        if (!keepable(e, depth - 1, values)) return false;
    } else if (v.is_object()) {
      if (depth == 0) return false;
      for (const json::ObjectMember& m : v.as_object())
        if (!keepable(m.value, depth - 1, values)) return false;
    }
    return true;
  }

  // Whether the two convert alike: the same kinds, keys and values, numbers to their bits.
  // `kept` is within the bounds, so no container of it is too deep to compare.
  static bool same(const json::Value& kept, const json::Value& v) { return identical(kept, v, kDepth); }

 public:
  // `v` converted into `slot`, its families into `fonts`, as json_to_crdt_value_into converts
  // it with a watch of `fonts`.
  Status<std::string> convert(json::Value& v, crdt::Value& slot, FontNames& fonts) {
    if (!v.is_object() && !v.is_array()) return convert_plain(v, slot, fonts);
    const Entry* known = entries_.find_if([&](const Entry& e) { return same(e.source, v); });
    if (known != nullptr) {
      slot = known->converted;
      fonts.insert(known->fonts.begin(), known->fonts.end());
      return Ok{};
    }
    // Only a small value is kept: a hostile document's may be large, and the ring lives as long
    // as the story's builder.
    size_t values = 0;
    if (!keepable(v, kDepth, values)) return convert_plain(v, slot, fonts);
    Entry fresh;
    fresh.source = v;
    const edit::MemberWatch watch{&note_entry_fonts, &fresh.fonts};
    auto converted = edit::json_to_crdt_value_into(v, slot, watch);
    if (!converted.ok()) return make_err(std::move(converted.error().message));
    fonts.insert(fresh.fonts.begin(), fresh.fonts.end());
    fresh.converted = slot;
    entries_.keep(std::move(fresh));
    return Ok{};
  }

  // The "rows" of a table payload: each row's "trPr" and each of its cells' "tcPr" through
  // convert, everything else as json_to_crdt_value_into converts it, members in their order,
  // each told to the watch before it is converted.
  Status<std::string> convert_rows(json::Value& rows, crdt::Value& slot, FontNames& fonts) {
    if (!rows.is_array()) return convert_plain(rows, slot, fonts);
    const edit::MemberWatch watch{&note_entry_fonts, &fonts};
    crdt::Array converted;
    converted.reserve(rows.as_array().size());
    for (json::Value& row : rows.as_array()) {
      crdt::Value& row_slot = converted.emplace_back();
      if (!row.is_object()) {
        QMD_TRY(convert_plain(row, row_slot, fonts));
        continue;
      }
      crdt::ValueMap row_members;
      row_members.reserve(row.as_object().size());
      for (json::ObjectMember& m : row.as_object()) {
        watch(m.key, m.value);
        const bool cells = m.key == "cells";
        const bool shared = m.key == "trPr";
        crdt::Value& member_slot = row_members.append_slot(std::move(m.key));
        if (cells) {
          QMD_TRY(convert_cells(m.value, member_slot, fonts));
        } else if (shared) {
          QMD_TRY(convert(m.value, member_slot, fonts));
        } else {
          QMD_TRY(convert_plain(m.value, member_slot, fonts));
        }
      }
      row_slot.set(std::move(row_members));
    }
    slot.set(std::move(converted));
    return Ok{};
  }

 private:
  Status<std::string> convert_cells(json::Value& cells, crdt::Value& slot, FontNames& fonts) {
    if (!cells.is_array()) return convert_plain(cells, slot, fonts);
    const edit::MemberWatch watch{&note_entry_fonts, &fonts};
    crdt::Array converted;
    converted.reserve(cells.as_array().size());
    for (json::Value& cell : cells.as_array()) {
      crdt::Value& cell_slot = converted.emplace_back();
      if (!cell.is_object()) {
        QMD_TRY(convert_plain(cell, cell_slot, fonts));
        continue;
      }
      crdt::ValueMap cell_members;
      cell_members.reserve(cell.as_object().size());
      for (json::ObjectMember& m : cell.as_object()) {
        watch(m.key, m.value);
        const bool shared = m.key == "tcPr";
        crdt::Value& member_slot = cell_members.append_slot(std::move(m.key));
        if (shared) {
          QMD_TRY(convert(m.value, member_slot, fonts));
        } else {
          QMD_TRY(convert_plain(m.value, member_slot, fonts));
        }
      }
      cell_slot.set(std::move(cell_members));
    }
    slot.set(std::move(converted));
    return Ok{};
  }

  static Status<std::string> convert_plain(json::Value& v, crdt::Value& slot, FontNames& fonts) {
    const edit::MemberWatch watch{&note_entry_fonts, &fonts};
    auto converted = edit::json_to_crdt_value_into(v, slot, watch);
    if (!converted.ok()) return make_err(std::move(converted.error().message));
    return Ok{};
  }

  struct Entry {
    json::Value source;
    crdt::Value converted;
    FontNames fonts;
  };
  RecentRing<Entry, 8> entries_;
};

// convert_payload for a table embed's payload, its repeated records converted once
// (TableConversions).
Status<std::string> convert_table_payload(json::Object& members, FontNames& fonts, TableConversions& conversions,
                                          Entries& entries) {
  const edit::MemberWatch watch{&note_entry_fonts, &fonts};
  for (json::ObjectMember& m : members) {
    watch(m.key, m.value);
    const bool rows = m.key == "rows";
    const bool shared = m.key == "tblPr" || m.key == "grid";
    crdt::Value& slot = entries.emplace_back(std::move(m.key), crdt::Value()).second;
    if (rows) {
      QMD_TRY(conversions.convert_rows(m.value, slot, fonts));
    } else if (shared) {
      QMD_TRY(conversions.convert(m.value, slot, fonts));
    } else {
      auto converted = edit::json_to_crdt_value_into(m.value, slot, watch);
      if (!converted.ok()) return make_err(std::move(converted.error().message));
    }
  }
  return Ok{};
}

using SharedMap = std::shared_ptr<const crdt::ValueMap>;

constexpr const auto& kReadySlots = kPilcrowSlotKeys;

void add_fonts(const FontNames& names, FontNames& fonts) { fonts.insert(names.begin(), names.end()); }

// The shapes whose families one builder's names hold already: a story's pilcrows and runs come
// back to a handful of shapes, whose names would otherwise be looked up again in every pilcrow.
// Held, so that no other shape comes to the address of one kept here.
class NamedShapes {
 public:
  template <class Shape>
  void add(const std::shared_ptr<Shape>& shape, const FontNames& names, FontNames& fonts) {
    if (!names.empty() && first(shape)) add_fonts(names, fonts);
  }
  // Whether `shape` is met for the first time since it was last kept; it is kept now. Compared
  // where it lies: a shape met again takes no count.
  template <class Shape>
  bool first(const std::shared_ptr<Shape>& shape) {
    const void* raw = shape.get();
    if (held_.find_if([raw](const std::shared_ptr<const void>& held) { return held.get() == raw; }) != nullptr)
      return false;
    held_.keep(shape);
    return true;
  }

 private:
  RecentRing<std::shared_ptr<const void>, 8> held_;
};

}  // namespace

Status<std::string> convert_naming_fonts(json::Value& v, crdt::Value& out, FontNames& fonts) {
  const edit::MemberWatch watch{&note_entry_fonts, &fonts};
  auto converted = edit::json_to_crdt_value_into(v, out, watch);
  if (!converted.ok()) return make_err(std::move(converted.error().message));
  return Ok{};
}

crdt::Value exported_text_run_records() { return crdt::Value(crdt::Array{crdt::Value(crdt::ValueMap())}); }

void keep_exported_run_records(crdt::Value& records) {
  if (!records.is_array() || records.as_array().empty()) return;
  const crdt::Array& all = records.as_array();
  // A record without "propertyChanges", or not a record, is passed over by every reader.
  const auto read = [](const crdt::Value& record) {
    return record.is_map() && record.as_map().find("propertyChanges") != nullptr;
  };
  const size_t kept = static_cast<size_t>(std::count_if(all.begin(), all.end(), read));
  if (kept == all.size()) return;
  if (kept == 0) {
    records = exported_text_run_records();
    return;
  }
  crdt::Array out;
  out.reserve(kept);
  for (const crdt::Value& record : all)
    if (read(record)) out.push_back(record);
  records.set(std::move(out));
}

void ReadyPilcrow::add_run(const std::shared_ptr<const RunRecordShape>& look) {
  if (look->failure) {
    if (failed == nullptr) failed = look;
    return;
  }
  runs = true;
  if (!look->fonts.empty()) named.note(look);
}

namespace {

// At least as many entries as the ready pilcrow's payload has.
size_t ready_entries(const ReadyPilcrow& pilcrow) { return pilcrow.shape->entries.size() + kReadySlots.size(); }

// Fails with the message of the ready pilcrow's first run record that does not convert; else
// names the families of its shape and its runs'.
Status<std::string> name_ready_pilcrow(const ReadyPilcrow& pilcrow, FontNames& fonts, NamedShapes& named) {
  if (pilcrow.failed) return make_err(std::string(*pilcrow.failed->failure));
  named.add(pilcrow.shape, pilcrow.shape->fonts, fonts);
  pilcrow.named.for_each([&](const auto& shape) { named.add(shape, shape->fonts, fonts); });
  return Ok{};
}

// The prepared entries of a ready pilcrow's payload, when its shape has them.
const std::shared_ptr<const crdt::PreparedEntries>& prepared_of(const ReadyPilcrow& pilcrow) {
  return pilcrow.shape->prepared[prepared_slots(pilcrow.has_runs(), pilcrow.source_para_id.has_value())];
}

// How many values a ready pilcrow fills its prepared entries' slots with: its identity (its run
// records are among the shared entries).
size_t ready_own_count(const ReadyPilcrow& pilcrow) { return 1 + (pilcrow.source_para_id ? 1 : 0); }

// The values a ready pilcrow fills its prepared entries' slots with, in slot order, put in `own`
// (ready_own_count of them); its identity taken.
void ready_own_values(ReadyPilcrow& pilcrow, std::span<crdt::Value> own) {
  own[0].set(std::move(pilcrow.para_id));
  if (pilcrow.source_para_id) own[1].set(std::move(*pilcrow.source_para_id));
}

// The payload's entries the JSON form of a ready pilcrow converts to, its run records kept as the
// exports keep them, appended in key order, its identity taken; fails with the message of its
// first run record that does not convert.
Status<std::string> add_ready_pilcrow(ReadyPilcrow& pilcrow, Entries& entries, FontNames& fonts, NamedShapes& named) {
  QMD_TRY(name_ready_pilcrow(pilcrow, fonts, named));
  const auto put_slot = [&](size_t slot) {
    if (slot == 0 && pilcrow.has_runs()) {
      entries.emplace_back(std::string(kReadySlots[0]), exported_text_run_records());
    } else if (slot == 1) {
      entries.emplace_back(std::string(kReadySlots[1]), crdt::Value(std::move(pilcrow.para_id)));
    } else if (slot == 2 && pilcrow.source_para_id) {
      entries.emplace_back(std::string(kReadySlots[2]), crdt::Value(std::move(*pilcrow.source_para_id)));
    }
  };
  size_t slot = 0;
  for (const auto& [key, value] : pilcrow.shape->entries) {
    for (; slot < kReadySlots.size() && kReadySlots[slot] < std::string_view(key); ++slot) put_slot(slot);
    entries.emplace_back(key, value);
  }
  for (; slot < kReadySlots.size(); ++slot) put_slot(slot);
  return Ok{};
}

// The attribute maps this thread converted last, by the attributes they came from. Runs and
// paragraph ends come back to a handful of attribute sets, the latest met most often: those are
// looked at first, and a set of another size is passed over unread.
class AttributeMaps {
 public:
  const SharedMap* find(const json::Object& attributes) const {
    const auto* found = entries_.find_newest_if([&](const std::pair<json::Object, SharedMap>& entry) {
      return entry.first.size() == attributes.size() && identical(entry.first, attributes);
    });
    return found != nullptr ? &found->second : nullptr;
  }
  void keep(json::Object attributes, SharedMap map) { entries_.keep({std::move(attributes), std::move(map)}); }

 private:
  RecentRing<std::pair<json::Object, SharedMap>, 8> entries_;
};

// Text runs of a story mostly carry a few attribute maps over and over: each is converted once
// and shared by the runs that carry it.
// Every paragraph end and most embeds carry no attributes: one map stands for all of them.
const SharedMap& no_attribute_map() {
  static const SharedMap kNone = std::make_shared<const crdt::ValueMap>();
  return kNone;
}

Result<SharedMap, std::string> to_attribute_map(json::Object attributes) {
  if (attributes.empty()) return no_attribute_map();
  AttributeMaps& maps = thread_scratch<AttributeMaps>();
  if (const SharedMap* known = maps.find(attributes)) return *known;
  // Only a small set is kept: a hostile document's may be large, and this outlives the call.
  std::optional<json::Object> kept;
  if (memo_worthy(attributes)) kept = attributes;
  crdt::ValueMap map;
  QMD_TRY(convert_members(attributes, {}, [&](std::string key, crdt::Value v) { map.put(std::move(key), std::move(v)); }));
  SharedMap shared = std::make_shared<const crdt::ValueMap>(std::move(map));
  if (kept) maps.keep(std::move(*kept), shared);
  return shared;
}

// Offsets are 32-bit in the story writer; a story past that bound is refused there, so the
// position only has to stay defined, not exact.
uint32_t advanced(uint32_t position, uint64_t length) {
  const uint64_t next = uint64_t{position} + length;
  return static_cast<uint32_t>(std::min<uint64_t>(next, std::numeric_limits<uint32_t>::max()));
}

// Where an InsertionBuilder puts what it builds: story operations, or the pieces of a fresh story.
struct OpSink {
  static constexpr bool kKindFirst = false;
  static constexpr bool kHoldsTexts = false;
  std::vector<edit::StoryOp> ops{edit::story_op::Delete{0, 1}};

  void reserve(size_t n) { ops.reserve(ops.size() + n); }
  void text(std::string&& text, const SharedMap& attributes, uint32_t index, const qmd::Utf16Measure&) {
    ops.emplace_back(edit::story_op::InsertText{std::move(text), *attributes, index});
  }
  void embed(std::string kind, std::vector<std::pair<std::string, crdt::Value>> payload, SharedMap attributes,
             uint32_t index) {
    ops.emplace_back(edit::story_op::InsertEmbed{std::move(kind), std::move(payload), *attributes, index});
  }
};

struct PieceSink {
  static constexpr bool kKindFirst = true;  // the embed's entries begin with its "_kind"
  // The texts are copied into the story's blocks (edit::FreshStory::held_texts): a string per
  // run was an allocation made and freed for every run the story holds.
  static constexpr bool kHoldsTexts = true;
  edit::FreshStory story;

  // A long story is handed over a batch at a time: room grown to the batch alone would move
  // every piece already there at each batch, quadratic in the story's length.
  void reserve(size_t n) {
    const size_t needed = story.pieces.size() + n;
    if (needed > story.pieces.capacity()) story.pieces.reserve(std::max(needed, 2 * story.pieces.capacity()));
  }
  // Each piece is built in its place in the list, not moved there.
  void text(std::string_view text, const SharedMap& attributes, uint32_t, const qmd::Utf16Measure& measure) {
    story.well_formed = story.well_formed && measure.well_formed;
    crdt::BulkInsert& piece = story.pieces.emplace_back();
    piece.hold_text(hold(text));
    // Counted again by the write otherwise, which reserves the story's units at once.
    if (measure.well_formed && measure.units <= UINT32_MAX) piece.units = static_cast<uint32_t>(measure.units);
    piece.shared_attributes = share(attributes);
  }
  void embed(std::string, std::vector<std::pair<std::string, crdt::Value>> entries, SharedMap attributes, uint32_t) {
    crdt::BulkInsert& piece = story.pieces.emplace_back();
    piece.shared_attributes = share(attributes);
    piece.embed = true;
    piece.entries = std::move(entries);
  }
  // An embed filled from prepared entries, its own values those of `pilcrow`, taken
  // (crdt::BulkInsert::prepared).
  void prepared_embed(const std::shared_ptr<const crdt::PreparedEntries>& prepared, ReadyPilcrow& pilcrow,
                      const SharedMap& attributes) {
    const std::span<crdt::Value> own = hold_own(ready_own_count(pilcrow));
    ready_own_values(pilcrow, own);
    crdt::BulkInsert& piece = story.pieces.emplace_back();
    piece.shared_attributes = share(attributes);
    piece.embed = true;
    piece.hold_own_values(own);
    piece.prepared = prepared.get();
    if (held_prepared_.find_if([&](const crdt::PreparedEntries* held) { return held == prepared.get(); }) == nullptr) {
      held_prepared_.keep(prepared.get());
      story.prepared_entries.push_back(prepared);
    }
  }

 private:
  // The map, held by the story once for all the pieces that carry it. A map held lives as long
  // as the story, so no other map can come to the address of one remembered here.
  // The map is copied only when the story holds it first: a count taken and given back per piece.
  const crdt::ValueMap* share(const SharedMap& map) {
    const crdt::ValueMap* raw = map.get();
    // A story's pieces come back to a handful of maps, a text's and the paragraph end's in turn:
    // one met before mostly answers from its slot here, without a walk of the ring.
    // Hashed: maps made one after another lie a fixed stride apart, which low bits alone would
    // put in a slot or two.
    const crdt::ValueMap*& memo =
        shared_memo_[(reinterpret_cast<uintptr_t>(raw) * uint64_t{0x9E3779B97F4A7C15}) >> (64 - kSharedMemoBits)];
    if (memo == raw) return raw;
    memo = raw;
    if (recent_.find_if([raw](const crdt::ValueMap* held) { return held == raw; }) != nullptr) return raw;
    recent_.keep(raw);
    // A cell's story mostly holds its runs' few looks and its paragraph end's: room for them at
    // once, rather than a list grown from one.
    if (story.shared_attributes.empty()) story.shared_attributes.reserve(kFirstSharedMaps);
    story.shared_attributes.push_back(map);
    return raw;
  }

  static constexpr size_t kFirstSharedMaps = 4;

  // The text copied into the story's last block, a new block made when it does not fit. Blocks
  // double from a small first one, so that a short story holds little room it does not use, and a
  // long story's few blocks are large. A block left with room by the story before, in a builder
  // made again for the next (FreshStoryBuilder::renew), is filled on: the many short stories of
  // a table's cells share their blocks rather than allocate one each.
  std::string_view hold(std::string_view text) {
    // An empty text needs no room, and before the first block there is none to copy into.
    if (text.empty()) return {};
    if (text.size() > room_) {
      const size_t size = std::max(text.size(), std::min(kMostHeldBlock, std::max(kFirstHeldBlock, 2 * last_block_)));
      block_ = std::make_shared_for_overwrite<char[]>(size);
      next_ = block_.get();
      story.held_texts.push_back(block_);
      block_held_ = true;
      room_ = size;
      last_block_ = size;
    } else if (!block_held_) {
      story.held_texts.push_back(block_);
      block_held_ = true;
    }
    std::memcpy(next_, text.data(), text.size());
    const std::string_view held(next_, text.size());
    next_ += text.size();
    room_ -= text.size();
    return held;
  }

  static constexpr size_t kFirstHeldBlock = 128;
  static constexpr size_t kMostHeldBlock = size_t{64} << 10;

 public:
  // The block texts were copied into last and the room left in it, handed from one story's sink
  // to the next one's (hold).
  struct TextRoom {
    std::shared_ptr<char[]> block;
    char* next = nullptr;
    size_t room = 0;
    size_t last_block = 0;
  };
  TextRoom take_text_room() { return {std::move(block_), next_, room_, last_block_}; }
  void give_text_room(TextRoom room) {
    block_ = std::move(room.block);
    next_ = room.next;
    room_ = room.room;
    last_block_ = room.last_block;
    block_held_ = false;
  }

 private:

  // Room for `n` own values of a paragraph end in the story's last block of them
  // (edit::FreshStory::held_own_values), a new block made when they do not fit: a list of two or
  // three values per paragraph end was an allocation made and freed for every one of them. The
  // editing document keeps the blocks, so the first is the first paragraph end's room exactly (a
  // table cell's story mostly holds one) and the next ones double from it.
  std::span<crdt::Value> hold_own(size_t n) {
    if (n > own_room_) {
      const size_t size = std::max(n, std::min(kMostOwnBlock, 2 * last_own_block_));
      std::shared_ptr<crdt::Value[]> block = std::make_shared<crdt::Value[]>(size);
      next_own_ = block.get();
      story.held_own_values.push_back(std::move(block));
      own_room_ = size;
      last_own_block_ = size;
    }
    const std::span<crdt::Value> held(next_own_, n);
    next_own_ += n;
    own_room_ -= n;
    return held;
  }

  static constexpr size_t kMostOwnBlock = 4096;

  RecentRing<const crdt::ValueMap*, 8> recent_;
  // Maps shared before, by their address; every one held by the story.
  static constexpr unsigned kSharedMemoBits = 5;
  std::array<const crdt::ValueMap*, size_t{1} << kSharedMemoBits> shared_memo_{};
  // Likewise the prepared entries the story holds.
  RecentRing<const crdt::PreparedEntries*, 8> held_prepared_;
  // The block `next_` points into, and whether the story holds it already.
  std::shared_ptr<char[]> block_;
  bool block_held_ = false;
  char* next_ = nullptr;
  size_t room_ = 0;
  size_t last_block_ = 0;
  crdt::Value* next_own_ = nullptr;
  size_t own_room_ = 0;
  size_t last_own_block_ = 0;
};

template <class Sink>
class InsertionBuilder {
 public:
  InsertionBuilder(FontNames& fonts, Sink& sink, RunRecords records = RunRecords::whole)
      : fonts_(fonts), sink_(sink), records_(records) {}

  Status<std::string> add(SeededSegment& segment) {
    if (segment.is_text()) {
      QMD_TRY(pend_attributes(std::move(segment.shared_attributes), segment.attributes));
      // A run of one segment takes its text rather than a copy, or, of a borrowed text, where
      // it lies. Well-formed texts joined are well-formed, their units the sum of theirs.
      if (pending_empty()) {
        if (!segment.borrowed_text.empty()) {
          pending_borrowed_ = segment.borrowed_text;
        } else if constexpr (Sink::kHoldsTexts) {
          // Copied into the sink's blocks at the flush: the room here is kept for the next run.
          pending_text_.assign(segment.text());
        } else {
          pending_text_ = std::move(std::get<std::string>(segment.content));
        }
        pending_measured_ = segment.measured;
        pending_units_ = segment.length;
      } else {
        join_text(segment.text_view(), segment.length, segment.measured);
      }
      return Ok{};
    }
    SeededEmbed& embed = std::get<SeededEmbed>(segment.content);
    if (embed.ready_table != nullptr) return add_ready_table(embed.kind, *embed.ready_table, segment.attributes);
    return add_embed(embed.kind, embed.payload, embed.ready.get(), segment.attributes);
  }

  // What add gives a text segment of a look's shared attributes and a borrowed text (not empty),
  // without the segment: the text stays where it lies until the builder is finished.
  Status<std::string> add_text(std::string_view text, const std::shared_ptr<const AttributeShape>& shape,
                               uint32_t units, bool measured) {
    static json::Object kNoAttributes;
    QMD_TRY(pend_attributes(shape, kNoAttributes));
    if (pending_empty()) {
      pending_borrowed_ = text;
      pending_measured_ = measured;
      pending_units_ = units;
    } else {
      join_text(text, units, measured);
    }
    return Ok{};
  }

  // What add gives the pilcrow embed of no marks and no attributes holding `ready`, without the
  // segment; the pilcrow's identity is taken.
  Status<std::string> add_pilcrow(ReadyPilcrow& ready) {
    if constexpr (Sink::kKindFirst) {
      // add_embed's road for prepared entries, without a kind, payload and attributes to take.
      if (const auto& prepared = prepared_of(ready); prepared != nullptr) {
        QMD_TRY(flush());
        QMD_TRY(name_ready_pilcrow(ready, fonts_, named_));
        sink_.prepared_embed(prepared, ready, no_attribute_map());
        position_ = advanced(position_, 1);
        return Ok{};
      }
    }
    std::string kind("pilcrow");
    json::Object payload;
    json::Object attributes;
    return add_embed(kind, payload, &ready, attributes);
  }

  // An empty pending run keeps its attributes: the next text segment is not compared with them.
  Status<std::string> flush() {
    if (pending_empty()) return Ok{};
    const std::string_view pending = pending_borrowed_.empty() ? std::string_view(pending_text_) : pending_borrowed_;
    // One pass gives both the run's length and whether it decodes alike beside its neighbours;
    // a run of measured segments alone is known without it.
    const qmd::Utf16Measure measure = pending_measured_ ? qmd::Utf16Measure{pending_units_, true}
                                                        : qmd::measure_utf16(pending);
    pending_measured_ = false;
    // A look's map is handed on where the look holds it, not copied for the piece.
    if (pending_shape_ != nullptr) {
      if (pending_shape_->map == nullptr) return make_err(std::string(pending_shape_->failure));
      give_text(pending, pending_shape_->map, measure);
      pending_shape_.reset();
    } else {
      QMD_TRY_ASSIGN(SharedMap attributes, to_attribute_map(std::move(pending_attributes_)));
      pending_attributes_ = json::Object();
      give_text(pending, attributes, measure);
    }
    pending_text_.clear();
    pending_borrowed_ = {};
    position_ = advanced(position_, measure.units);
    return Ok{};
  }

 private:
  // The attributes of a text to come made those of the pending run, which is flushed first when
  // they differ. `shape` is a look's shared attributes, else null and `own` the text's own; the
  // one that becomes pending is taken. Attributes equal to the pending ones named their fonts
  // when they became pending (or are the empty map), so only new attributes are searched. Texts
  // of one look share their attributes, which are then equal without a comparison.
  template <class Shape>
  Status<std::string> pend_attributes(Shape&& shape, json::Object& own) {
    const AttributeShape* raw = shape.get();
    const json::Object& attributes = raw != nullptr ? raw->attributes : own;
    if ((raw != nullptr && raw == pending_shape_.get()) || attributes == pending_attributes()) return Ok{};
    // A look's attributes name the same families wherever its texts stand.
    if (raw == nullptr || named_.first(shape)) collect_object_fonts(attributes);
    if (!pending_empty()) QMD_TRY(flush());
    if (raw != nullptr) {
      pending_shape_ = std::forward<Shape>(shape);
      if (!pending_attributes_.empty()) pending_attributes_ = json::Object();
    } else {
      pending_shape_.reset();
      pending_attributes_ = std::move(own);
    }
    return Ok{};
  }

  // A text joined to the pending run, which holds one already.
  void join_text(std::string_view text, uint32_t units, bool measured) {
    if (!pending_borrowed_.empty()) {
      pending_text_.assign(pending_borrowed_);
      pending_borrowed_ = {};
    }
    pending_text_ += text;
    pending_measured_ = pending_measured_ && measured;
    pending_units_ += units;
  }

  // An embed of `kind` with its payload, or the parts of a ready pilcrow, and its attributes;
  // the kind, payload, pilcrow parts and attributes are taken.
  Status<std::string> add_embed(std::string& kind, json::Object& payload, ReadyPilcrow* ready,
                                json::Object& attributes) {
    collect_object_fonts(attributes);
    QMD_TRY(flush());
    if constexpr (Sink::kKindFirst) {
      // Found before the own values are taken from the pilcrow.
      const std::shared_ptr<const crdt::PreparedEntries>* prepared =
          ready != nullptr && std::string_view(kind) == "pilcrow" ? &prepared_of(*ready) : nullptr;
      if (prepared != nullptr && *prepared != nullptr) {
        QMD_TRY(name_ready_pilcrow(*ready, fonts_, named_));
        QMD_TRY_ASSIGN(SharedMap shared, to_attribute_map(std::move(attributes)));
        sink_.prepared_embed(*prepared, *ready, shared);
        position_ = advanced(position_, 1);
        return Ok{};
      }
    }
    std::vector<std::pair<std::string, crdt::Value>> entries;
    const size_t kind_entries = Sink::kKindFirst ? 1 : 0;
    entries.reserve(kind_entries + (ready != nullptr ? ready_entries(*ready) : payload.size()));
    if constexpr (Sink::kKindFirst) entries.emplace_back("_kind", crdt::Value(kind));
    if (ready != nullptr) {
      QMD_TRY(add_ready_pilcrow(*ready, entries, fonts_, named_));
    } else if (std::string_view(kind) == "table") {
      QMD_TRY(convert_table_payload(payload, fonts_, tables_, entries));
    } else {
      // The payload's families are named as it converts: one walk of it, not two. A payload
      // that fails to convert fails the story, and the families go with it.
      const edit::MemberWatch fonts{&note_entry_fonts, &fonts_};
      QMD_TRY(convert_payload(payload, fonts, entries));
      // Converted whole first: the families and the failure are those of every record.
      if (records_ == RunRecords::exported && std::string_view(kind) == "pilcrow") keep_exported_records(entries);
    }
    QMD_TRY_ASSIGN(SharedMap shared, to_attribute_map(std::move(attributes)));
    sink_.embed(std::move(kind), std::move(entries), std::move(shared), position_);
    position_ = advanced(position_, 1);
    return Ok{};
  }

  // add_embed of a table or an inline control whose payload was made ready as it was seeded: its
  // entries and families are taken. A control's looks' families are named as a text's shared
  // attributes are (pend_attributes).
  Status<std::string> add_ready_table(std::string& kind, ReadyTable& table, json::Object& attributes) {
    collect_object_fonts(attributes);
    QMD_TRY(flush());
    std::vector<std::pair<std::string, crdt::Value>> entries;
    if (table.kind_first) {
      entries = std::move(table.entries);
      if constexpr (!Sink::kKindFirst) entries.erase(entries.begin());
    } else if constexpr (Sink::kKindFirst) {
      entries.reserve(1 + table.entries.size());
      entries.emplace_back("_kind", crdt::Value(kind));
      for (auto& entry : table.entries) entries.push_back(std::move(entry));
    } else {
      entries = std::move(table.entries);
    }
    fonts_.merge(table.fonts);
    // Asked of a shape of no type: asked of an AttributeShape here too, the texts' asking in
    // pend_attributes was made a call of its own instead of inlined where it is asked.
    const auto name = [&](const std::shared_ptr<const AttributeShape>& look) {
      if (!named_.first(std::shared_ptr<const void>(look))) return;
      for (const json::ObjectMember& m : look->attributes) {
        collect_entry_fonts(m.key, m.value, fonts_);
        collect_value_fonts(m.value, fonts_);
      }
    };
    table.looks.for_each(name);
    QMD_TRY_ASSIGN(SharedMap shared, to_attribute_map(std::move(attributes)));
    sink_.embed(std::move(kind), std::move(entries), std::move(shared), position_);
    position_ = advanced(position_, 1);
    return Ok{};
  }

  void collect_object_fonts(const json::Object& object) {
    for (const json::ObjectMember& m : object) {
      collect_entry_fonts(m.key, m.value, fonts_);
      collect_value_fonts(m.value, fonts_);
    }
  }

  bool pending_empty() const { return pending_borrowed_.empty() && pending_text_.empty(); }

  // The pending text to the sink: as it lies to a sink that copies it, else the string itself
  // (a borrowed text made one).
  void give_text(std::string_view pending, const SharedMap& attributes, const qmd::Utf16Measure& measure) {
    if constexpr (Sink::kHoldsTexts) {
      sink_.text(pending, attributes, position_, measure);
    } else if (!pending_borrowed_.empty()) {
      sink_.text(std::string(pending_borrowed_), attributes, position_, measure);
    } else {
      sink_.text(std::move(pending_text_), attributes, position_, measure);
    }
  }

  const json::Object& pending_attributes() const {
    return pending_shape_ != nullptr ? pending_shape_->attributes : pending_attributes_;
  }

  static void keep_exported_records(Entries& entries) {
    for (auto& [key, value] : entries) {
      if (key == kReadySlots[0]) {
        keep_exported_run_records(value);
        return;
      }
    }
  }

  FontNames& fonts_;
  NamedShapes named_;
  TableConversions tables_;
  Sink& sink_;
  RunRecords records_;
  uint32_t position_ = 0;
  std::string pending_text_;
  // Instead of `pending_text_` (then empty), the one borrowed text the pending run holds.
  std::string_view pending_borrowed_;
  // Whether every segment of the pending text was measured (SeededSegment::measured), and the
  // sum of their units.
  bool pending_measured_ = false;
  uint64_t pending_units_ = 0;
  // The pending run's attributes: a look's shared ones, else its own.
  json::Object pending_attributes_;
  std::shared_ptr<const AttributeShape> pending_shape_;
};

// Every segment through the builder, each freed once used.
template <class Sink>
Status<std::string> add_segments(InsertionBuilder<Sink>& builder, Sink& sink, std::vector<SeededSegment>& segments) {
  // Room for one op per segment at most, so the list is never moved as it grows.
  sink.reserve(segments.size());
  // What the ops did not take goes with the list, each segment destroyed once: one destroyed
  // in the walk and made again empty was destroyed a second time with the list.
  for (SeededSegment& segment : segments) QMD_TRY(builder.add(segment));
  return Ok{};
}

std::vector<edit::story_op::AddComment> comment_ops(std::vector<RangeGroup>& groups) {
  std::vector<edit::story_op::AddComment> out;
  out.reserve(groups.size());
  for (RangeGroup& group : groups) {
    edit::story_op::AddComment op;
    op.id = std::move(group.key);
    op.ranges.reserve(group.ranges.size());
    for (const StoryRange& r : group.ranges) op.ranges.emplace_back(r.start, r.end);
    out.push_back(std::move(op));
  }
  return out;
}

}  // namespace

std::shared_ptr<const PilcrowShape> pilcrow_shape(const json::Object& entries) {
  json::Object shared = entries;
  for (std::string_view key : kReadySlots) shared.erase(key);
  auto shape = std::make_shared<PilcrowShape>();
  const edit::MemberWatch fonts{&note_entry_fonts, &shape->fonts};
  if (!convert_payload(shared, fonts, shape->entries).ok()) return nullptr;
  for (const bool records : {false, true}) {
    for (const bool source : {false, true}) {
      // The entries add_ready_pilcrow makes, after the kind, with a null for each slot filled, the
      // run records the same for every paragraph.
      auto prepared = std::make_shared<crdt::PreparedEntries>();
      prepared->entries.emplace_back("_kind", crdt::Value("pilcrow"));
      const bool slots[] = {records, true, source};
      size_t slot = 0;
      const auto put_slot = [&] {
        if (slot == 0 && records) {
          prepared->entries.emplace_back(std::string(kReadySlots[slot]), exported_text_run_records());
        } else if (slots[slot]) {
          prepared->own.push_back(static_cast<uint32_t>(prepared->entries.size()));
          prepared->entries.emplace_back(std::string(kReadySlots[slot]), crdt::Value());
        }
        ++slot;
      };
      for (const auto& [key, value] : shape->entries) {
        while (slot < kReadySlots.size() && kReadySlots[slot] < std::string_view(key)) put_slot();
        prepared->entries.emplace_back(key, value);
      }
      while (slot < kReadySlots.size()) put_slot();
      bool increasing = true;
      for (size_t i = 1; increasing && i < prepared->entries.size(); ++i)
        increasing = prepared->entries[i - 1].first < prepared->entries[i].first;
      if (increasing) shape->prepared[prepared_slots(records, source)] = std::move(prepared);
    }
  }
  return shape;
}

std::shared_ptr<const AttributeShape> attribute_shape(const json::Object& attributes) {
  auto shape = std::make_shared<AttributeShape>();
  shape->attributes = attributes;
  json::Object converting = attributes;
  crdt::ValueMap map;
  auto converted =
      convert_members(converting, {}, [&](std::string key, crdt::Value v) { map.put(std::move(key), std::move(v)); });
  if (converted.ok()) {
    shape->map = std::make_shared<const crdt::ValueMap>(std::move(map));
  } else {
    shape->failure = std::move(converted).error();
  }
  return shape;
}

std::shared_ptr<const RunRecordShape> run_record_shape(const json::Object& record) {
  auto shape = std::make_shared<RunRecordShape>();
  const edit::MemberWatch fonts{&note_entry_fonts, &shape->fonts};
  auto converted = edit::json_to_crdt_value(json::Value(json::Object(record)), fonts);
  if (!converted.ok()) shape->failure = std::move(converted.error().message);
  return shape;
}

void add_font_name(std::string_view name, FontNames& fonts) {
  const std::string_view trimmed = trim_unicode_white_space(name);
  if (!trimmed.empty() && !fonts.contains(trimmed)) fonts.emplace(trimmed);
}

Result<StoryInsertions, std::string> build_story_insertions(SeededStory story) {
  StoryInsertions out;
  out.story_id = std::move(story.story_id);
  OpSink sink;
  InsertionBuilder<OpSink> builder(out.fonts, sink);
  QMD_TRY(add_segments(builder, sink, story.segments));
  QMD_TRY(builder.flush());
  out.ops = std::move(sink.ops);
  out.ops.reserve(out.ops.size() + story.range_groups.size());
  for (edit::story_op::AddComment& op : comment_ops(story.range_groups)) out.ops.emplace_back(std::move(op));
  return out;
}

// The builder refers to the sink and the names, so the three keep one place. The header names
// the struct only so the builder can hold it; its members are this unit's own, which g++ would
// otherwise warn of.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsubobject-linkage"
#endif
struct FreshStoryBuilder::Parts {
  explicit Parts(RunRecords kept) : records(kept) {}
  RunRecords records;
  FontNames fonts;
  PieceSink sink;
  InsertionBuilder<PieceSink> builder{fonts, sink, records};
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

FreshStoryBuilder::FreshStoryBuilder(RunRecords records) : parts_(std::make_unique<Parts>(records)) {}
FreshStoryBuilder::FreshStoryBuilder(FreshStoryBuilder&&) noexcept = default;
FreshStoryBuilder& FreshStoryBuilder::operator=(FreshStoryBuilder&&) noexcept = default;
FreshStoryBuilder::~FreshStoryBuilder() = default;

Status<std::string> FreshStoryBuilder::add(std::vector<SeededSegment>& segments) {
  Status<std::string> added = add_segments(parts_->builder, parts_->sink, segments);
  segments.clear();
  return added;
}

Status<std::string> FreshStoryBuilder::add_text(std::string_view text, const std::shared_ptr<const AttributeShape>& shape,
                                                uint32_t units, bool measured) {
  // Room as add_segments makes it for a list of one.
  parts_->sink.reserve(1);
  return parts_->builder.add_text(text, shape, units, measured);
}

Status<std::string> FreshStoryBuilder::add_pilcrow(ReadyPilcrow& pilcrow) {
  parts_->sink.reserve(1);
  return parts_->builder.add_pilcrow(pilcrow);
}

size_t FreshStoryBuilder::pieces() const { return parts_->sink.story.pieces.size(); }

void FreshStoryBuilder::reserve_pieces(size_t n) {
  // A story that grows denser batch by batch outruns each projection: the room then grows by
  // half at least, or every batch would move every piece before it to a room only a little larger.
  auto& pieces = parts_->sink.story.pieces;
  if (n > pieces.capacity()) pieces.reserve(std::max(n, pieces.capacity() + pieces.capacity() / 2));
}

Result<FreshStoryContent, std::string> FreshStoryBuilder::finish(std::string story_id, std::vector<RangeGroup> groups) {
  QMD_TRY(parts_->builder.flush());
  FreshStoryContent out;
  out.fonts = std::move(parts_->fonts);
  out.story = std::move(parts_->sink.story);
  out.story.story_id = std::move(story_id);
  out.story.comments = comment_ops(groups);
  return out;
}

void FreshStoryBuilder::renew() {
  // Made again in the room the last one had: the parts are large, and a story's cells are many.
  // The texts' block goes on to the next story, which fills it on.
  PieceSink::TextRoom texts = parts_->sink.take_text_room();
  const RunRecords records = parts_->records;
  std::destroy_at(parts_.get());
  std::construct_at(parts_.get(), records);
  parts_->sink.give_text_room(std::move(texts));
}

Result<FreshStoryContent, std::string> build_fresh_story(SeededStory story) {
  FreshStoryBuilder builder;
  QMD_TRY(builder.add(story.segments));
  return builder.finish(std::move(story.story_id), std::move(story.range_groups));
}

void collect_sized_entry_fonts(std::string_view key, const json::Value& value, FontNames& fonts) {
  if (key != "fontFamily" && key != "markerFontFamily" && key != "listMarkerFontFamily") return;
  if (value.is_string()) {
    add_font_name(value.as_string(), fonts);
    return;
  }
  // Most records name one family in several slots: a name the slot before gave is in already.
  const std::string* previous = nullptr;
  for (std::string_view slot : {"ascii", "hAnsi", "eastAsia", "cs"}) {
    const std::string* name = string_of(member(value, slot));
    if (name == nullptr) continue;
    if (previous == nullptr || *previous != *name) add_font_name(*name, fonts);
    previous = name;
  }
}

namespace {

// Attribute values and payloads are shallow: a record or a list of records. Up to this depth a
// container is walked by recursion, which takes no list of its own; below it an explicit stack,
// since values nest as deep as the model does.
constexpr int kRecursiveDepth = 12;

void collect_fonts_with_stack(const json::Value& value, FontNames& fonts) {
  std::vector<const json::Value*> pending{&value};
  while (!pending.empty()) {
    const json::Value* v = pending.back();
    pending.pop_back();
    if (v->is_array()) {
      for (const json::Value& e : v->as_array()) pending.push_back(&e);
    } else if (v->is_object()) {
      for (const json::ObjectMember& m : v->as_object()) {
        collect_entry_fonts(m.key, m.value, fonts);
        pending.push_back(&m.value);
      }
    }
  }
}

void collect_container_fonts(const json::Value& value, FontNames& fonts, int depth) {
  if (depth == kRecursiveDepth) {
    collect_fonts_with_stack(value, fonts);
    return;
  }
  if (value.is_array()) {
    for (const json::Value& e : value.as_array())
      if (e.is_array() || e.is_object()) collect_container_fonts(e, fonts, depth + 1);
    return;
  }
  for (const json::ObjectMember& m : value.as_object()) {
    collect_entry_fonts(m.key, m.value, fonts);
    if (m.value.is_array() || m.value.is_object()) collect_container_fonts(m.value, fonts, depth + 1);
  }
}

}  // namespace

void collect_value_fonts(const json::Value& value, FontNames& fonts) {
  // Most values are scalars, met once per attribute of every segment.
  if (!value.is_array() && !value.is_object()) return;
  collect_container_fonts(value, fonts, 0);
}

}  // namespace qmd::seeding
