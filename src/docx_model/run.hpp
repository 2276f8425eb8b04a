// A run (w:r) and the items of its content: text, tabs, breaks, symbols, note and comment
// references, field characters and instructions, hyphens and drawings.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "docx_model/boxed.hpp"
#include "docx_model/field_form_data.hpp"
#include "docx_model/fixed_tag.hpp"
#include "docx_model/inline_list.hpp"
#include "docx_model/run_property_change.hpp"
#include "base/special_members.hpp"
#include "docx_model/text_formatting.hpp"

namespace qmd::docx {

// The tags of the run content kinds, in the union's order (the order the unknown-kind
// refusal lists them in).
inline constexpr std::array<std::string_view, 20> kRunContentTags = {
    "text", "tab", "break", "symbol", "footnoteRef", "endnoteRef", "footnoteRefMark",
    "endnoteRefMark", "separator", "continuationSeparator", "commentReference", "fieldChar",
    "instrText", "softHyphen", "noBreakHyphen", "drawing", "shape", "horizontalRule", "chart",
    "opaqueDrawing"};

// The names the reader gives each kind's payload when it refuses one as a whole.
inline constexpr std::array<std::string_view, 20> kRunContentRecordNames = {
    "variant RunContent::Text", "variant RunContent::Tab", "variant RunContent::Break",
    "variant RunContent::Symbol", "variant RunContent::FootnoteRef", "variant RunContent::EndnoteRef",
    "variant RunContent::FootnoteRefMark", "variant RunContent::EndnoteRefMark", "variant RunContent::Separator",
    "variant RunContent::ContinuationSeparator", "variant RunContent::CommentReference",
    "variant RunContent::FieldChar", "variant RunContent::InstrText", "variant RunContent::SoftHyphen",
    "variant RunContent::NoBreakHyphen", "variant RunContent::Drawing", "variant RunContent::Shape",
    "variant RunContent::HorizontalRule", "variant RunContent::Chart", "variant RunContent::OpaqueDrawing"};

}  // namespace qmd::docx

namespace qmd::docx {

struct TextItem {
  std::string text;
  std::optional<bool> preserve_space;  // xml:space="preserve"; the XML readers set only true
  friend bool operator==(const TextItem&, const TextItem&) = default;
};

// The kinds that carry nothing; `Index` is the kind's place in kRunContentTags.
template <size_t Index>
struct MarkItem {
  friend bool operator==(MarkItem, MarkItem) = default;
};

using TabItem = MarkItem<1>;
using FootnoteRefMarkItem = MarkItem<6>;
using EndnoteRefMarkItem = MarkItem<7>;
using SeparatorItem = MarkItem<8>;
using ContinuationSeparatorItem = MarkItem<9>;
using SoftHyphenItem = MarkItem<13>;
using NoBreakHyphenItem = MarkItem<14>;

struct BreakItem {
  // Out of line: a break's texts would otherwise widen every item of run content.
  std::optional<CompactString> break_type;  // "page", "column", "textWrapping"; absent: a line break
  std::optional<CompactString> clear;
  friend bool operator==(const BreakItem&, const BreakItem&) = default;
};

struct SymbolItem {
  CompactString font;       // empty when the source names none
  CompactString char_code;  // hexadecimal, as written
  friend bool operator==(const SymbolItem&, const SymbolItem&) = default;
};

// A reference to a footnote (Index 4) or an endnote (Index 5).
template <size_t Index>
struct NoteReferenceItem {
  double id = 0;
  std::optional<bool> custom_mark_follows;
  friend bool operator==(const NoteReferenceItem&, const NoteReferenceItem&) = default;
};

using FootnoteRefItem = NoteReferenceItem<4>;
using EndnoteRefItem = NoteReferenceItem<5>;

struct CommentReferenceItem {
  std::optional<double> id;
  friend bool operator==(const CommentReferenceItem&, const CommentReferenceItem&) = default;
};

struct FieldCharItem {
  // "begin", "separate" or "end" as the readers build it; any other text is kept as written
  // and the field assembly leaves such a character alone.
  CompactString char_type;
  std::optional<bool> fld_lock;
  std::optional<bool> dirty;
  OptionalBox<FieldFormData> form_data;  // rare, and ten times the size of every other member
  friend bool operator==(const FieldCharItem&, const FieldCharItem&) = default;
};

struct InstrTextItem {
  std::string text;
  friend bool operator==(const InstrTextItem&, const InstrTextItem&) = default;
};

struct Image;
struct Shape;
struct HorizontalRule;
struct Chart;

// The drawing and chart payloads are held out of line: they are large, and rare beside the text items. Their
// members are compiled once, with the drawing records (run_drawing_items.cpp), so the code that
// handles run content never compiles the copies, comparisons and destruction of a shape tree.
// The union of run content is compiled once likewise (run.cpp).
struct DrawingItem {
  RequiredBox<Image> image;
  DrawingItem() noexcept;
  explicit DrawingItem(Image payload);
  QMD_SPECIAL_MEMBERS_DECLARED(DrawingItem);
};

struct ShapeItem {
  RequiredBox<Shape> shape;
  ShapeItem() noexcept;
  explicit ShapeItem(Shape payload);
  QMD_SPECIAL_MEMBERS_DECLARED(ShapeItem);
};

struct HorizontalRuleItem {
  RequiredBox<HorizontalRule> rule;
  HorizontalRuleItem() noexcept;
  explicit HorizontalRuleItem(HorizontalRule payload);
  QMD_SPECIAL_MEMBERS_DECLARED(HorizontalRuleItem);
};

struct ChartRunItem {
  RequiredBox<Chart> chart;
  ChartRunItem() noexcept;
  explicit ChartRunItem(Chart payload);
  QMD_SPECIAL_MEMBERS_DECLARED(ChartRunItem);
};

struct OpaqueDrawingItem {
  CompactString kind;  // "drawing", "pict", "object" or "alternateContent"
  CompactString xml;   // verbatim
  friend bool operator==(const OpaqueDrawingItem&, const OpaqueDrawingItem&) = default;
};

struct RunContent
    : std::variant<TextItem, TabItem, BreakItem, SymbolItem, FootnoteRefItem, EndnoteRefItem,
                   FootnoteRefMarkItem, EndnoteRefMarkItem, SeparatorItem, ContinuationSeparatorItem,
                   CommentReferenceItem, FieldCharItem, InstrTextItem, SoftHyphenItem, NoBreakHyphenItem,
                   DrawingItem, ShapeItem, HorizontalRuleItem, ChartRunItem, OpaqueDrawingItem> {
  QMD_UNION_MEMBERS_DECLARED(RunContent);
};

// Most runs hold one item, which the run keeps in itself.
using RunContentList = InlineList<RunContent, 1>;

struct Run {
  [[no_unique_address]] FixedTag<"run"> type;
  OptionalBox<TextFormatting> formatting;  // the run's own w:rPr, not resolved through styles
  OptionalBox<std::vector<RunPropertyChange>> property_changes;
  RunContentList content;
  friend bool operator==(const Run&, const Run&) = default;
};

}  // namespace qmd::docx

