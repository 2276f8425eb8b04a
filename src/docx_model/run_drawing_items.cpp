// The members of the run items that hold drawings and charts, compiled here once with their
// records.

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

}  // namespace qmd::docx
