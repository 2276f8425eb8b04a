// Random edits of one text, read from bytes, done both on the document and on the
// naive model; the two must agree on lengths, chunks, the surrogate test and where
// every relative position made along the way lies, read back from its bytes.
// Shared by the unit test (seeded bytes) and the fuzz target (libFuzzer's bytes).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "crdt/doc.hpp"
#include "crdt/text_model.hpp"
#include "support/crdt_state.hpp"

namespace qmd::crdt::model {

class ByteSource {
 public:
  explicit ByteSource(std::span<const uint8_t> data) : data_(data) {}
  bool empty() const { return at_ >= data_.size(); }
  // A number below `n` (n > 0); 0 once the bytes are used up.
  uint32_t below(uint32_t n) {
    if (empty()) return 0;
    return data_[at_++] % n;
  }

 private:
  std::span<const uint8_t> data_;
  size_t at_ = 0;
};

inline Value palette_value(uint32_t i) {
  switch (i % 8) {
    case 0: return Value();  // null: erases in a format, is not stored in an insertion
    case 1: return true;
    case 2: return 1.0;
    case 3: return int64_t{1};
    case 4: return "red";
    case 5: return -0.0;
    case 6: return 0.0;
    default: return std::numeric_limits<double>::quiet_NaN();
  }
}

inline ValueMap random_attributes(ByteSource& in) {
  static constexpr const char* kKeys[] = {"b", "i", "color"};
  ValueMap m;
  for (uint32_t n = in.below(3); n > 0; --n) m.put(kKeys[in.below(3)], palette_value(in.below(8)));
  return m;
}

inline std::string random_text(ByteSource& in) {
  // Surrogate pairs, so that edits split them; one-, two- and three-byte UTF-8; a surrogate's own
  // three-byte form and a stray byte, which are malformed and read as U+FFFD each byte.
  static constexpr const char* kPieces[] = {"a",   "b", "\xC3\xA9", "\xF0\x9F\x98\x80", "xyz", "\xE2\x82\xAC",
                                            "\xED\xA0\x80", "\xFF"};
  std::string s;
  for (uint32_t n = in.below(4); n > 0; --n) s += kPieces[in.below(8)];
  return s;
}

inline DeltaOp random_step(ByteSource& in, uint32_t len) {
  const uint32_t span = len + 2;  // now and then a step past the end
  switch (in.below(5)) {
    case 0: return DeltaOp::retain(in.below(span));
    case 1: return DeltaOp::retain(in.below(span), random_attributes(in));
    case 2: return DeltaOp::insert(random_text(in), random_attributes(in));
    case 3: return DeltaOp::insert_map(random_attributes(in));
    default: return DeltaOp::remove(in.below(span));
  }
}

// What differs between the two chunk lists, or nothing.
inline std::string compare_chunks(const std::vector<Chunk>& ours, const std::vector<ModelChunk>& theirs) {
  for (size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i) {
    const Chunk& a = ours[i];
    const ModelChunk& b = theirs[i];
    if (a.offset != b.offset || a.length != b.length || a.text != b.text || a.embed.has_value() != b.embed ||
        !identical(*a.attributes, b.attributes)) {
      return "chunk " + std::to_string(i) + " differs: " + std::to_string(a.offset) + "+" + std::to_string(a.length) +
             " \"" + a.text + "\" against " + std::to_string(b.offset) + "+" + std::to_string(b.length) + " \"" +
             b.text + "\" in the model";
    }
  }
  if (ours.size() != theirs.size()) {
    return std::to_string(ours.size()) + " chunks against " + std::to_string(theirs.size()) + " in the model";
  }
  return {};
}

// Runs the edits that `data` describes; returns what went wrong, or nothing.
inline std::string run_text_differential(std::span<const uint8_t> data) {
  ByteSource in(data);
  Doc doc("differential", 0xFFE0000000000001ull);
  Map root = doc.root_map("stories");
  Text text;
  {
    auto txn = doc.write("setup");
    text = *root.insert_text(*txn, "body");
  }
  TextModel model;
  std::vector<std::pair<std::vector<uint8_t>, ModelPosition>> positions;

  auto txn = doc.write("edits");
  if (!txn.ok()) return "no write transaction";
  for (int step = 0; step < 400 && !in.empty(); ++step) {
    const uint32_t len = model.len();
    std::vector<DeltaOp> delta;
    Result<std::vector<Map>, CrdtError> done = std::vector<Map>{};
    switch (in.below(8)) {
      case 0: {
        const uint32_t at = in.below(len + 2);
        delta = {DeltaOp::retain(at), DeltaOp::insert(random_text(in), random_attributes(in))};
        auto r = text.insert(*txn, at, delta[1].text, delta[1].attributes);
        if (!r.ok()) done = r.take_error();
        break;
      }
      case 1: {
        const uint32_t at = in.below(len + 2);
        delta = {DeltaOp::retain(at), DeltaOp::insert_map(random_attributes(in))};
        auto r = text.insert_embed(*txn, at, delta[1].attributes);
        if (!r.ok()) done = r.take_error();
        break;
      }
      case 2: {
        const uint32_t at = in.below(len + 1);
        const uint32_t n = in.below(len - at + 2);
        delta = {DeltaOp::retain(at), DeltaOp::remove(n)};
        auto r = text.remove(*txn, at, n);
        if (!r.ok()) done = r.take_error();
        break;
      }
      case 3: {
        const uint32_t at = in.below(len + 1);
        const uint32_t n = in.below(len - at + 2);
        delta = {DeltaOp::retain(at), DeltaOp::retain(n, random_attributes(in))};
        auto r = text.format(*txn, at, n, delta[1].attributes);
        if (!r.ok()) done = r.take_error();
        break;
      }
      case 4: {
        for (uint32_t n = 1 + in.below(6); n > 0; --n) delta.push_back(random_step(in, len));
        done = text.apply_delta(*txn, delta);
        break;
      }
      case 5: {
        const uint32_t at = in.below(len + 1);
        for (Assoc assoc : {Assoc::after, Assoc::before}) {
          auto p = text.relative_position(*txn, at, assoc);
          if (!p) return "no relative position at " + std::to_string(at);
          positions.emplace_back(p->encode(), model.position(at, assoc));
        }
        continue;
      }
      case 6: {
        txn->commit();
        txn = doc.write("edits");
        if (!txn.ok()) return "no write transaction after a commit";
        continue;
      }
      default: {
        const uint32_t at = in.below(len + 1);
        if (text.splits_surrogate_pair(*txn, at) != model.splits_surrogate_pair(at)) {
          return "surrogate test differs at " + std::to_string(at);
        }
        continue;
      }
    }
    const bool model_ok = model.apply(delta);
    if (done.ok() != model_ok) return "step " + std::to_string(step) + ": the model and the text disagree on failing";
    if (!done.ok() && done.error().code != CrdtError::Code::index_out_of_range) return done.error().message;
    if (text.len(*txn) != model.len()) return "length differs after step " + std::to_string(step);
    if (step % 8 == 0) {
      if (auto diff = compare_chunks(text.chunks(*txn), model.chunks()); !diff.empty()) return diff;
    }
  }
  if (auto diff = compare_chunks(text.chunks(*txn), model.chunks()); !diff.empty()) return diff;
  // Visited one at a time, the chunks are the same, and within the bound a reader sizes its list by.
  std::vector<Chunk> visited;
  text.visit_chunks(*txn, [&](Chunk& c) { visited.push_back(std::move(c)); });
  if (auto diff = compare_chunks(visited, model.chunks()); !diff.empty()) return "visited: " + diff;
  if (text.chunk_bound(*txn) < visited.size()) return "the chunk bound is below the chunks";
  // The embeds visited alone are the embed chunks of the model, at the same offsets.
  std::vector<Chunk> embeds;
  text.visit_embeds(*txn, [&](Chunk& c) { embeds.push_back(std::move(c)); });
  std::vector<ModelChunk> model_embeds = model.chunks();
  std::erase_if(model_embeds, [](const ModelChunk& c) { return !c.embed; });
  if (auto diff = compare_chunks(embeds, model_embeds); !diff.empty()) return "embeds visited: " + diff;
  for (const auto& [bytes, expected] : positions) {
    auto decoded = RelativePosition::decode(bytes);
    if (!decoded.ok()) return decoded.error().message;
    auto at = txn->resolve(*decoded);
    if (!at || !(at->text == text)) return "a relative position does not resolve";
    if (at->index != model.resolve(expected)) {
      return "a relative position resolves to " + std::to_string(at->index) + ", the model says " +
             std::to_string(model.resolve(expected));
    }
  }
  return {};
}

// A random bulk insertion, read from `data`, into a text that random edits left with
// tombstones, against the road it stands for: one delta of the pieces, then every embed's
// entries put one by one. Both must agree on failing and leave the same document.
inline std::string run_bulk_differential(std::span<const uint8_t> data) {
  static constexpr const char* kEntryKeys[] = {"_kind", "id", "a", "b"};
  ByteSource in(data);
  std::vector<DeltaOp> edits;
  for (uint32_t n = in.below(4); n > 0; --n) edits.push_back(DeltaOp::insert(random_text(in), random_attributes(in)));
  const uint32_t removed_at = in.below(4), removed = in.below(3), at_pick = in.below(12);
  std::vector<BulkInsert> pieces;
  std::deque<std::string> texts;  // the runs' bytes, held for as long as the pieces
  for (uint32_t n = in.below(8); n > 0; --n) {
    if (in.below(3) == 0) {
      std::vector<std::pair<std::string, Value>> entries;
      for (uint32_t k = in.below(4); k > 0; --k) entries.emplace_back(kEntryKeys[in.below(4)], palette_value(in.below(8)));
      pieces.push_back(BulkInsert::map(random_attributes(in), std::move(entries)));
    } else {
      const std::string& run_text = texts.emplace_back(random_text(in));
      pieces.push_back(BulkInsert::run(run_text, random_attributes(in)));
    }
  }
  Doc bulk("differential", 0xFFE0000000000001ull), stepwise("differential", 0xFFE0000000000001ull);
  uint32_t at = 0;
  auto prepared = [&](Doc& doc) {
    auto txn = std::move(doc.write("setup")).value();
    Text text = *doc.root_map("stories").insert_text(txn, "body");
    (void)text.apply_delta(txn, edits);
    const uint32_t from = std::min(removed_at, text.len(txn));
    (void)text.remove(txn, from, std::min(removed, text.len(txn) - from));
    at = std::min(text.len(txn) + 1, at_pick);  // now and then past the end
    return text;
  };
  Text bulk_text = prepared(bulk), stepwise_text = prepared(stepwise);
  bool bulk_ok = false, stepwise_ok = false;
  {
    auto txn = std::move(bulk.write("w")).value();
    std::vector<BulkInsert> taken = pieces;
    bulk_ok = bulk_text.insert_bulk(txn, at, taken).ok();
  }
  {
    auto txn = std::move(stepwise.write("w")).value();
    std::vector<DeltaOp> delta{DeltaOp::retain(at)};
    for (const BulkInsert& p : pieces)
      delta.push_back(p.embed ? DeltaOp::insert_map(p.attributes) : DeltaOp::insert(std::string(p.text_in_use()), p.attributes));
    auto maps = stepwise_text.apply_delta(txn, delta);
    stepwise_ok = maps.ok();
    size_t next = 0;
    for (const BulkInsert& p : pieces) {
      if (!p.embed || !maps.ok()) continue;
      for (const auto& [key, value] : p.entries)
        if (!maps.value()[next].insert(txn, key, value).ok()) return "an entry was refused";
      ++next;
    }
  }
  if (bulk_ok != stepwise_ok) return "the bulk insertion and its delta disagree on failing";
  const std::string_view roots[] = {"stories"};
  if (testing::crdt_state(bulk, roots) != testing::crdt_state(stepwise, roots)) return "the bulk insertion left another document";
  if (testing::next_item_clock(bulk) != testing::next_item_clock(stepwise)) return "the bulk insertion took other clocks";
  return {};
}

}  // namespace qmd::crdt::model
