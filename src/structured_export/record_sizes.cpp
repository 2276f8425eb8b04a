#include "structured_export/record_sizes.hpp"

#include <array>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "structured/content_json.hpp"

namespace qmd::structured_export {

namespace {

using namespace structured;

// `"key":` opening an object, and `,"key":` after a member.
constexpr uint64_t first_key(std::string_view key) { return key.size() + 3; }
constexpr uint64_t next_key(std::string_view key) { return key.size() + 4; }
// `{"kind":"name"`, and the closing brace: a tagged object before its own members.
constexpr uint64_t tagged(std::string_view name) { return 2 + first_key("kind") + name.size() + 2; }
// `,"kind":"name"`: a flattened tag after the record's own members.
constexpr uint64_t flattened_tag(std::string_view name) { return next_key("kind") + name.size() + 2; }
constexpr uint64_t kNull = 4;

// A text's size as json::write_string writes it: two-character escapes for the quote, the
// backslash and \b \t \n \f \r, six characters for any other control byte. What the escape of
// each byte adds to its one character:
constexpr std::array<uint8_t, 256> kEscapeExtra = [] {
  std::array<uint8_t, 256> extra{};
  for (unsigned c = 0; c < 0x20; ++c) extra[c] = 5;
  for (const unsigned char c : {'"', '\\', '\b', '\t', '\n', '\f', '\r'}) extra[c] = 1;
  return extra;
}();

#if defined(__SSE2__)
// The bits set among sixteen, a byte at a time from a table: without the POPCNT instruction,
// which the baseline target lacks, std::popcount is a call into the compiler's runtime.
constexpr std::array<uint8_t, 256> kBitsSet = [] {
  std::array<uint8_t, 256> bits{};
  for (unsigned b = 0; b < 256; ++b) bits[b] = static_cast<uint8_t>((b & 1) + bits[b >> 1]);
  return bits;
}();
constexpr uint64_t bits_set(unsigned x) { return kBitsSet[x & 0xFFu] + kBitsSet[(x >> 8) & 0xFFu]; }
static_assert(bits_set(0) == 0 && bits_set(0xFFFFu) == 16 && bits_set(0x8001u) == 2 && bits_set(0x0F0Fu) == 8);

// The extra characters the escapes of the bytes `keep` flags among sixteen add: one for each
// byte escaped, four more for a control byte, four fewer again for one of the five with a short
// escape. Most texts that hold any hold quotes alone, which need no look at the control bytes.
[[gnu::always_inline]] inline uint64_t escape_extra(__m128i v, unsigned keep) {
  const __m128i sign = _mm_set1_epi8(static_cast<char>(0x80));
  // Unsigned below 0x20, compared signed with the sign bits flipped.
  const __m128i control = _mm_cmplt_epi8(_mm_xor_si128(v, sign), _mm_set1_epi8(static_cast<char>(0x20 ^ 0x80)));
  const __m128i escaped = _mm_or_si128(
      control, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))));
  const unsigned escaped_bits = static_cast<unsigned>(_mm_movemask_epi8(escaped)) & keep;
  if (escaped_bits == 0) return 0;
  const unsigned control_bits = static_cast<unsigned>(_mm_movemask_epi8(control)) & keep;
  if (control_bits == 0) return bits_set(escaped_bits);
  // \b \t \n lie together, then \f \r: from \b to \r but the vertical tab. Compared signed,
  // bytes of 0x80 and more fall below \b.
  const __m128i outside = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8('\b')), _mm_cmpgt_epi8(v, _mm_set1_epi8('\r')));
  const __m128i named = _mm_andnot_si128(_mm_or_si128(outside, _mm_cmpeq_epi8(v, _mm_set1_epi8('\v'))), control);
  const unsigned named_bits = static_cast<unsigned>(_mm_movemask_epi8(named)) & keep;
  return bits_set(escaped_bits) + 4 * bits_set(control_bits) - 4 * bits_set(named_bits);
}

// Every block's texts are measured, so sixteen bytes are looked at a time, the last few as the
// end of an overlapping load. A text shorter than that (an id, most often) is read as its first
// and its last eight (or four) bytes side by side, the bytes read twice counted once.
uint64_t text(std::string_view s) {
  const size_t n = s.size();
  uint64_t size = n + 2;
  const char* p = s.data();
  if (n >= 16) {
    size_t from = 0;
    for (; n - from >= 16; from += 16) {
      size += escape_extra(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from)), 0xFFFF);
    }
    const size_t left = n - from;
    if (left == 0) return size;
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16));
    return size + escape_extra(last, 0xFFFFu << (16 - left) & 0xFFFFu);
  }
  if (n >= 8) {
    const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    const __m128i last = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + n - 8));
    return size + escape_extra(_mm_unpacklo_epi64(first, last), 0xFFu | (0xFF00u << (16 - n) & 0xFF00u));
  }
  if (n >= 4) {
    int32_t first = 0;
    int32_t last = 0;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    return size + escape_extra(_mm_unpacklo_epi32(_mm_cvtsi32_si128(first), _mm_cvtsi32_si128(last)),
                               0xFu | (0xF0u << (8 - n) & 0xF0u));
  }
  for (size_t i = 0; i < n; ++i) size += kEscapeExtra[static_cast<unsigned char>(p[i])];
  return size;
}
#else
uint64_t text(std::string_view s) {
  uint64_t size = s.size() + 2;
  for (const char c : s) size += kEscapeExtra[static_cast<unsigned char>(c)];
  return size;
}
#endif

uint64_t text(const std::string& s) { return text(std::string_view(s)); }
uint64_t text(const std::optional<std::string>& s) { return s ? text(*s) : kNull; }

uint64_t number(uint64_t v) { return decimal_digits(v); }

uint64_t boolean(bool b) { return b ? 4 : 5; }

template <NamedEnum E>
uint64_t name(E v) {
  return name_of(v).size() + 2;
}

template <class T, class F>
uint64_t list(const std::vector<T>& items, F&& size_of) {
  uint64_t size = 2 + (items.empty() ? 0 : items.size() - 1);
  for (const T& item : items) size += size_of(item);
  return size;
}

// What the measure of one block carries from record to record: the blocks it has measured, and
// the texts the anchors repeat. Each range names its story, and most often one paragraph at both
// of its ends, the same as the range before it and as the block's own anchor; a text met again is
// not measured again.
class BlockMeasure {
 public:
  uint64_t story(std::string_view s) { return size_of(s, story_); }
  uint64_t paragraph(std::string_view s) { return size_of(s, paragraph_); }
  uint64_t blocks = 0;
  // The ids the ranges of the measured block's own inlines stand for, taken by the first
  // paragraph measured.
  const OwnRangeIds* own_ranges = nullptr;

 private:
  struct Measured {
    std::string_view text;
    uint64_t size = 0;
    bool held = false;
  };
  static uint64_t size_of(std::string_view s, Measured& last) {
    if (!last.held || !same_text(last.text, s)) last = Measured{s, text(s), true};
    return last.size;
  }
  // The texts compared are short (a story id, a paragraph id), and a call to compare their
  // bytes cost more than the comparison: up to sixteen bytes are compared as two overlapping
  // words.
  static bool same_text(std::string_view a, std::string_view b) {
    const size_t n = a.size();
    if (n != b.size()) return false;
    if (n >= 8 && n <= 16) {
      return word<uint64_t>(a.data()) == word<uint64_t>(b.data()) &&
             word<uint64_t>(a.data() + n - 8) == word<uint64_t>(b.data() + n - 8);
    }
    if (n >= 4 && n < 8) {
      return word<uint32_t>(a.data()) == word<uint32_t>(b.data()) &&
             word<uint32_t>(a.data() + n - 4) == word<uint32_t>(b.data() + n - 4);
    }
    return a == b;
  }
  template <class W>
  static W word(const char* p) {
    W w;
    std::memcpy(&w, p, sizeof w);
    return w;
  }
  Measured story_;
  Measured paragraph_;
};

uint64_t position(const TextPosition& p, BlockMeasure& repeated) {
  return 2 + first_key("paraId") + repeated.paragraph(p.para_id) + next_key("offset") + number(p.offset);
}

uint64_t range_size(const TextRange& r, BlockMeasure& repeated) {
  return tagged("range") + next_key("story") + repeated.story(r.story) + next_key("start") +
         position(r.start, repeated) + next_key("end") + position(r.end, repeated) + next_key("view") + name(r.view);
}

// A range of the paragraph's own as naming `ids`.
uint64_t own_range_size(const TextRange& r, const OwnRangeIds& ids, BlockMeasure& repeated) {
  const uint64_t para = repeated.paragraph(r.view == RangeView::original ? ids.original : ids.accepted);
  const auto position = [&](uint32_t offset) {
    return 2 + first_key("paraId") + para + next_key("offset") + number(offset);
  };
  return tagged("range") + next_key("story") + repeated.story(ids.story) + next_key("start") +
         position(r.start.offset) + next_key("end") + position(r.end.offset) + next_key("view") + name(r.view);
}

uint64_t anchor(const Anchor& a, BlockMeasure& repeated) {
  if (const auto* p = std::get_if<ParagraphAnchor>(&a)) {
    return tagged("paragraph") + next_key("story") + repeated.story(p->story) + next_key("paraId") +
           repeated.paragraph(p->para_id);
  }
  if (const auto* r = std::get_if<TextRange>(&a)) return range_size(*r, repeated);
  if (const auto* t = std::get_if<TableAnchor>(&a)) {
    return tagged("table") + next_key("story") + text(t->story) + next_key("tableIndex") + number(t->table_index);
  }
  if (const auto* c = std::get_if<ControlAnchor>(&a)) {
    return tagged("control") + next_key("story") + text(c->story) + next_key("controlId") + text(c->control_id);
  }
  if (const auto* s = std::get_if<SourcePartAnchor>(&a)) {
    return tagged("sourcePart") + next_key("part") + text(s->part) + next_key("partSha256") + text(s->part_sha256) +
           next_key("path") + list(s->path, [](uint32_t i) { return number(i); });
  }
  const auto& u = std::get<UnlocatedAnchor>(a);
  return tagged("unlocated") + next_key("story") + text(u.story) + next_key("reason") + name(u.reason);
}

uint64_t control(const ControlMetadata& c) {
  return 2 + first_key("controlId") + text(c.control_id) + next_key("ooxmlId") + text(c.ooxml_id) +
         next_key("controlType") + text(c.control_type) + next_key("tag") + text(c.tag) + next_key("alias") +
         text(c.alias) + next_key("lock") + text(c.lock) + next_key("showingPlaceholder") +
         boolean(c.showing_placeholder) + next_key("dataBound") + boolean(c.data_bound);
}

uint64_t mark(const FormattingMark& m) {
  switch (m.index()) {
    case 0: return tagged("bold");
    case 1: return tagged("italic");
    case 2: return tagged("underline") + next_key("style") + text(std::get<UnderlineMark>(m).style);
    case 3: return tagged("strike");
    case 4: return tagged("subscript");
    case 5: return tagged("superscript");
    default: return tagged("hidden");
  }
}

uint64_t revision(const Revision& r) {
  return 2 + first_key("kind") + name(r.kind) + next_key("id") + text(r.id) + next_key("author") + text(r.author) +
         next_key("date") + text(r.date);
}

uint64_t link(const json::Boxed<Link>& l) {
  return l ? 2 + first_key("href") + text(l->href) + next_key("title") + text(l->title) : kNull;
}

// Where a record's id is measured from: the id it holds, or, for a block handed on without ids
// (the walk's caller never reads them), the one `assign_block_ids` will give it, of which only the
// length is known: its parent's, a dot, the kind letter and the index, none of which JSON escapes.
// Two types rather than a flag, so that the ids held are measured as fast as they were.
struct HeldIds {
  static uint64_t size(const std::string& held) { return text(held); }
  HeldIds child(size_t) const { return {}; }
};

struct CountedIds {
  uint64_t length = 0;
  uint64_t size(const std::string&) const { return length + 2; }
  CountedIds child(size_t index) const { return {length + 2 + number(index)}; }
};

template <class Ids>
uint64_t inline_size(const Inline& item, BlockMeasure& repeated, Ids id, const OwnRangeIds* own = nullptr);
template <class Ids>
uint64_t sized_block(const Block& block, Ids id, BlockMeasure& repeated);

template <class Ids>
uint64_t inlines(const std::vector<Inline>& items, Ids parent, BlockMeasure& repeated,
                 const OwnRangeIds* own = nullptr) {
  uint64_t size = 2 + (items.empty() ? 0 : items.size() - 1);
  for (size_t n = 0; n < items.size(); ++n) size += inline_size(items[n], repeated, parent.child(n), own);
  return size;
}
template <class Ids>
uint64_t blocks(const std::vector<Block>& items, Ids parent, BlockMeasure& repeated) {
  uint64_t size = 2 + (items.empty() ? 0 : items.size() - 1);
  for (size_t n = 0; n < items.size(); ++n) size += sized_block(items[n], parent.child(n), repeated);
  return size;
}

template <class Ids>
uint64_t cached_result(const CachedResult& r, Ids id, BlockMeasure& repeated) {
  if (const auto* i = std::get_if<InlineResult>(&r)) {
    return tagged("inline") + next_key("inlines") + inlines(i->inlines, id, repeated);
  }
  if (const auto* b = std::get_if<BlocksResult>(&r)) {
    return tagged("blocks") + next_key("blocks") + blocks(b->blocks, id, repeated);
  }
  return tagged("missing");
}

template <class Ids>
uint64_t inline_kind(const InlineKind& k, Ids id, BlockMeasure& repeated) {
  switch (k.index()) {
    case 0: return flattened_tag("text") + next_key("text") + text(std::get<TextInline>(k).text);
    case 1: return flattened_tag("tab");
    case 2: return flattened_tag("break") + next_key("breakType") + name(std::get<BreakInline>(k).break_type);
    case 3: {
      const auto& n = *std::get<json::Boxed<NoteReferenceInline>>(k);
      return flattened_tag("noteReference") + next_key("noteKind") + name(n.note_kind) + next_key("noteId") +
             text(n.note_id) + next_key("story") + text(n.story);
    }
    case 4: {
      const auto& c = *std::get<json::Boxed<CommentReferenceInline>>(k);
      return flattened_tag("commentReference") + next_key("commentId") + text(c.comment_id) + next_key("story") +
             text(c.story);
    }
    case 5: {
      const auto& f = *std::get<json::Boxed<FieldInline>>(k);
      return flattened_tag("field") + next_key("fieldType") + text(f.field_type) + next_key("instruction") +
             text(f.instruction) + next_key("cachedResult") + cached_result(f.cached_result, id, repeated) + next_key("dirty") +
             boolean(f.dirty) + next_key("locked") + boolean(f.locked);
    }
    case 6: {
      const auto& i = *std::get<json::Boxed<ImageInline>>(k);
      return flattened_tag("image") + next_key("altText") + text(i.alt_text) + next_key("relationshipId") +
             text(i.relationship_id) + next_key("part") + text(i.part) + next_key("externalTarget") +
             text(i.external_target);
    }
    case 7: {
      const auto& c = *std::get<json::Boxed<ContentControlInline>>(k);
      return flattened_tag("contentControl") + next_key("control") + control(c.control) + next_key("inlines") +
             inlines(c.inlines, id, repeated);
    }
    default: {
      const auto& u = *std::get<json::Boxed<UnsupportedInline>>(k);
      return flattened_tag("unsupported") + next_key("element") + text(u.element) + next_key("altText") +
             text(u.alt_text);
    }
  }
}

template <class Ids>
uint64_t paragraph(const ParagraphData& p, Ids id, BlockMeasure& repeated) {
  const OwnRangeIds* own = std::exchange(repeated.own_ranges, nullptr);
  return 2 + first_key("styleId") + text(p.style_id) + next_key("inlines") + inlines(p.inlines, id, repeated, own);
}

uint64_t outline_source(const OutlineSource& s) {
  if (const auto* style = std::get_if<StyleOutline>(&s)) return tagged("style") + next_key("styleId") + text(style->style_id);
  if (const auto* builtin = std::get_if<BuiltinStyleOutline>(&s)) {
    return tagged("builtinStyleId") + next_key("styleId") + text(builtin->style_id);
  }
  return std::holds_alternative<DirectOutline>(s) ? tagged("direct") : tagged("documentDefault");
}

uint64_t heading(const HeadingInfo& h) {
  return 2 + first_key("outlineLevel") + number(h.outline_level) + next_key("source") + outline_source(h.source);
}

uint64_t list_info(const ListInfo& l) {
  return 2 + first_key("numId") + text(l.num_id) + next_key("abstractNumId") + text(l.abstract_num_id) +
         next_key("level") + number(l.level) + next_key("format") + text(l.format) + next_key("marker") +
         text(l.marker) + next_key("suffix") + name(l.suffix) + next_key("markerHidden") + boolean(l.marker_hidden);
}

template <class Ids>
uint64_t cell(const TableCell& c, Ids id, BlockMeasure& repeated) {
  const uint64_t origin = c.merge_origin ? 2 + first_key("row") + number(c.merge_origin->row) + next_key("column") +
                                               number(c.merge_origin->column)
                                         : kNull;
  return 2 + first_key("anchor") + anchor(c.anchor, repeated) + next_key("story") + text(c.story) + next_key("column") +
         number(c.column) + next_key("gridSpan") + number(c.grid_span) + next_key("rowSpan") + number(c.row_span) +
         next_key("verticalMerge") + name(c.vertical_merge) + next_key("mergeOrigin") + origin + next_key("blocks") +
         blocks(c.blocks, id, repeated);
}

// Row `index` of the table whose id is `table`: its cells' ids are the table's, ".r", the row,
// ".c" and the cell.
template <class Ids>
uint64_t row(const TableRow& r, Ids table, size_t index, BlockMeasure& repeated) {
  const Ids row_id = table.child(index);
  uint64_t cells = 2 + (r.cells.empty() ? 0 : r.cells.size() - 1);
  for (size_t c = 0; c < r.cells.size(); ++c) cells += cell(r.cells[c], row_id.child(c), repeated);
  return 2 + first_key("header") + boolean(r.header) + next_key("gridBefore") + number(r.grid_before) +
         next_key("gridAfter") + number(r.grid_after) + next_key("cells") + cells;
}

template <class Ids>
uint64_t block_body(const BlockBody& b, Ids id, BlockMeasure& repeated) {
  switch (b.index()) {
    case 0:
      return flattened_tag("paragraph") + next_key("paragraph") + paragraph(std::get<ParagraphBlock>(b).paragraph, id, repeated);
    case 1: {
      const auto& h = std::get<HeadingBlock>(b);
      return flattened_tag("heading") + next_key("paragraph") + paragraph(h.paragraph, id, repeated) + next_key("heading") +
             heading(h.heading);
    }
    case 2: {
      const auto& l = *std::get<json::Boxed<ListItemBlock>>(b);
      return flattened_tag("listItem") + next_key("paragraph") + paragraph(l.paragraph, id, repeated) + next_key("list") +
             list_info(l.list) + next_key("heading") + (l.heading ? heading(*l.heading) : kNull);
    }
    case 3: {
      const TableData& t = std::get<TableBlock>(b).table;
      uint64_t rows = 2 + (t.rows.empty() ? 0 : t.rows.size() - 1);
      for (size_t r = 0; r < t.rows.size(); ++r) rows += row(t.rows[r], id, r, repeated);
      return flattened_tag("table") + next_key("table") + 2 + first_key("gridColumns") + number(t.grid_columns) +
             next_key("rows") + rows;
    }
    case 4: {
      const auto& c = *std::get<json::Boxed<ContentControlBlock>>(b);
      return flattened_tag("contentControl") + next_key("control") + control(c.control) + next_key("story") +
             text(c.story) + next_key("blocks") + blocks(c.blocks, id, repeated);
    }
    case 5: {
      const auto& s = std::get<SectionBreakBlock>(b);
      return flattened_tag("sectionBreak") + next_key("sectionIndex") + number(s.section_index) +
             next_key("breakType") + name(s.break_type);
    }
    case 6: return flattened_tag("break") + next_key("breakType") + name(std::get<BreakBlock>(b).break_type);
    default: return flattened_tag("unsupported") + next_key("element") + text(std::get<UnsupportedBlock>(b).element);
  }
}

}  // namespace

namespace {

template <class Ids>
uint64_t inline_size(const Inline& item, BlockMeasure& repeated, Ids id, const OwnRangeIds* own) {
  const uint64_t marks = item.marks ? list(*item.marks, mark) : kNull;
  const auto* r = std::get_if<TextRange>(&item.anchor);
  const uint64_t anchor_bytes = r == nullptr     ? anchor(item.anchor, repeated)
                                : own != nullptr ? own_range_size(*r, *own, repeated)
                                                 : range_size(*r, repeated);
  return 2 + first_key("id") + id.size(item.id) + next_key("anchor") + anchor_bytes + next_key("marks") + marks +
         next_key("link") + link(item.link) + next_key("revisions") + list(item.revisions, revision) +
         inline_kind(item.content, id, repeated);
}

template <class Ids>
uint64_t sized_block(const Block& block, Ids id, BlockMeasure& repeated) {
  ++repeated.blocks;
  return 2 + first_key("id") + id.size(block.id) + next_key("anchor") + anchor(block.anchor, repeated) +
         block_body(block.body, id, repeated);
}

}  // namespace

uint64_t inline_size(const Inline& item) {
  BlockMeasure repeated;
  return inline_size(item, repeated, HeldIds{});
}

uint64_t block_size(const Block& block) {
  BlockMeasure repeated;
  return sized_block(block, HeldIds{}, repeated);
}

uint64_t block_size_with_ids(const Block& block, std::string_view id) {
  return measure_block_with_id_length(block, id.size()).bytes;
}

MeasuredBlock measure_block_with_id_length(const Block& block, size_t id_length) {
  BlockMeasure measure;
  const uint64_t bytes = sized_block(block, CountedIds{id_length}, measure);
  return {bytes, measure.blocks};
}

MeasuredBlock measure_block_with_id_length(const Block& block, size_t id_length, const OwnRangeIds& ids) {
  BlockMeasure measure;
  measure.own_ranges = &ids;
  const uint64_t bytes = sized_block(block, CountedIds{id_length}, measure);
  return {bytes, measure.blocks};
}

uint64_t diagnostic_size(const Diagnostic& d) {
  BlockMeasure repeated;
  return 2 + first_key("code") + name(d.code) + next_key("severity") + name(d.severity) + next_key("anchor") +
         (d.anchor ? anchor(*d.anchor, repeated) : kNull) + next_key("message") + text(d.message);
}

}  // namespace qmd::structured_export
