// Relative positions as bytes, and where they lie now.
#include "crdt/doc_state.hpp"

namespace qmd::crdt {

namespace {

// These numbers are the first byte of an encoded position, so changing them would make positions
// already saved read wrongly.
enum ScopeByte : uint8_t { kUnitScope = 0, kTextScope = 1 };

// Writes seven bits at a time, lowest first, with the top bit set while more follow: 300 gives AC
// 02.
void put_varuint(std::vector<uint8_t>& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<uint8_t>(v));
}

// Walks over borrowed bytes, which must outlive it; reading past the end is an error, not
// undefined behaviour.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  Result<uint8_t, CrdtError> byte() {
    if (at_ == bytes_.size()) return make_err(errors::bad_relative_position("unexpected end of bytes"));
    return bytes_[at_++];
  }

  // Unsigned LEB128 in its shortest form, at most 64 bits.
  Result<uint64_t, CrdtError> varuint() {
    uint64_t v = 0;
    for (unsigned shift = 0;; shift += 7) {
      QMD_TRY_ASSIGN(const uint8_t b, byte());
      // The tenth byte has room for one bit only. Refusing anything above 1 also refuses a
      // continuation bit, so the loop ends here at the latest.
      if (shift == 63 && b > 1) return make_err(errors::bad_relative_position("integer does not fit in 64 bits"));
      v |= uint64_t{b & 0x7Fu} << shift;
      if ((b & 0x80) == 0) {
        // 80 00 would be a second spelling of zero; a single 00 passes, because shift is still 0.
        if (b == 0 && shift > 0) return make_err(errors::bad_relative_position("integer is not in its shortest form"));
        return v;
      }
    }
  }

  size_t left() const { return bytes_.size() - at_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

}  // namespace

// Writes scope, client, clock and association in the order decode reads them.
std::vector<uint8_t> RelativePosition::encode() const {
  std::vector<uint8_t> out;
  out.push_back(scope == Scope::unit ? kUnitScope : kTextScope);
  put_varuint(out, id.client);
  put_varuint(out, id.clock);
  out.push_back(assoc == Assoc::after ? 0 : 1);
  return out;
}

// Accepts exactly what encode can write: unknown scope or association bytes, overlong integers and
// trailing bytes are errors, so a position has one encoding.
Result<RelativePosition, CrdtError> RelativePosition::decode(std::span<const uint8_t> bytes) {
  Reader r(bytes);
  RelativePosition p;
  QMD_TRY_ASSIGN(const uint8_t scope, r.byte());
  if (scope != kUnitScope && scope != kTextScope) {
    return make_err(errors::bad_relative_position("unknown scope " + std::to_string(scope)));
  }
  p.scope = scope == kUnitScope ? Scope::unit : Scope::text;
  QMD_TRY_ASSIGN(p.id.client, r.varuint());
  QMD_TRY_ASSIGN(p.id.clock, r.varuint());
  QMD_TRY_ASSIGN(const uint8_t assoc, r.byte());
  if (assoc > 1) return make_err(errors::bad_relative_position("unknown association " + std::to_string(assoc)));
  p.assoc = assoc == 0 ? Assoc::after : Assoc::before;
  if (r.left() != 0) {
    return make_err(errors::bad_relative_position("bytes after the end: " + std::to_string(r.left())));
  }
  return p;
}

// Finds the index a position has now, or nothing when it comes from another client or its text is
// deleted or not found.
std::optional<AbsolutePosition> Txn::resolve(const RelativePosition& position) const {
  detail::DocState* d = detail::state_of(*this);
  if (d == nullptr || position.id.client != d->client) return std::nullopt;
  if (position.scope == RelativePosition::Scope::text) {
    const auto nested = d->nested_of_clock(position.id.clock);
    if (!nested) return std::nullopt;
    const detail::TypeNode& node = d->types[*nested];
    if (node.deleted || node.kind != detail::TypeKind::text) return std::nullopt;
    // A position tied to the whole text means its end or its start, wherever those are now.
    return AbsolutePosition{Text({d->serial, *nested}), position.assoc == Assoc::after ? node.text->live_len : 0};
  }
  const auto text = d->text_of_clock(position.id.clock);
  if (!text || d->types[*text].deleted) return std::nullopt;
  detail::TextStore& s = *d->types[*text].text;
  const auto u = s.find_clock(position.id.clock);
  if (!u) return std::nullopt;
  const detail::Piece& p = s.pieces[u->piece];
  // A tombstone holds the place where its unit was, whichever side the position follows.
  uint32_t index = s.position_of(u->piece);
  // If position_of gives 10 and the unit is at offset 2, the index is 12 for `after` and 13 for
  // `before`; in a tombstone it is 10 for both.
  if (!p.deleted) index += u->offset + (position.assoc == Assoc::before ? 1 : 0);
  return AbsolutePosition{Text({d->serial, *text}), index};
}

}  // namespace qmd::crdt
