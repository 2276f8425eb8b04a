// The naive text: one element per unit, each with its own attribute map, removed
// units kept in place. It is what the piece list must behave like, written the
// obvious way, and the peer of the text benchmark.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "crdt/types.hpp"
#include "base/utf16.hpp"
#include "crdt/value.hpp"

namespace qmd::crdt::model {

struct Unit {
  char16_t ch = 0;
  bool embed = false;
  bool deleted = false;
  // Handed out in rising order from 1 and not reused, so a position can find its unit again after
  // insertions have moved the indices.
  uint64_t uid = 0;
  ValueMap attrs;
};

struct ModelChunk {
  uint32_t offset = 0;
  uint32_t length = 0;
  std::string text;
  bool embed = false;
  ValueMap attributes;
};

// `uid` matters only for Kind::unit; start and end carry 0.
struct ModelPosition {
  enum class Kind : uint8_t { unit, start, end } kind = Kind::unit;
  uint64_t uid = 0;
  Assoc assoc = Assoc::after;
};

// Indices and lengths count live units only. units_ also holds the removed ones, and live_ must
// stay equal to the number of units not marked deleted.
class TextModel {
 public:
  uint32_t len() const { return live_; }

  // Applies the delta with a cursor from 0; false, and nothing changed, when it reaches
  // beyond the text.
  bool apply(std::span<const DeltaOp> delta) {
    // Summed in 64 bits so that several 32-bit lengths cannot wrap. Insertions add nothing, since
    // the cursor steps over what it inserts. Checking before any change keeps a failing delta
    // without effect and guarantees that the loops below find enough live units.
    uint64_t consumed = 0;
    for (const DeltaOp& op : delta) {
      if (op.kind == DeltaOp::Kind::retain || op.kind == DeltaOp::Kind::remove) consumed += op.length;
    }
    if (consumed > live_) return false;
    size_t cur = 0;
    for (const DeltaOp& op : delta) {
      switch (op.kind) {
        case DeltaOp::Kind::retain:
        case DeltaOp::Kind::remove:
          // A removed unit moves the cursor but uses up no length, and the cursor stops right
          // behind the last live unit it consumed. With b and c removed from "abcd", retaining 1
          // stops at b, so an insertion there lands before both tombstones.
          for (uint32_t n = op.length; n > 0; ++cur) {
            Unit& u = units_[cur];
            if (u.deleted) continue;
            if (op.kind == DeltaOp::Kind::remove) {
              u.deleted = true;
              --live_;
            } else {
              patch(u.attrs, op.attributes);
            }
            --n;
          }
          break;
        case DeltaOp::Kind::insert_text: {
          std::vector<char16_t> chars;
          append_utf16(chars, op.text);
          std::vector<Unit> made(chars.size());
          for (size_t i = 0; i < chars.size(); ++i) made[i] = Unit{chars[i], false, false, next_uid_++, without_nulls(op.attributes)};
          units_.insert(units_.begin() + static_cast<std::ptrdiff_t>(cur), made.begin(), made.end());
          cur += made.size();
          live_ += static_cast<uint32_t>(made.size());
          break;
        }
        case DeltaOp::Kind::insert_map:
          units_.insert(units_.begin() + static_cast<std::ptrdiff_t>(cur),
                        Unit{0, true, false, next_uid_++, without_nulls(op.attributes)});
          ++cur;
          ++live_;
          break;
      }
    }
    return true;
  }

  std::vector<ModelChunk> chunks() const {
    std::vector<ModelChunk> out;
    std::vector<char16_t> chars;
    auto flush = [&] {
      // Converts a whole run at once, so that both halves of a surrogate pair are seen together.
      // It writes to the last chunk, so it has to run before the next one is pushed.
      if (!out.empty() && !out.back().embed) append_utf8(out.back().text, chars.data(), chars.size());
      chars.clear();
    };
    uint32_t pos = 0;
    for (const Unit& u : units_) {
      if (u.deleted) continue;
      // Removed units were skipped above and do not break a run; an embed always makes a chunk of
      // its own.
      if (!u.embed && !out.empty() && !out.back().embed && identical(out.back().attributes, u.attrs)) {
        ++out.back().length;
      } else {
        flush();
        out.push_back(ModelChunk{pos, 1, {}, u.embed, u.attrs});
      }
      if (!u.embed) chars.push_back(u.ch);
      ++pos;
    }
    flush();
    return out;
  }

  ModelPosition position(uint32_t index, Assoc assoc) const {
    // Expects index <= live_. In "abcd", 4 with `after` is the end, while 2 with `before` takes
    // the uid of b.
    if (assoc == Assoc::after && index == live_) return {ModelPosition::Kind::end, 0, assoc};
    if (assoc == Assoc::before && index == 0) return {ModelPosition::Kind::start, 0, assoc};
    return {ModelPosition::Kind::unit, live_unit(assoc == Assoc::after ? index : index - 1).uid, assoc};
  }

  uint32_t resolve(const ModelPosition& p) const {
    if (p.kind == ModelPosition::Kind::start) return 0;
    if (p.kind == ModelPosition::Kind::end) return live_;
    uint32_t before = 0;
    for (const Unit& u : units_) {
      // A removed unit has no width: with c gone from "abcd", `before` and `after` on c both give
      // 2.
      if (u.uid == p.uid) return before + (!u.deleted && p.assoc == Assoc::before ? 1 : 0);
      if (!u.deleted) ++before;
    }
    return UINT32_MAX;
  }

  bool splits_surrogate_pair(uint32_t index) const {
    if (index == 0 || index >= live_) return false;
    const Unit& a = live_unit(index - 1);
    const Unit& b = live_unit(index);
    return !a.embed && !b.embed && is_high_surrogate(a.ch) && is_low_surrogate(b.ch);
  }

 private:
  static ValueMap without_nulls(const ValueMap& m) {
    ValueMap out;
    for (const auto& [k, v] : m) {
      if (!v.is_null()) out.put(k, v);
    }
    return out;
  }

  static void patch(ValueMap& attrs, const ValueMap& formatting) {
    for (const auto& [k, v] : formatting) {
      // A null erases here and is dropped on insertion, so attrs never holds one.
      if (v.is_null()) {
        attrs.erase(k);
      } else {
        attrs.put(k, v);
      }
    }
  }

  const Unit& live_unit(uint32_t index) const {
    for (const Unit& u : units_) {
      // The && keeps index from counting down on removed units. Callers pass an index below live_.
      if (!u.deleted && index-- == 0) return u;
    }
    return units_.back();
  }

  std::vector<Unit> units_;
  uint64_t next_uid_ = 1;
  uint32_t live_ = 0;
};

}  // namespace qmd::crdt::model
