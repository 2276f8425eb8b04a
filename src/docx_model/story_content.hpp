// The content of every story: inline nodes (runs, hyperlinks, bookmarks, fields, inline content
// controls, equations, raw XML), the tracked changes and range marks of a paragraph, the
// paragraph, the table with its rows and cells, block content controls and the block union.
// These records nest in one another (a cell holds blocks, a block control holds blocks, a field
// result holds blocks, a hyperlink holds inline nodes), so they are declared together. Reading
// them back from JSON is bounded by the JSON reader's nesting depth, which also bounds how deep
// a model read back can be. The unions' copies, comparisons and destruction are compiled once,
// in story_content.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "docx_model/boxed.hpp"
#include "docx_model/content_control_properties.hpp"
#include "docx_model/fixed_tag.hpp"
#include "docx_model/inline_items.hpp"
#include "docx_model/list_rendering.hpp"
#include "docx_model/paragraph_formatting.hpp"
#include "docx_model/property_changes.hpp"
#include "docx_model/raw_attribute.hpp"
#include "docx_model/row_cell_formatting.hpp"
#include "docx_model/run.hpp"
#include "docx_model/section_properties.hpp"
#include "base/special_members.hpp"
#include "docx_model/table_formatting.hpp"
#include "docx_model/text_formatting.hpp"
#include "docx_model/tracked_change_info.hpp"
#include "json/shared.hpp"

namespace qmd::docx {

struct InlineNode;
struct BlockContent;

// ---------------------------------------------------------------------------
// Fields.

// A part of a field as inline nodes (inside one paragraph) or as whole blocks (spanning
// paragraphs); the record may carry either, both or neither.
struct StructuredFieldContent {
  std::optional<std::vector<InlineNode>> inline_nodes;
  std::optional<std::vector<BlockContent>> blocks;
  QMD_COMPARISON_DECLARED(StructuredFieldContent);
};

struct StructuredFieldTree {
  std::optional<double> version;  // 1 from the XML readers
  std::optional<StructuredFieldContent> code;
  std::optional<StructuredFieldContent> result;
  std::optional<std::vector<StructuredFieldTree>> children;  // the fields nested in this one
  std::optional<std::string> display_mode;
  friend bool operator==(const StructuredFieldTree&, const StructuredFieldTree&) = default;
};

// A field written as one element (w:fldSimple).
struct SimpleField {
  FixedTag<"simpleField"> type;
  std::string instruction;
  std::string field_type;   // the instruction's type word, or "UNKNOWN"
  std::vector<Run> content;  // the runs of the current result
  std::optional<bool> fld_lock;
  std::optional<bool> dirty;
  std::optional<StructuredFieldContent> structured_result;
  std::optional<StructuredFieldTree> field_tree;
  QMD_RECORD_MEMBERS_DECLARED(SimpleField);
};

// A field spread over runs between its begin, separate and end characters.
struct ComplexField {
  FixedTag<"complexField"> type;
  std::string instruction;
  std::string field_type;
  std::vector<Run> field_code;    // between begin and separate
  std::vector<Run> field_result;  // between separate and end
  std::optional<TextFormatting> formatting;
  std::optional<bool> fld_lock;
  std::optional<bool> dirty;
  std::optional<StructuredFieldContent> structured_code;
  std::optional<StructuredFieldContent> structured_result;
  std::optional<StructuredFieldTree> field_tree;
  QMD_RECORD_MEMBERS_DECLARED(ComplexField);
};

// ---------------------------------------------------------------------------
// Hyperlinks, inline content controls and the inline union.

struct Hyperlink {
  FixedTag<"hyperlink"> type;
  std::optional<std::string> r_id;
  std::optional<std::string> href;  // the external target, or "#" and the anchor
  std::optional<std::string> anchor;
  std::optional<std::string> tooltip;
  std::optional<std::string> target;  // w:tgtFrame
  std::optional<bool> history;
  std::optional<std::string> doc_location;
  std::vector<InlineNode> children;  // the runs
  // Every inline item in document order; present only when some item is not a run.
  std::optional<std::vector<InlineNode>> structured_children;
  QMD_RECORD_MEMBERS_DECLARED(Hyperlink);
};

struct InlineSdt {
  FixedTag<"inlineSdt"> type;
  SdtProperties properties;
  std::vector<InlineNode> content;
  QMD_COMPARISON_DECLARED(InlineSdt);
};

// Each member refuses every "type" but its own, so the first that reads an object is the one
// its "type" names.
struct InlineNode : std::variant<Run, Boxed<Hyperlink>, BookmarkStart, BookmarkEnd, Boxed<SimpleField>,
                                 Boxed<ComplexField>, Boxed<InlineSdt>, MathEquation, Boxed<RawInlineXml>> {
  QMD_UNION_MEMBERS_DECLARED(InlineNode);
};

// ---------------------------------------------------------------------------
// The items of a paragraph's content.

// Inline content under a tracked change: "insertion", "deletion", "moveFrom" or "moveTo".
struct TrackedInline {
  std::string type;
  TrackedChangeInfo info;
  std::vector<InlineNode> content;
  QMD_COMPARISON_DECLARED(TrackedInline);
};

// Chosen on reading by the item's "type" (see kParagraphItemKinds); written as the record it
// holds.
struct ParagraphContentItem : std::variant<InlineNode, TrackedInline, RangeStart, RangeEnd, CommentRange> {
  QMD_UNION_MEMBERS_DECLARED(ParagraphContentItem);
};

inline constexpr std::string_view kParagraphContentNeedsType = "paragraph content requires a string type";

struct ParagraphItemKind {
  std::string_view type;
  size_t index;  // in ParagraphContentItem; any other type is an InlineNode
};

inline constexpr std::array<ParagraphItemKind, 10> kParagraphItemKinds = {{
    {"insertion", 1}, {"deletion", 1}, {"moveFrom", 1}, {"moveTo", 1},
    {"moveFromRangeStart", 2}, {"moveToRangeStart", 2},
    {"moveFromRangeEnd", 3}, {"moveToRangeEnd", 3},
    {"commentRangeStart", 4}, {"commentRangeEnd", 4},
}};

// ---------------------------------------------------------------------------
// The paragraph.

struct Paragraph {
  UsualTag<"paragraph"> type;  // any text when read back
  std::optional<std::string> para_id;
  std::optional<bool> repeated_para_id;
  OptionalBox<std::string> para_id_attribute;  // rare, like the textId: both held out of line
  std::optional<uint32_t> source_ordinal;  // among the w:p elements of the part
  OptionalBox<std::string> text_id;
  std::vector<RawAttribute> extra_attributes;  // the w:p attributes not interpreted
  OptionalBox<ParagraphFormatting> formatting;
  OptionalBox<std::vector<ParagraphPropertyChange>> property_changes;
  OptionalBox<TrackedChangeInfo> p_pr_ins;  // the paragraph mark inserted
  OptionalBox<TrackedChangeInfo> p_pr_del;  // the paragraph mark deleted
  std::vector<ParagraphContentItem> content;
  OptionalBox<ListRendering> list_rendering;
  std::optional<bool> rendered_page_break_before;
  OptionalBox<SectionProperties> section_properties;  // the section this paragraph ends
  QMD_RECORD_MEMBERS_DECLARED(Paragraph);
};

// ---------------------------------------------------------------------------
// Block content controls, tables, rows and cells.

struct BlockSdt {
  std::string type = "blockSdt";  // any text when read back
  SdtProperties properties;
  std::vector<BlockContent> content;
  QMD_COMPARISON_DECLARED(BlockSdt);
};

// Cells and rows are as numerous as paragraphs in a long table, and their changes rare: what
// most of them lack is held out of line.
struct TableCell {
  UsualTag<"tableCell"> type;  // any text when read back
  OptionalBox<TableCellFormatting> formatting;
  OptionalBox<std::vector<TableCellPropertyChange>> property_changes;
  OptionalBox<TableStructuralChangeInfo> structural_change;  // inserted, deleted or merged
  std::vector<BlockContent> content;
  QMD_RECORD_MEMBERS_DECLARED(TableCell);
};

struct TableRow {
  UsualTag<"tableRow"> type;  // any text when read back
  OptionalBox<TableRowFormatting> formatting;
  OptionalBox<std::vector<TableRowPropertyChange>> property_changes;
  OptionalBox<TableStructuralChangeInfo> structural_change;  // inserted or deleted
  std::vector<TableCell> cells;
  QMD_RECORD_MEMBERS_DECLARED(TableRow);
};

struct Table {
  std::string type = "table";
  OptionalBox<TableFormatting> formatting;
  std::optional<std::vector<TablePropertyChange>> property_changes;
  std::optional<std::vector<double>> column_widths;  // twips, one per w:gridCol
  std::vector<TableRow> rows;
  QMD_RECORD_MEMBERS_DECLARED(Table);
};

// ---------------------------------------------------------------------------
// The block union. Copies of a block list share the records it holds.

struct BlockContent
    : std::variant<json::Shared<Paragraph>, json::Shared<Table>, json::Shared<BlockSdt>, json::Shared<RawInlineXml>> {
  QMD_UNION_MEMBERS_DECLARED(BlockContent);
  // Out of line: building the shared record instantiates its whole destruction.
  BlockContent(Paragraph p);
  BlockContent(Table t);
  BlockContent(BlockSdt s);
  BlockContent(RawInlineXml r);
};

inline constexpr std::string_view kBlockContentName = "BlockContent";

}  // namespace qmd::docx

