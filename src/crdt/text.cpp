// Every write to a text is a delta applied with one cursor over the piece list:
// the pieces the delta passes are rebuilt into a new run and spliced in once, so
// a delta of any length costs one pass over the part of the text it touches.
#include <algorithm>
#include <cassert>
#include <cstring>
#include <optional>

#include "crdt/doc_state.hpp"
#include "base/recent_ring.hpp"
#include "base/utf16.hpp"

namespace qmd::crdt {

using detail::DocState;
using detail::Piece;
using detail::TextStore;
using detail::TypeKind;
using detail::TypeNode;
using detail::UnitRef;

namespace {

using Kind = DeltaOp::Kind;

// A delta step that borrows its text and attributes, so single edits copy nothing.
struct Step {
  Kind kind;
  uint32_t length = 0;
  std::string_view text;
  const ValueMap* attributes = nullptr;
  // Of an insertion, its text's units when its writer found it well-formed (BulkInsert::units),
  // else 0.
  uint32_t units = 0;

  bool plain_retain() const { return kind == Kind::retain && (attributes == nullptr || attributes->empty()); }
};

// Neighbours that continue each other (clocks and characters) become one piece again.
bool joinable(const Piece& a, const Piece& b) {
  return !a.embed && !b.embed && a.deleted == b.deleted && a.attrs == b.attrs && a.clock + a.len == b.clock &&
         a.content + a.bytes == b.content;
}

// The bytes of the stored sequence that `lead` starts. The store holds well-formed UTF-8 and the
// three-byte forms of lone surrogates, nothing else, so its lead bytes are trusted.
uint32_t sequence_bytes(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

const unsigned char* stored(const TextStore& s, uint32_t at) {
  return reinterpret_cast<const unsigned char*>(s.bytes.data()) + at;
}

char32_t four_byte_character(const unsigned char* b) {
  return (char32_t(b[0] & 0x07) << 18) | (char32_t(b[1] & 0x3F) << 12) | (char32_t(b[2] & 0x3F) << 6) |
         char32_t(b[3] & 0x3F);
}
char16_t high_half(char32_t cp) { return static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)); }
char16_t low_half(char32_t cp) { return static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)); }

// Whether the bytes from `at` on are the three-byte form of a surrogate: ED then A0 to BF (ED
// then 80 to 9F is a character below U+D800).
bool is_stored_half(std::string_view text, size_t at) {
  return at + 2 < text.size() && static_cast<unsigned char>(text[at]) == 0xED &&
         static_cast<unsigned char>(text[at + 1]) >= 0xA0;
}
char16_t stored_half(std::string_view text, size_t at) {
  return static_cast<char16_t>(0xD000 | ((static_cast<unsigned char>(text[at + 1]) & 0x3F) << 6) |
                               (static_cast<unsigned char>(text[at + 2]) & 0x3F));
}

// Appends the three-byte form of the surrogate `u`; returns where it starts.
uint32_t store_half(std::string& bytes, char16_t u) {
  const auto at = static_cast<uint32_t>(bytes.size());
  const char form[] = {static_cast<char>(0xE0 | (u >> 12)), static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
                       static_cast<char>(0x80 | (u & 0x3F))};
  bytes.append(form, 3);
  return at;
}

// Appends `utf8` in its stored form and returns its units: a well-formed text is its own form;
// any other is what decoding it gives, a byte that begins no well-formed sequence a U+FFFD (and
// `decoded` is set).
uint64_t store_text(std::string& bytes, std::string_view utf8, bool& decoded) {
  const Utf16Measure measure = measure_utf16(utf8);
  if (measure.well_formed) {
    bytes.append(utf8);
    return measure.units;
  }
  decoded = true;
  std::vector<char16_t> units;
  append_utf16(units, utf8);
  append_utf8(bytes, units.data(), units.size());
  return units.size();
}

// The bytes store_text appends for `utf8`.
uint64_t stored_size(std::string_view utf8) {
  if (measure_utf16(utf8).well_formed) return utf8.size();
  std::vector<char16_t> units;
  append_utf16(units, utf8);
  uint64_t bytes = 0;
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (is_high_surrogate(u)) ++i;  // decoding makes no lone surrogate: a pair, four bytes
    bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : is_high_surrogate(u) ? 4 : 3;
  }
  return bytes;
}

// A chunk's text as read: the halves of a pair that meet again give their character, and a lone
// half U+FFFD, as the UTF-16 form of the same units reads.
void mend_halves(std::string& text) {
  size_t r = 0;
  for (;; ++r) {
    const void* found = std::memchr(text.data() + r, 0xED, text.size() - r);
    if (found == nullptr) return;
    r = static_cast<size_t>(static_cast<const char*>(found) - text.data());
    if (is_stored_half(text, r)) break;
  }
  size_t w = r;
  while (r < text.size()) {
    if (!is_stored_half(text, r)) {
      text[w++] = text[r++];
      continue;
    }
    const char16_t u = stored_half(text, r);
    if (is_high_surrogate(u) && is_stored_half(text, r + 3) && is_low_surrogate(stored_half(text, r + 3))) {
      const char32_t cp = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(stored_half(text, r + 3)) - 0xDC00);
      text[w++] = static_cast<char>(0xF0 | (cp >> 18));
      text[w++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      text[w++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      text[w++] = static_cast<char>(0x80 | (cp & 0x3F));
      r += 6;
    } else {
      text[w++] = static_cast<char>(0xEF);
      text[w++] = static_cast<char>(0xBF);
      text[w++] = static_cast<char>(0xBD);
      r += 3;
    }
  }
  text.resize(w);
}

// A place in a piece: `units` from its start, at byte `bytes` of its characters. When `inside`,
// the place falls between the two halves of the four-byte character at `bytes`.
struct InPiece {
  uint32_t units = 0;
  uint32_t bytes = 0;
  bool inside = false;
};

InPiece piece_end(const Piece& p) { return {p.len, p.bytes, false}; }

// `at` moved on by `n` units of the piece.
void move_on(const TextStore& s, const Piece& p, InPiece& at, uint32_t n) {
  at.units += n;
  if (p.embed) return;
  if (p.bytes == p.len) {  // all ASCII
    at.bytes += n;
    return;
  }
  const unsigned char* b = stored(s, p.content);
  if (at.inside && n > 0) {
    at.inside = false;
    at.bytes += 4;
    --n;
  }
  while (n > 0) {
    const uint32_t k = sequence_bytes(b[at.bytes]);
    if (k == 4) {
      if (n == 1) {
        at.inside = true;
        return;
      }
      n -= 2;
    } else {
      n -= 1;
    }
    at.bytes += k;
  }
}

// The unit at `offset` of a text piece, or 0 when it is no surrogate.
char16_t unit_at(const TextStore& s, const Piece& p, uint32_t offset) {
  InPiece at;
  move_on(s, p, at, offset);
  const unsigned char* b = stored(s, p.content + at.bytes);
  if (sequence_bytes(b[0]) == 4) return at.inside ? low_half(four_byte_character(b)) : high_half(four_byte_character(b));
  const std::string_view text(s.bytes);
  return is_stored_half(text, p.content + at.bytes) ? stored_half(text, p.content + at.bytes) : char16_t{0};
}

class Splicer {
 public:
  // `inserts_only`: the steps insert and nothing else, so the cursor never moves over a unit.
  Splicer(DocState& d, uint32_t text, TextStore& s, UnitRef at, size_t steps, bool inserts_only)
      : d_(d), text_(text), s_(s), from_(at.piece), at_(at.piece) {
    // An insertion adds one piece at most (none when it joins the one before), and the four
    // around the cursor are the most the splice keeps of the pieces it starts and ends in; of
    // insertions between two pieces, it keeps those two: exact room for a bulk insertion, which
    // then becomes the piece list itself (a table cell's story is a few pieces, and most of the
    // four were spare). A retain or a removal over many pieces grows the list.
    const size_t kept = inserts_only && at.offset == 0 ? (at.piece > 0 ? 1 : 0) + (at.piece < s.pieces.size() ? 1 : 0) : 4;
    out_.reserve(steps + kept);
    // Start one piece early so that the first new piece may join its left neighbour.
    if (from_ > 0) push(s_.pieces[--from_]);
    if (at.offset > 0) {
      move_on(s_, s_.pieces[at_], pos_, at.offset);
      push_part(s_.pieces[at_], {}, pos_, [](Piece&) {});
    }
  }

  void retain(uint32_t n, uint32_t patch) {
    if (patch == 0) return take(n, [](Piece&) {});
    take(n, [&](Piece& part) {
      const uint32_t attrs = d_.attributes.patched(part.attrs, patch);
      formatted_ = formatted_ || attrs != part.attrs;
      part.set_attrs(attrs);
    });
  }

  void remove(uint32_t n) {
    take(n, [&](Piece& part) {
      part.deleted = true;
      part.attrs = 0;  // a tombstone's attributes are never read; dropping them lets tombstones join
      if (part.embed) d_.delete_type(part.content);
    });
    s_.live_len -= n;
    d_.deleted_in_txn += n;
    changed_ = changed_ || n > 0;
  }

  // `measured`: the text's units when its writer found it well-formed, else 0.
  void insert_text(std::string_view utf8, uint32_t attrs, uint32_t measured) {
    const auto offset = static_cast<uint32_t>(s_.bytes.size());
    uint32_t n = measured;
    if (n != 0) {
      assert(measure_utf16(utf8).well_formed && measure_utf16(utf8).units == n);
      s_.bytes.append(utf8);
    } else {
      n = static_cast<uint32_t>(store_text(s_.bytes, utf8, s_.holds_halves));
    }
    if (n == 0) return;
    const uint64_t clock = d_.take_clocks(n);
    note_units(clock, n);
    Piece p;
    p.clock = clock;
    p.len = n;
    p.content = offset;
    p.bytes = static_cast<uint32_t>(s_.bytes.size() - offset);
    p.set_attrs(attrs);
    push(p);
    s_.live_len += n;
    changed_ = true;
  }

  uint32_t insert_map(uint32_t attrs) {
    const uint64_t clock = d_.take_clocks(1);
    note_units(clock, 1);
    const uint32_t type = d_.new_nested(TypeKind::map, text_, clock, {});
    Piece p;
    p.clock = clock;
    p.len = 1;
    p.content = type;
    p.set_attrs(attrs);
    p.embed = true;
    push(p);
    s_.live_len += 1;
    changed_ = true;
    return type;
  }

  void finish() {
    flush_units();
    size_t to = at_;
    if (pos_.units > 0) {
      const Piece& p = s_.pieces[at_];
      push_part(p, pos_, piece_end(p), [](Piece&) {});
      to = at_ + 1;
    }
    if (to < s_.pieces.size()) push(s_.pieces[to++]);
    if (from_ == 0 && to == s_.pieces.size()) {
      // The whole list rebuilt (a story written at once): the new run is the list, not a copy.
      s_.replace_all(std::move(out_));
    } else {
      s_.replace(from_, to, out_);
    }
    if (formatted_) d_.take_clocks(1);  // the formatting is an item of its own
    if (changed_ || formatted_) d_.note_change(text_);
  }

 private:
  void push(const Piece& p) {
    if (!out_.empty() && joinable(out_.back(), p)) {
      out_.back().len += p.len;
      out_.back().bytes += p.bytes;
    } else {
      out_.push_back(p);
    }
  }

  // Pushes the units between two places of `p`, each part handed to `f` first: the whole
  // characters between them as one piece, and the half of a four-byte character that either
  // place splits as a piece of its own.
  template <class F>
  void push_part(const Piece& p, InPiece from, InPiece to, F&& f) {
    if (p.embed || (from.units == 0 && to.units == p.len)) {
      Piece whole = p;
      f(whole);
      push(whole);
      return;
    }
    auto half = [&](uint64_t clock, uint32_t at, bool high) {
      const char32_t cp = four_byte_character(stored(s_, p.content + at));
      Piece part = p;
      part.clock = clock;
      part.len = 1;
      part.bytes = 3;
      part.content = store_half(s_.bytes, high ? high_half(cp) : low_half(cp));
      s_.holds_halves = true;
      f(part);
      push(part);
    };
    uint32_t first = from.units;
    uint32_t start = from.bytes;
    if (from.inside) {
      half(p.clock + first++, start, false);
      start += 4;
    }
    const uint32_t last = to.units - (to.inside ? 1 : 0);
    if (last > first) {
      Piece part = p;
      part.clock = p.clock + first;
      part.len = last - first;
      part.content = p.content + start;
      part.bytes = to.bytes - start;
      f(part);
      push(part);
    }
    if (to.inside) half(p.clock + last, to.bytes, true);
  }

  // Moves the cursor over `n` live units, handing each live part to `f`; tombstones on
  // the way stay as they are. The cursor stops right after the last unit, so what is
  // inserted next goes before the tombstones that follow it.
  template <class F>
  void take(uint32_t n, F&& f) {
    while (n > 0) {
      const Piece& p = s_.pieces[at_];
      InPiece to = pos_;
      if (p.deleted) {
        to = piece_end(p);
        push_part(p, pos_, to, [](Piece&) {});
      } else {
        const uint32_t k = std::min(n, p.len - pos_.units);
        move_on(s_, p, to, k);
        push_part(p, pos_, to, f);
        n -= k;
      }
      pos_ = to;
      if (pos_.units == p.len) ++at_, pos_ = {};
    }
  }

  // The units a splice inserts take clocks one after another, nothing else taking any between
  // them: they are noted as one range when the splice ends, which is what noting each gives.
  void note_units(uint64_t clock, uint64_t n) {
    if (units_len_ != 0 && units_clock_ + units_len_ == clock) {
      units_len_ += n;
      return;
    }
    flush_units();
    units_clock_ = clock;
    units_len_ = n;
  }
  void flush_units() {
    if (units_len_ != 0) d_.note_units(units_clock_, units_len_, text_);
    units_len_ = 0;
  }

  DocState& d_;
  uint32_t text_;
  TextStore& s_;
  size_t from_;
  size_t at_;
  InPiece pos_;  // the cursor's place in the piece at_
  std::vector<Piece> out_;
  uint64_t units_clock_ = 0;
  uint64_t units_len_ = 0;
  bool changed_ = false;
  bool formatted_ = false;
};

// Past this many steps a write makes room for all its bytes first.
constexpr size_t kReserveSteps = 16;

// The steps of a bulk insertion, made as they are read: a list of them beside the pieces would
// stand whole at the moment the story's units are made room for.
class BulkSteps {
 public:
  BulkSteps(uint32_t index, std::span<const BulkInsert> pieces,
            std::vector<std::shared_ptr<const char[]>>* held_texts = nullptr)
      : index_(index), pieces_(pieces), held_(held_texts) {}
  size_t size() const { return pieces_.size() + 1; }
  Step operator[](size_t i) const {
    if (i == 0) return {Kind::retain, index_, {}, nullptr};
    const BulkInsert& p = pieces_[i - 1];
    return p.embed ? Step{Kind::insert_map, 0, {}, &p.attributes_in_use()}
                   : Step{Kind::insert_text, 0, p.text_in_use(), &p.attributes_in_use(), p.units};
  }
  // The splice is about to store `text`. The pieces' texts lie in the held blocks in piece order,
  // and a block after a story's first starts with the text first copied into it: a text that
  // starts the next block still held leaves the one before it with texts stored already, and that
  // block goes, so that the texts do not stand twice while the story's store fills.
  void reaching(std::string_view text) {
    if (held_ == nullptr || text.empty() || next_block_ >= held_->size()) return;
    if (text.data() != (*held_)[next_block_].get()) return;
    (*held_)[next_block_ - 1].reset();
    ++next_block_;
  }

 private:
  uint32_t index_;
  std::span<const BulkInsert> pieces_;
  std::vector<std::shared_ptr<const char[]>>* held_;
  // The first block no text stored so far starts.
  size_t next_block_ = 1;
};

// `steps` is a span of steps or BulkSteps: anything with size() and [i] giving a Step.
template <class Steps>
Result<std::vector<uint32_t>, CrdtError> apply_steps(WriteTxn& txn, detail::TypeRef ref, Steps&& steps) {
  QMD_TRY_ASSIGN(TypeNode * n, detail::writable_node(txn, ref));
  DocState& d = *detail::state_of(txn);
  TextStore& s = *n->text;
  uint64_t consumed = 0;
  // No UTF-8 byte gives more than one unit, so the bytes bound what the texts add; they are
  // decoded only when the bound alone does not show that the text stays within 2^32 - 1 units.
  // The store, whose offsets are as wide, takes at most three bytes for a byte written (a
  // malformed one's U+FFFD), and each step at most two halves of a pair it splits.
  uint64_t added_bound = 0;
  uint64_t text_bytes = 0;
  size_t maps = 0;
  // Texts inserted one after another with the same attribute map become one piece (their clocks
  // and bytes follow each other): the room the splice makes for its pieces leaves them out.
  size_t joined = 0;
  const ValueMap* last_text_attributes = nullptr;
  bool after_text = false;
  size_t moves = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step st = steps[i];
    if (st.kind == Kind::retain || st.kind == Kind::remove) consumed += st.length, ++moves;
    if (st.kind == Kind::insert_text) added_bound += st.text.size(), text_bytes += st.text.size();
    if (st.kind == Kind::insert_map) added_bound += 1, ++maps;
    const bool text = st.kind == Kind::insert_text && !st.text.empty();
    if (text && after_text && st.attributes == last_text_attributes) ++joined;
    after_text = text;
    last_text_attributes = st.attributes;
  }
  if (consumed > s.live_len) return make_err(errors::index_out_of_range(consumed, s.live_len));
  const uint64_t halves = 6 * (uint64_t{steps.size()} + 2);
  auto too_long = [&s, halves](uint64_t added, uint64_t stored) {
    return s.live_len + added > UINT32_MAX || s.bytes.size() + stored + halves > UINT32_MAX;
  };
  if (too_long(added_bound, 3 * text_bytes)) {
    uint64_t added = 0;
    uint64_t stored = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
      const Step st = steps[i];
      if (st.kind == Kind::insert_text) {
        added += st.units != 0 ? st.units : utf16_length(st.text);
        stored += stored_size(st.text);
      }
      if (st.kind == Kind::insert_map) added += 1;
    }
    if (too_long(added, stored)) return make_err(errors::text_too_long());
  }
  // A bulk write's bytes are appended piece after piece: made room for at once, the store is not
  // copied again at every doubling, nor the pages of each larger copy touched anew. Well-formed
  // texts are stored as they are, so their bytes are the exact room. A store that holds nothing
  // yet (a story written at once, however short) is made room for once and for all the same.
  if ((steps.size() > kReserveSteps || s.bytes.empty()) && text_bytes > 0) s.bytes.reserve(s.bytes.size() + text_bytes);

  // Plain retains at either end move nothing.
  size_t first = 0;
  size_t last = steps.size();
  while (last > first && steps[last - 1].plain_retain()) --last;
  uint32_t start = 0;
  if (first < last && steps[first].plain_retain()) start = steps[first++].length;
  std::vector<uint32_t> embeds;
  if (first == last) return embeds;
  embeds.reserve(maps);

  // A bulk insertion's pieces share a few maps among them: a map met again keeps the id it was
  // given, without another lookup. Every map lives through the call, so an address seen here
  // names one map throughout.
  RecentRing<std::pair<const ValueMap*, uint32_t>, 8> interned;
  auto intern = [&](const ValueMap* m) -> uint32_t {
    if (m == nullptr || m->empty()) return 0;
    if (const auto* known = interned.find_if([m](const auto& entry) { return entry.first == m; })) return known->second;
    return interned.keep({m, d.attributes.intern(*m)}).second;
  };
  // The plain retains at either end are the only steps that move, when the rest insert.
  const bool inserts_only = moves == first + (steps.size() - last);
  Splicer splice(d, ref.index, s, s.cursor_after(start), last - first - joined, inserts_only);
  for (size_t i = first; i < last; ++i) {
    const Step st = steps[i];
    switch (st.kind) {
      case Kind::retain:
        splice.retain(st.length, st.attributes ? d.attributes.intern_patch(*st.attributes) : 0);
        break;
      case Kind::remove: splice.remove(st.length); break;
      case Kind::insert_text:
        if constexpr (std::is_same_v<std::remove_cvref_t<Steps>, BulkSteps>) steps.reaching(st.text);
        splice.insert_text(st.text, intern(st.attributes), st.units);
        break;
      case Kind::insert_map: embeds.push_back(splice.insert_map(intern(st.attributes))); break;
    }
  }
  splice.finish();
  return embeds;
}

// A chunk found in the piece list: pieces [first, end) hold its units (tombstones among them).
struct ChunkSpan {
  uint32_t first = 0;
  uint32_t end = 0;
  uint32_t offset = 0;
  uint32_t length = 0;
};

// Calls `emit` with each chunk that overlaps [from, to), in order.
template <class F>
void walk_chunks(const TextStore& s, uint32_t from, uint32_t to, F&& emit) {
  std::optional<ChunkSpan> open;
  uint32_t pos = 0;
  auto close = [&] {
    if (open && open->offset + open->length > from) emit(*open);
    open.reset();
  };
  for (uint32_t i = 0; i < s.pieces.size(); ++i) {
    const Piece& p = s.pieces[i];
    if (p.deleted) continue;
    const bool continues = open && !p.embed && s.pieces[open->first].attrs == p.attrs;
    if (continues) {
      open->end = i + 1;
      open->length += p.len;
    } else {
      close();
      if (pos >= to) return;
      open = ChunkSpan{i, i + 1, pos, p.len};
      if (p.embed) close();
    }
    pos += p.len;
  }
  close();
}

// The bytes of a text chunk as the store holds them, when its live pieces lie end to end there
// and none can hold half a pair (a store that never held a half has nothing to mend).
std::optional<std::string_view> held_stretch(const TextStore& s, const ChunkSpan& c) {
  if (s.holds_halves) return std::nullopt;
  std::optional<uint32_t> start;
  uint32_t next = 0;
  for (uint32_t i = c.first; i < c.end; ++i) {
    const Piece& p = s.pieces[i];
    if (p.deleted) continue;
    if (!start) {
      start = p.content;
    } else if (p.content != next) {
      return std::nullopt;
    }
    next = p.content + p.bytes;
  }
  if (!start) return std::string_view();
  return std::string_view(s.bytes).substr(*start, next - *start);
}

}  // namespace

uint32_t Text::len(const Txn& txn) const {
  const TypeNode* n = detail::live_node(txn, ref_);
  return n ? n->text->live_len : 0;
}

Status<CrdtError> Text::insert(WriteTxn& txn, uint32_t index, std::string_view utf8, const ValueMap& attributes) {
  const Step steps[] = {{Kind::retain, index, {}, nullptr}, {Kind::insert_text, 0, utf8, &attributes}};
  QMD_TRY(apply_steps(txn, ref_, std::span<const Step>(steps)));
  return Ok{};
}

Result<Map, CrdtError> Text::insert_embed(WriteTxn& txn, uint32_t index, const ValueMap& attributes) {
  const Step steps[] = {{Kind::retain, index, {}, nullptr}, {Kind::insert_map, 0, {}, &attributes}};
  QMD_TRY_ASSIGN(auto embeds, apply_steps(txn, ref_, std::span<const Step>(steps)));
  return Map({ref_.doc, embeds.front()});
}

Status<CrdtError> Text::remove(WriteTxn& txn, uint32_t index, uint32_t length) {
  const Step steps[] = {{Kind::retain, index, {}, nullptr}, {Kind::remove, length, {}, nullptr}};
  QMD_TRY(apply_steps(txn, ref_, std::span<const Step>(steps)));
  return Ok{};
}

Status<CrdtError> Text::format(WriteTxn& txn, uint32_t index, uint32_t length, const ValueMap& attributes) {
  const Step steps[] = {{Kind::retain, index, {}, nullptr}, {Kind::retain, length, {}, &attributes}};
  QMD_TRY(apply_steps(txn, ref_, std::span<const Step>(steps)));
  return Ok{};
}

Result<std::vector<Map>, CrdtError> Text::apply_delta(WriteTxn& txn, std::span<const DeltaOp> delta) {
  std::vector<Step> steps;
  steps.reserve(delta.size());
  for (const DeltaOp& op : delta) steps.push_back({op.kind, op.length, op.text, &op.attributes});
  QMD_TRY_ASSIGN(auto embeds, apply_steps(txn, ref_, std::span<const Step>(steps)));
  std::vector<Map> maps;
  maps.reserve(embeds.size());
  for (uint32_t type : embeds) maps.push_back(Map({ref_.doc, type}));
  return maps;
}

Status<CrdtError> Text::record_formatting_items(WriteTxn& txn, uint32_t items) {
  QMD_TRY(detail::writable_node(txn, ref_));
  if (items == 0) return Ok{};
  DocState& d = *detail::state_of(txn);
  d.take_clocks(items);
  d.note_change(ref_.index);
  return Ok{};
}

Status<CrdtError> Text::insert_removed_embed(WriteTxn& txn, uint32_t entries) {
  QMD_TRY_ASSIGN(TypeNode * n, detail::writable_node(txn, ref_));
  DocState& d = *detail::state_of(txn);
  TextStore& s = *n->text;
  // Right after the last live unit, before the tombstones that follow it, where insert_embed puts
  // it: the end of a piece, since a piece is live or removed whole.
  const UnitRef at = s.cursor_after(s.live_len);
  assert(at.offset == 0);
  const uint64_t clock = d.take_clocks(1);
  d.note_units(clock, 1, ref_.index);
  const uint32_t type = d.new_nested(TypeKind::map, ref_.index, clock, {});
  d.take_clocks(entries);
  d.types[type].deleted = true;
  // An embed's tombstone joins no neighbour, so the splice is the piece alone.
  Piece p;
  p.clock = clock;
  p.len = 1;
  p.content = type;
  p.deleted = true;
  p.embed = true;
  s.replace(at.piece, at.piece, std::span<const Piece>(&p, 1));
  ++d.deleted_in_txn;
  d.note_change(ref_.index);
  return Ok{};
}

Status<CrdtError> Text::insert_bulk(WriteTxn& txn, uint32_t index, std::span<BulkInsert> pieces, BulkMemo* memo,
                                     std::vector<std::shared_ptr<Value[]>>* own_value_blocks,
                                     std::vector<std::shared_ptr<const char[]>>* held_texts) {
  // Blocks that another holder shares are not taken: their values are moved as any others.
  bool in_place = own_value_blocks != nullptr && !own_value_blocks->empty();
  for (size_t i = 0; in_place && i < own_value_blocks->size(); ++i)
    in_place = (*own_value_blocks)[i] != nullptr && (*own_value_blocks)[i].use_count() == 1;
  if (in_place) {
    // Room for the blocks before anything is written, so that keeping them cannot fail after;
    // grown as a vector grows, since every story of a document brings a few.
    if (DocState* held = detail::state_of(txn); held != nullptr) {
      auto& kept = held->own_value_blocks;
      const size_t needed = kept.size() + own_value_blocks->size();
      if (needed > kept.capacity()) kept.reserve(std::max(needed, 2 * kept.capacity()));
    }
  }
  QMD_TRY_ASSIGN(const std::vector<uint32_t> embeds, apply_steps(txn, ref_, BulkSteps(index, pieces, held_texts)));
  if (held_texts != nullptr) std::vector<std::shared_ptr<const char[]>>().swap(*held_texts);
  // The maps were made by this transaction: nothing else can have written or deleted them.
  DocState& d = *detail::state_of(txn);
  if (in_place) {
    for (auto& block : *own_value_blocks) d.own_value_blocks.push_back(std::move(block));
    own_value_blocks->clear();
  }
  size_t next = 0;
  // The shared values of the prepared entries met last: the pieces hold them for the call (and
  // the writer for the memo's life), so an address kept here is no other entries' while it lasts.
  BulkMemo local;
  BulkMemo& kept = memo != nullptr ? *memo : local;
  if (kept.doc_ != ref_.doc) kept = BulkMemo{};
  kept.doc_ = ref_.doc;
  auto& sets = kept.sets_;
  for (BulkInsert& p : pieces) {
    if (p.embed && p.prepared != nullptr) {
      const auto* known = sets.find_if([&](const auto& held) { return held.first == p.prepared; });
      const detail::SharedValues* shared = known != nullptr ? known->second : nullptr;
      shared = d.fill_prepared_map(embeds[next++], *p.prepared, p.own_values(), shared, in_place);
      if (known == nullptr && shared != nullptr) sets.keep({p.prepared, shared});
    } else if (p.embed) {
      d.fill_new_map(embeds[next++], p.entries);
    }
    p.entries.reset();
  }
  return Ok{};
}

void BulkInsert::materialize() {
  if (prepared == nullptr) return;
  std::vector<std::pair<std::string, Value>> whole;
  whole.reserve(prepared->entries.size());
  for_each_entry([&](std::string_view key, const Value& value) { whole.emplace_back(std::string(key), value); });
  entries = std::move(whole);
  prepared = nullptr;
  held_ = nullptr;
  held_size_ = 0;
}

std::vector<Chunk> Text::chunks(const Txn& txn) const { return chunks(txn, 0, UINT32_MAX); }

std::vector<Chunk> Text::chunks(const Txn& txn, uint32_t from, uint32_t to) const {
  std::vector<Chunk> out;
  visit_chunks_with(
      txn, from, to, [](void* list, Chunk& chunk) { static_cast<std::vector<Chunk>*>(list)->push_back(std::move(chunk)); },
      &out);
  return out;
}

size_t Text::chunk_bound(const Txn& txn) const {
  // Each chunk starts at a live piece of its own; the tombstones of an edited text are passed.
  const TypeNode* n = detail::live_node(txn, ref_);
  if (n == nullptr) return 0;
  return static_cast<size_t>(
      std::count_if(n->text->pieces.begin(), n->text->pieces.end(), [](const Piece& p) { return !p.deleted; }));
}

void Text::visit_chunks_with(const Txn& txn, uint32_t from, uint32_t to, ChunkVisitor visitor, void* visit,
                             bool embeds_only, bool views) const {
  const TypeNode* n = detail::live_node(txn, ref_);
  if (n == nullptr || from >= to) return;
  const DocState& d = *detail::state_of(txn);
  const TextStore& s = *n->text;
  Chunk chunk;
  walk_chunks(s, from, to, [&](const ChunkSpan& c) {
    const Piece& first = s.pieces[c.first];
    if (embeds_only && !first.embed) return;
    chunk.offset = c.offset;
    chunk.length = c.length;
    chunk.text.clear();
    chunk.view = {};
    chunk.embed.reset();
    chunk.attributes = &d.attributes.get(first.attrs);
    if (first.embed) {
      chunk.embed = Map({ref_.doc, first.content});
    } else if (std::optional<std::string_view> held = views ? held_stretch(s, c) : std::nullopt) {
      chunk.view = *held;
    } else {
      // Gathered first: the halves of a pair may lie in two pieces.
      for (uint32_t i = c.first; i < c.end; ++i) {
        const Piece& p = s.pieces[i];
        if (!p.deleted) chunk.text.append(s.bytes, p.content, p.bytes);
      }
      if (s.holds_halves) mend_halves(chunk.text);
      if (views) chunk.view = chunk.text;
    }
    visitor(visit, chunk);
  });
}

bool Text::splits_surrogate_pair(const Txn& txn, uint32_t index) const {
  const TypeNode* n = detail::live_node(txn, ref_);
  if (n == nullptr || index == 0 || index >= n->text->live_len) return false;
  TextStore& s = *n->text;
  auto unit = [&](uint32_t i) -> char16_t {
    const UnitRef u = s.unit(i);
    const Piece& p = s.pieces[u.piece];
    return p.embed ? char16_t{0} : unit_at(s, p, u.offset);
  };
  return is_high_surrogate(unit(index - 1)) && is_low_surrogate(unit(index));
}

std::optional<RelativePosition> Text::relative_position(const Txn& txn, uint32_t index, Assoc assoc) const {
  const TypeNode* n = detail::live_node(txn, ref_);
  if (n == nullptr || index > n->text->live_len) return std::nullopt;
  TextStore& s = *n->text;
  const uint64_t client = detail::state_of(txn)->client;
  const bool at_edge = assoc == Assoc::after ? index == s.live_len : index == 0;
  if (at_edge) return RelativePosition{RelativePosition::Scope::text, {client, n->item_clock}, assoc};
  const UnitRef u = s.unit(assoc == Assoc::after ? index : index - 1);
  return RelativePosition{RelativePosition::Scope::unit, {client, s.pieces[u.piece].clock + u.offset}, assoc};
}

}  // namespace qmd::crdt
