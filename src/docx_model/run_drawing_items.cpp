// The members of the run items that hold drawings and charts and of the drawing records they hold,
// compiled here once.

#include "docx_model/chart.hpp"
#include "docx_model/drawing_image.hpp"
#include "docx_model/drawing_paint.hpp"
#include "docx_model/drawing_shape.hpp"
#include "docx_model/run.hpp"

namespace qmd::docx {

#define QMD_DRAWING_RUN_ITEM(Item, Payload, member)                                         \
  Item::Item() noexcept = default;                                                         \
  Item::Item(Payload payload) : member(std::move(payload)) {}                              \
  QMD_SPECIAL_MEMBERS_DEFINED(Item)                                                        \
  bool operator==(const Item& a, const Item& b) { return a.member == b.member; }

QMD_DRAWING_RUN_ITEM(DrawingItem, Image, image)
QMD_DRAWING_RUN_ITEM(ShapeItem, Shape, shape)
QMD_DRAWING_RUN_ITEM(HorizontalRuleItem, HorizontalRule, rule)
QMD_DRAWING_RUN_ITEM(ChartRunItem, Chart, chart)

#undef QMD_DRAWING_RUN_ITEM

// The drawing records themselves, whose members every unit that built, held or dropped one
// compiled again.
QMD_SPECIAL_MEMBERS_DEFINED(Image)
QMD_COMPARISON_DEFINED(Image)
QMD_SPECIAL_MEMBERS_DEFINED(Shape)
QMD_SPECIAL_MEMBERS_DEFINED(ChartSeries)
QMD_COMPARISON_DEFINED(ChartSeries)
QMD_SPECIAL_MEMBERS_DEFINED(ChartAxis)
QMD_COMPARISON_DEFINED(ChartAxis)
QMD_SPECIAL_MEMBERS_DEFINED(Chart)
QMD_COMPARISON_DEFINED(Chart)

// The paints, the outline and the scene node, and the boxes the drawing records hold out of line.
QMD_SPECIAL_MEMBERS_DEFINED(ShapeFillPaint)
QMD_COMPARISON_DEFINED(ShapeFillPaint)
QMD_SPECIAL_MEMBERS_DEFINED(ShapeStrokePaint)
QMD_COMPARISON_DEFINED(ShapeStrokePaint)
QMD_SPECIAL_MEMBERS_DEFINED(ShapeOutline)
QMD_COMPARISON_DEFINED(ShapeOutline)
QMD_SPECIAL_MEMBERS_DEFINED(DrawingSceneNode)
// By hand: the node holds a list of itself, and clang 14 crashes defaulting such a comparison
// outside the record.
bool operator==(const DrawingSceneNode& a, const DrawingSceneNode& b) {
  return a.kind == b.kind && a.id == b.id && a.name == b.name && a.shape == b.shape && a.children == b.children &&
         a.transform == b.transform && a.fill == b.fill && a.effects == b.effects &&
         a.relationship_id == b.relationship_id;
}
QMD_BOX_MEMBERS_DEFINED(ImageEffects)
QMD_BOX_MEMBERS_DEFINED(ImageHyperlink)
QMD_BOX_MEMBERS_DEFINED(ImagePosition)
QMD_BOX_MEMBERS_DEFINED(ShapeOutline)
QMD_BOX_MEMBERS_DEFINED(Image)
QMD_BOX_MEMBERS_DEFINED(ShapeFillPaint)
QMD_BOX_MEMBERS_DEFINED(ShapeStrokePaint)
QMD_BOX_MEMBERS_DEFINED(ShapeTextBody)
QMD_BOX_MEMBERS_DEFINED(ShapeTextBodyProperties)
QMD_BOX_MEMBERS_DEFINED(DrawingScene)
QMD_BOX_MEMBERS_DEFINED(Shape)

}  // namespace qmd::docx
