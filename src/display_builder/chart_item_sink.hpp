// The chart geometry's items turned into display-list primitives, one each, in the order the
// geometry sends them: rectangles, text runs with a CSS font, lines and path shapes, every number
// to the thousandth.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display_list/primitive.hpp"
#include "display_list/primitive_metadata.hpp"
#include "drawingml/chart_items.hpp"

namespace qmd::display_builder {

// The receiver handed to the geometry for one chart on one page. Every primitive but a line holds
// the chart's metadata, made once and shared; a shape takes the chart's "decorative" as its own
// flag instead of as a metadata key.
class ChartItemSink final : public drawingml::chart::ChartSink {
 public:
  ChartItemSink(std::vector<display::Primitive>& primitives, const display::PrimitiveMetadata& base);

  void chart_item(drawingml::chart::ChartItem item) override;

 private:
  std::vector<display::Primitive>& primitives_;
  display::HeldMetadata metadata_;
  display::HeldMetadata shape_metadata_;
  bool decorative_ = false;
};

// The CSS font of a chart text: "[italic ]<weight> <size>px <family>", the size in its shortest
// plain decimal.
std::string chart_font_text(bool italic, uint16_t weight, double size, std::string_view family);

}  // namespace qmd::display_builder
