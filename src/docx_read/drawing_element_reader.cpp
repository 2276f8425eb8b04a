/*
 * Routes one drawing element to the reader that fits it and wraps the result as at most one run
 * item. VML elements go straight to the VML reader; everything else is tried as text box, chart,
 * diagram, shape and picture, in that order, and the first that applies decides. Charts and
 * diagrams need the relationships, since their content sits in other parts of the package. When
 * such a part is not at hand, the drawing is kept as its XML instead of being dropped.
 */
#include "docx_read/drawing_element_reader.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "docx_model/drawing_image.hpp"
#include "docx_model/drawing_shape.hpp"
#include "docx_read/diagram_nodes.hpp"
#include "docx_read/diagram_reader.hpp"
#include "docx_read/drawing_placement.hpp"
#include "docx_read/drawing_properties.hpp"
#include "docx_read/graphic_reader.hpp"
#include "docx_read/vml_drawing_reader.hpp"
#include "xml/xml_capture.hpp"

namespace qmd::docx {

using namespace qmd::xml;
using namespace qmd::opc;

namespace {

constexpr std::string_view kChartRelationshipType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart";

using Items = std::vector<RunContent>;

// Follows the one direct path from the drawing to its graphic data under exact prefixes, an inline
// wrapper before an anchored one; null as soon as a step is missing.
const XmlElement* graphic_data_of(const XmlElement& drawing) {
  const XmlElement* wrapper = child_exact(drawing.children, "wp:inline");
  if (!wrapper) wrapper = child_exact(drawing.children, "wp:anchor");
  if (!wrapper) return nullptr;
  const XmlElement* graphic = child_exact(wrapper->children, "a:graphic");
  return graphic ? child_exact(graphic->children, "a:graphicData") : nullptr;
}

// Looks only at direct children, by local name, so the prefix does not matter.
bool holds_shape_content(const XmlElement& graphic_data) {
  for (const XmlNode& child : graphic_data.children) {
    if (!child.is_element()) continue;
    const std::string_view local = local_name(child.as_element().name);
    if (local == "spTree" || local == "grpSp" || local == "wsp" || local == "wgp" || local == "wpc") return true;
  }
  return false;
}

// An initializer list would copy the item; push_back moves it.
Items one(RunContent item) {
  Items items;
  items.push_back(std::move(item));
  return items;
}

Items opaque(const XmlElement& drawing) {
  return one(OpaqueDrawingItem{"drawing", element_xml_string(drawing)});
}

// The chart a qualifying chart reference names, placed; an opaque item keeping the drawing when
// its part was not read; none when the reference does not qualify.
Result<std::optional<Items>, PackageError> read_chart_drawing(const XmlElement& drawing,
                                                              const RelationshipMap& relationships,
                                                              const DrawingReadContext& ctx) {
  const XmlElement* chart = find_descendant(drawing, "chart");
  if (!chart) return std::optional<Items>();
  const auto rid = attribute_value(*chart, "r", "id");
  if (!rid) return std::optional<Items>();
  const Relationship* relationship = relationships.find(*rid);
  // An external target is no part of this package, so the drawing goes on to the other readers.
  if (!relationship || relationship->type != kChartRelationshipType ||
      relationship->target_mode == TargetMode::External) {
    return std::optional<Items>();
  }
  QMD_TRY_ASSIGN(std::string path, drawing_part_path(relationship->target));
  const Chart* found = nullptr;
  if (ctx.charts) {
    found = ctx.charts->find(path);
    // The table may key the chart relative to the word folder: "word/charts/chart1.xml" is tried
    // again as "charts/chart1.xml".
    if (!found && path.starts_with("word/")) found = ctx.charts->find(std::string_view(path).substr(5));
  }
  if (!found) return std::optional<Items>(opaque(drawing));
  // Copied because the table's chart is shared: two drawings may name the same chart, each with
  // its own placement, size and XML.
  Chart placed = *found;
  apply_chart_placement(placed, drawing.children);
  placed.r_id = std::string(*rid);
  placed.path = std::move(path);
  if (auto extent = drawing_extent(drawing.children)) placed.size = ImageSize{extent->first, extent->second};
  placed.drawing_xml = element_xml_string(drawing);
  return std::optional<Items>(one(ChartRunItem(std::move(placed))));
}

// A diagram's group shape. One that gives no shape keeps the drawing whole, so that a save
// writes back what the package held.
Result<Items, PackageError> read_diagram_drawing(const XmlElement& drawing, const XmlElement& rel_ids,
                                                 const RelationshipMap& relationships, const DrawingReadContext& ctx) {
  if (!ctx.diagrams || !ctx.budget) return opaque(drawing);
  QMD_TRY_ASSIGN(std::optional<Shape> shape, read_diagram(drawing, rel_ids, relationships, *ctx.budget, *ctx.diagrams));
  if (!shape) return opaque(drawing);
  return one(ShapeItem(std::move(*shape)));
}

Result<Items, PackageError> read_drawingml(const XmlElement& drawing, const RelationshipMap* relationships,
                                           const DrawingReadContext& ctx, const MediaTable& media) {
  // Must come first: a text box is also shape content, and reading it here would keep an enclosing
  // mc:AlternateContent from trying its next branch.
  if (is_text_box_drawing(drawing.children)) return Items{};
  const XmlElement* diagram = find_descendant_shallow(drawing, "relIds");
  if (relationships) {
    QMD_TRY_ASSIGN(auto chart, read_chart_drawing(drawing, *relationships, ctx));
    // An empty optional means "not a chart, go on"; a set one, even holding an opaque item, ends
    // the search.
    if (chart) return std::move(*chart);
    if (diagram) return read_diagram_drawing(drawing, *diagram, *relationships, ctx);
  } else if (diagram) {
    return Items{};
  }
  if (const XmlElement* graphic_data = graphic_data_of(drawing); graphic_data && holds_shape_content(*graphic_data)) {
    std::optional<Shape> shape = read_graphic(drawing.children);
    // Shape content that gives no shape ends here; the picture reader is not tried on it.
    if (!shape) return Items{};
    // Picture fills hold only a relationship id at this point, so without relationships they stay
    // unresolved.
    if (relationships) resolve_shape_picture_fills(*shape, *relationships, media, 0);
    apply_drawing_properties(*shape, drawing);
    return one(ShapeItem(std::move(*shape)));
  }
  if (std::optional<Image> image = read_picture_drawing(drawing.children, relationships, media)) {
    return one(DrawingItem(std::move(*image)));
  }
  return Items{};
}

}  // namespace

Result<std::vector<RunContent>, PackageError> read_drawing(const XmlElement& element,
                                                           const RelationshipMap* relationships,
                                                           const DrawingReadContext& ctx) {
  // Static, so that the reference below stays valid when the context has no media table.
  static const MediaTable no_media;
  const MediaTable& media = ctx.media ? *ctx.media : no_media;
  const std::string_view local = local_name(element.name);
  if (local != "object" && local != "pict") return read_drawingml(element, relationships, ctx, media);
  std::optional<VmlDrawing> vml = read_vml_drawing(element, relationships, media);
  if (!vml) return Items{};
  // A VML result is either a rule or a picture; std::get would throw if the variant ever gained a
  // third alternative.
  if (auto* rule = std::get_if<HorizontalRule>(&*vml)) return one(HorizontalRuleItem(std::move(*rule)));
  return one(DrawingItem(std::move(std::get<Image>(*vml))));
}

}  // namespace qmd::docx
