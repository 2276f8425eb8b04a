// The members of the run items that hold drawings and charts and of the drawing records they hold,
// compiled here once.

#include "docx_model/chart.hpp"
#include "docx_model/drawing_image.hpp"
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

}  // namespace qmd::docx
