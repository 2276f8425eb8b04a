// Builds structured-content records of every kind from a source of choices: a seeded
// generator for the C++ tests, the fuzzer's bytes for the fuzz target. Texts cover every escape
// class of the compact writer (quote, backslash, the short escapes, other control bytes, U+007F,
// non-ASCII), numbers the digit-count edges, optionals both ways and lists from empty up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "structured/content.hpp"

namespace qmd::structured::testing {

// Choices from a seeded generator.
struct SeededChoices {
  // Copying this struct copies the engine state too, and both copies would then repeat the same
  // choices.
  std::mt19937_64 rng;
  explicit SeededChoices(uint64_t seed) : rng(seed) {}
  // The zero check keeps the modulus defined; otherwise the result lies from 0 to n - 1.
  uint64_t below(uint64_t n) { return n == 0 ? 0 : rng() % n; }
};

// Choices read from bytes; once the bytes run out every choice is 0.
struct ByteChoices {
  // A view only: the buffer behind it must outlive this struct.
  std::span<const uint8_t> bytes;
  size_t at = 0;
  uint64_t below(uint64_t n) {
    // With a single possible answer no byte is spent.
    if (n <= 1) return 0;
    uint64_t v = 0;
    // Takes just enough bytes to cover n, highest first: one for n up to 256, four for 2^32. With
    // n = 6 a byte of 11 gives 11 % 6 = 5. If the bytes end partway, the ones already read still
    // count.
    for (uint64_t range = 1; range < n && at < bytes.size(); range <<= 8) v = (v << 8) | bytes[at++];
    return v % n;
  }
};

// Each maker turns numbers from the choice source into one record, and the larger makers call the
// smaller ones. Depth goes up by one where blocks or inlines are nested in a container, and at the
// limit containers come out without children. Choice 0 must stay a case that ends quickly, such as
// plain text or an empty list, because a byte source that has run out answers 0 from then on.
template <class Choices>
class StructuredGenerator {
 public:
  // `max_depth` bounds how often blocks and inlines nest inside each other.
  StructuredGenerator(Choices& choices, int max_depth = 3) : c_(choices), max_depth_(max_depth) {}

  std::string text() {
    static const char* const kPieces[] = {
        "", "plain", "quote\"", "back\\slash", "\b\f\n\r\t", "\x01\x1f", "del\x7f", "solidus/",
        "\xc3\xa9t\xc3\xa9", "\xe4\xb8\xad\xe6\x96\x87", "\xf0\x9f\x98\x80", "\\u0041", " sp ", "\x00"};
    std::string s;
    // Joins 0 to 3 pieces, so one text can mix several escape classes.
    const uint64_t n = c_.below(4);
    for (uint64_t i = 0; i < n; ++i) {
      const uint64_t k = c_.below(std::size(kPieces));
      // The last piece is a lone NUL, which as a C string would append nothing, so it is pushed as
      // a character. It has to remain the last entry for this test to find it.
      if (k == std::size(kPieces) - 1) {
        s.push_back('\0');
      } else {
        s += kPieces[k];
      }
    }
    return s;
  }
  // Absent for one choice in three.
  std::optional<std::string> maybe_text() { return c_.below(3) == 0 ? std::nullopt : std::optional(text()); }
  bool flag() { return c_.below(2) == 1; }
  uint8_t u8() {
    // Values on both sides of a change in digit count, 9 and 10 or 99 and 100, plus the largest
    // one. About half of the numbers come from here, since the full range would hit them rarely.
    static const uint8_t kEdges[] = {0, 9, 10, 99, 100, 255};
    return c_.below(2) ? kEdges[c_.below(std::size(kEdges))] : static_cast<uint8_t>(c_.below(256));
  }
  uint32_t u32() {
    static const uint32_t kEdges[] = {0, 1, 9, 10, 99, 100, 4294967295u};
    // The bound is 2^32 itself, so it needs a 64-bit constant, and 4294967295 can still be drawn.
    return c_.below(2) ? kEdges[c_.below(std::size(kEdges))] : static_cast<uint32_t>(c_.below(1ull << 32));
  }
  // Casts a number below count straight to the enum, so count must match enumerators numbered from
  // 0 without gaps. Too small a count leaves the last ones untested; too large a one makes values
  // that have no name.
  template <class E>
  E pick(size_t count) {
    return static_cast<E>(c_.below(count));
  }
  template <class F>
  auto list(size_t max, F&& make) {
    std::vector<decltype(make())> v;
    // The maximum is included: list(3, ...) makes 0 to 3 items. The length is drawn before any
    // item.
    const uint64_t n = c_.below(max + 1);
    for (uint64_t i = 0; i < n; ++i) v.push_back(make());
    return v;
  }

  TextPosition position() { return {text(), u32()}; }

  Anchor anchor() {
    switch (c_.below(6)) {
      case 0: return ParagraphAnchor{text(), text()};
      case 1: return TextRange{text(), position(), position(), pick<RangeView>(2)};
      case 2: return TableAnchor{text(), u32()};
      case 3: return ControlAnchor{text(), text()};
      case 4: return SourcePartAnchor{text(), text(), list(3, [&] { return u32(); })};
      default: return UnlocatedAnchor{text(), pick<UnlocatedReason>(4)};
    }
  }

  ControlMetadata control() {
    return {text(), maybe_text(), text(), maybe_text(), maybe_text(), maybe_text(), flag(), flag()};
  }

  CommentMetadata comment() {
    return {text(), maybe_text(), maybe_text(), maybe_text(), flag(), list(2, [&] { return anchor(); })};
  }

  FormattingMark mark() {
    switch (c_.below(7)) {
      case 0: return BoldMark{};
      case 1: return ItalicMark{};
      case 2: return UnderlineMark{text()};
      case 3: return StrikeMark{};
      case 4: return SubscriptMark{};
      case 5: return SuperscriptMark{};
      default: return HiddenMark{};
    }
  }

  Revision revision() { return {pick<RevisionKind>(4), maybe_text(), maybe_text(), maybe_text()}; }

  CachedResult cached(int depth) {
    // At the depth limit nothing is drawn and the result is the missing one, which ends the
    // nesting.
    switch (depth < max_depth_ ? c_.below(3) : 0) {
      case 1: return InlineResult{inlines(depth + 1)};
      case 2: return BlocksResult{blocks(depth + 1)};
      default: return MissingResult{};
    }
  }

  InlineKind inline_kind(int depth) {
    switch (c_.below(9)) {
      case 0: return TextInline{text()};
      case 1: return TabInline{};
      case 2: return BreakInline{pick<BreakType>(3)};
      case 3: return NoteReferenceInline{pick<NoteKind>(2), text(), maybe_text()};
      case 4: return CommentReferenceInline{text(), maybe_text()};
      case 5: return FieldInline{text(), text(), cached(depth), flag(), flag()};
      case 6: return ImageInline{maybe_text(), maybe_text(), maybe_text(), maybe_text()};
      case 7:
        // At the limit the control is still made, only with no children.
        return ContentControlInline{control(), depth < max_depth_ ? inlines(depth + 1) : std::vector<Inline>{}};
      default: return UnsupportedInline{text(), maybe_text()};
    }
  }

  Inline inline_item(int depth) {
    Inline i;
    i.id = text();
    i.anchor = anchor();
    // One choice in three leaves the marks at their default; a drawn list can be empty as well.
    if (c_.below(3)) i.marks = list(3, [&] { return mark(); });
    if (flag()) i.link = Link{text(), maybe_text()};
    i.revisions = list(2, [&] { return revision(); });
    // Passes the depth on unchanged, as the step down is counted where a container opens its
    // children.
    i.content = inline_kind(depth);
    return i;
  }
  std::vector<Inline> inlines(int depth) { return list(3, [&] { return inline_item(depth); }); }

  ParagraphData paragraph(int depth) { return {maybe_text(), inlines(depth)}; }

  OutlineSource outline() {
    switch (c_.below(4)) {
      case 0: return DirectOutline{};
      case 1: return StyleOutline{text()};
      case 2: return DocumentDefaultOutline{};
      default: return BuiltinStyleOutline{text()};
    }
  }
  HeadingInfo heading() { return {u8(), outline()}; }
  ListInfo list_info() {
    return {text(), maybe_text(), u8(), text(), maybe_text(), pick<ListSuffix>(3), flag()};
  }

  TableCell cell(int depth) {
    TableCell cell;
    cell.anchor = anchor();
    cell.story = maybe_text();
    // Column and spans are drawn independently of where the cell stands, so these tables exercise
    // the fields and do not describe a consistent grid.
    cell.column = u32();
    cell.grid_span = u32();
    cell.row_span = u32();
    cell.vertical_merge = pick<VerticalMerge>(3);
    if (flag()) cell.merge_origin = CellPosition{u32(), u32()};
    if (depth < max_depth_) cell.blocks = blocks(depth + 1);
    return cell;
  }
  // The cell gets the row's own depth, because it adds one itself when it makes its blocks.
  TableRow row(int depth) { return {flag(), u32(), u32(), list(2, [&] { return cell(depth); })}; }

  BlockBody block_body(int depth) {
    switch (c_.below(8)) {
      case 0: return ParagraphBlock{paragraph(depth)};
      case 1: return HeadingBlock{paragraph(depth), heading()};
      case 2: {
        ListItemBlock b{paragraph(depth), list_info(), std::nullopt};
        // The heading starts absent and is filled for half of the choices, so list items occur
        // with and without one.
        if (flag()) b.heading = heading();
        return b;
      }
      case 3: return TableBlock{TableData{u32(), list(2, [&] { return row(depth); })}};
      case 4:
        return ContentControlBlock{control(), maybe_text(),
                                   depth < max_depth_ ? blocks(depth + 1) : std::vector<Block>{}};
      case 5: return SectionBreakBlock{u32(), pick<SectionBreakType>(5)};
      case 6: return BreakBlock{pick<BreakType>(3)};
      default: return UnsupportedBlock{text()};
    }
  }
  Block block(int depth) { return {text(), anchor(), block_body(depth)}; }
  std::vector<Block> blocks(int depth) { return list(3, [&] { return block(depth); }); }

  ExportStory story() {
    ExportStory s;
    s.story = text();
    s.kind = pick<StoryKind>(6);
    s.part = maybe_text();
    s.note_id = maybe_text();
    if (flag()) s.comment = comment();
    s.uses = list(2, [&] { return StoryUse{u32(), pick<StoryUseVariant>(3)}; });
    // Depth counting starts here. With the default limit of 3, blocks can stand at depths 0 to 3,
    // which is four levels.
    s.blocks = blocks(0);
    return s;
  }

  Diagnostic diagnostic() {
    Diagnostic d;
    d.code = pick<DiagnosticCode>(18);
    d.severity = pick<DiagnosticSeverity>(3);
    if (flag()) d.anchor = anchor();
    d.message = text();
    return d;
  }

  DocxStructuredContent root() {
    DocxStructuredContent r;
    r.revision_view = pick<RevisionView>(3);
    r.anchor_scope = pick<AnchorScope>(2);
    // Drawn separately from the stories below, so the categories can repeat and need not match the
    // stories present.
    r.included_stories = list(4, [&] { return pick<StoryCategory>(6); });
    r.include_formatting = flag();
    r.stories = list(3, [&] { return story(); });
    r.diagnostics = list(3, [&] { return diagnostic(); });
    r.truncated = flag();
    return r;
  }

 private:
  // Held by reference so that the caller's source advances with each draw; it must outlive the
  // generator.
  Choices& c_;
  int max_depth_;
};

// A story whose one top-level block holds content controls nested `levels` deep around an
// innermost block; with the root's own levels the text nests 2 * levels + 7 deep when the
// innermost block is a paragraph without inlines, 2 * levels + 6 when it is unsupported.
inline DocxStructuredContent nested_controls(int levels, bool innermost_paragraph) {
  Block inner{"in", ParagraphAnchor{"body", "P"},
              innermost_paragraph ? BlockBody(ParagraphBlock{}) : BlockBody(UnsupportedBlock{"w:p"})};
  // Works from the inside out, wrapping what exists so far in one more control. With levels = 2,
  // block b1 holds b0, which holds the innermost block; with 0 the innermost block goes straight
  // into the story.
  for (int i = 0; i < levels; ++i) {
    ContentControlBlock cc;
    cc.control.control_id = "c" + std::to_string(i);
    cc.control.control_type = "richText";
    // The inner block is moved away first and then replaced by the new wrapper, so these two steps
    // must keep their order.
    cc.blocks.push_back(std::move(inner));
    inner = Block{"b" + std::to_string(i), ControlAnchor{"body", "c"}, BlockBody(std::move(cc))};
  }
  DocxStructuredContent root;
  root.included_stories = {StoryCategory::body};
  ExportStory body;
  body.story = "body";
  body.blocks.push_back(std::move(inner));
  root.stories.push_back(std::move(body));
  return root;
}

}  // namespace qmd::structured::testing
