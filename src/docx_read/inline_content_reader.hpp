// The inline content of a paragraph and of every inline container inside it (tracked-change
// wrappers, content-control content, hyperlinks, simple fields): runs with their drawings,
// hyperlinks, bookmarks, fields, content controls, equations, range marks and raw XML.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "docx_model/story_content.hpp"
#include "opc/package_error.hpp"
#include "opc/parse_budget.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::opc {
class MediaTable;
class RelationshipMap;
}  // namespace qmd::opc

namespace qmd::docx {

// Held by pointer in the context below, so that the units that only name the readers need not
// parse the records behind them.
class ChartEntriesBuilder;
class DiagramTable;
class FormattingInterner;
struct Theme;

// The text boxes of the runs of one paragraph, in reading order, whatever container holds the
// run: the paragraph, a tracked change, a hyperlink, a content control, a simple field or a
// complex field's code or result. Each such run gets a mark of its box at the end of its content,
// which goes with every copy of the run that a field or a hyperlink keeps; once the paragraph has
// been read, each box is read and its shape takes the place of every mark of it
// (text_box_reader.hpp).
struct TextBoxMarks {
  struct Box {
    const xml::XmlElement* drawing = nullptr;
    // Among the paragraph's own w:r children; none for a run of a container inside it.
    std::optional<uint32_t> ordinal;
  };
  std::vector<Box> boxes;
  uint64_t paragraph_depth = 0;
};

// The kind of the opaque drawing item that marks a text box in a run until its shape is read;
// the mark's XML is the box's index among the paragraph's marks.
inline constexpr std::string_view kTextBoxMarkKind = "textBoxMark";

// The package's warning when a hyperlink held another one, whose text was read as the outer
// link's and whose own target was dropped.
inline constexpr std::string_view kNestedHyperlinkWarning =
    "A hyperlink nested in another hyperlink was read as part of the outer one; its own target was dropped.";

// What every inline reader needs of the story being read. The paragraph reader fills it from
// the story's own context and passes the same one to every container of the paragraph.
struct InlineReadContext {
  opc::ParseBudget* budget = nullptr;  // its nesting limit and source-ordinal flag
  std::string_view part_name;     // named in every error
  const opc::RelationshipMap* relationships = nullptr;  // of the part being read; none is allowed
  const Theme* theme = nullptr;  // for run formatting; none gives the default colour scheme
  // The charts read from the package's chart parts, by part path, for the chart drawings.
  const ChartEntriesBuilder* charts = nullptr;
  // The package's pictures by part path, for the drawings; none reads pictures without data.
  const opc::MediaTable* media = nullptr;
  // The package's diagram parts, for the drawings of diagrams, which add their warnings to it;
  // none keeps every diagram as its XML.
  DiagramTable* diagrams = nullptr;
  // Where identical formatting read from the package is shared; none keeps a record per run,
  // paragraph and cell.
  FormattingInterner* formatting = nullptr;
  // Where the paragraph being read marks its text boxes; none gives text boxes nothing.
  TextBoxMarks* text_boxes = nullptr;
};

using InlineItems = std::vector<ParagraphContentItem>;
using InlineResult = Result<InlineItems, opc::PackageError>;


// The items of `container`'s children. `depth` is the container's nesting depth (every
// container read from here is one deeper); `deletion` is set inside w:del and w:moveFrom, where
// deleted text reads as text. Fails with the "nestingDepth" or "fieldDepth" resource limit.
InlineResult read_inline_content(const xml::XmlElement& container, const InlineReadContext& ctx,
                                 uint64_t depth, bool deletion);

// The length of one node in UTF-16 code units as bookmarks and comment ranges count it: text,
// field instructions, tabs, symbols and hyphens; a field by its result; an equation by its text.
uint64_t walk_inline_nodes(const InlineNode& node);

// A w:r with its drawings in place of their placeholders.
Result<Run, opc::PackageError> read_run_with_drawings(const xml::XmlElement& run, const InlineReadContext& ctx);

// A w:hyperlink read at `depth`: its target (kept only for a safe scheme), attributes and the
// runs, bookmarks, simple fields, equations and content controls among its children.
Result<Hyperlink, opc::PackageError> read_hyperlink(const xml::XmlElement& hyperlink, const InlineReadContext& ctx,
                                               uint64_t depth);

// The href a hyperlink keeps for a relationship target: the target as stored when it is
// relative or its scheme is http, https, mailto, tel or ftp; absent otherwise.
std::optional<std::string> safe_hyperlink_target(std::string_view target);

// An m:oMath ("inline") or m:oMathPara ("block") kept as XML, with the text of its m:t elements.
MathEquation read_math(const xml::XmlElement& math);

BookmarkStart read_bookmark_start(const xml::XmlElement& element);
BookmarkEnd read_bookmark_end(const xml::XmlElement& element);

// The items a content control or a simple field keeps of what was read inside it: runs,
// hyperlinks, fields, content controls and equations.
std::vector<InlineNode> control_content(InlineItems items);

}  // namespace qmd::docx
