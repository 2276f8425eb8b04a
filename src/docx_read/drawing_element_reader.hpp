// The single entry of the drawing readers: what one w:drawing, w:pict or w:object of a run
// becomes in the model. It picks the reader that applies (VML rule or picture; DrawingML chart,
// shape, group, canvas or picture) and boxes its record as a run item.
#pragma once

#include <vector>

#include "base/result.hpp"
#include "docx_model/chart.hpp"
#include "docx_model/run.hpp"
#include "opc/media.hpp"
#include "opc/package_error.hpp"
#include "opc/relationships.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// What the drawings of every story of one open are read against.
struct DrawingReadContext {
  const opc::MediaTable* media = nullptr;          // none reads every picture without its data
  const ChartEntriesBuilder* charts = nullptr;     // the charts read from the package, by path
};

// Zero or one item. Nothing means this element gives nothing, so that an enclosing
// mc:AlternateContent tries its next branch: a DrawingML text box, a diagram that cannot be
// resolved, or a drawing with no picture, shape, rule or chart in it. Fails only when a chart
// relationship's target cannot be resolved.
Result<std::vector<RunContent>, opc::PackageError> read_drawing(const xml::XmlElement& element,
                                                               const opc::RelationshipMap* relationships,
                                                               const DrawingReadContext& ctx);

}  // namespace qmd::docx
