// The single entry of the drawing readers: what one w:drawing, w:pict or w:object of a run
// becomes in the model. It picks the reader that applies (VML rule or picture; DrawingML chart,
// shape, group, canvas or picture) and boxes its record as a run item.
#pragma once

#include <vector>

#include "base/result.hpp"
#include "docx_model/chart.hpp"
#include "docx_model/run.hpp"
#include "docx_read/diagram_parts.hpp"
#include "opc/media.hpp"
#include "opc/package_error.hpp"
#include "opc/parse_budget.hpp"
#include "opc/relationships.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// What the drawings of every story of one open are read against.
struct DrawingReadContext {
  const opc::MediaTable* media = nullptr;          // none reads every picture without its data
  const ChartEntriesBuilder* charts = nullptr;     // the charts read from the package, by path
  // The diagram parts, and the warnings their drawings add; none, or no budget to parse them
  // under, keeps every diagram as its XML.
  DiagramTable* diagrams = nullptr;
  opc::ParseBudget* budget = nullptr;
};

// Zero or one item. Nothing means this element gives nothing, so that an enclosing
// mc:AlternateContent tries its next branch: a DrawingML text box, a diagram in a story without
// relationships, or a drawing with no picture, shape, rule or chart in it. A diagram that gives
// no shape stays as its XML. Fails when a chart relationship's target cannot be resolved, or a
// diagram's drawing or data part does not parse.
Result<std::vector<RunContent>, opc::PackageError> read_drawing(const xml::XmlElement& element,
                                                               const opc::RelationshipMap* relationships,
                                                               const DrawingReadContext& ctx);

}  // namespace qmd::docx
