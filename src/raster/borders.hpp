// Border lines in the fifteen styles of the display list, page borders, and the outlines the
// image painter draws over an image (its border and its tracked-change mark).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "display_list/display_page.hpp"
#include "display_list/revision_records.hpp"
#include "display_list/shape_parts.hpp"
#include "json/value.hpp"
#include "raster/canvas.hpp"
#include "raster/render_budget.hpp"

namespace qmd::raster {

struct Segment {
  Point p1, p2;
};

// The dash of a dashed style at width W when no custom dash is given; none for solid and for the
// styles that are not dashed.
std::optional<std::vector<float>> border_dash_pattern(display::BorderLineStyle style, float W);

// One of the parallel lines of a compound style: moved by offset along the normal, its own width.
struct OffsetLine {
  float offset = 0, width = 0;
  friend bool operator==(const OffsetLine&, const OffsetLine&) = default;
};
// The lines of double, triple, thinThick and thickThin in the order they are stroked; none for
// the other styles.
std::vector<OffsetLine> compound_border_lines(display::BorderLineStyle style, float W);

struct WaveShape {
  float amplitude = 0, period = 0, half_period = 0, stroke_width = 0;
  std::vector<float> offsets;  // one line per offset
};
WaveShape wave_shape(display::BorderLineStyle style, float W);

struct BorderLine {
  Surface& target;
  Segment segment;
  std::string_view color;
  display::BorderLineStyle style = display::BorderLineStyle::solid;
  float width = 1;
  float opacity = 1;
  std::optional<std::string_view> secondary_color;
  std::optional<std::span<const float>> custom_dash;
  Transform transform;
  const Mask* mask = nullptr;
  RenderBudget& budget;
};

Status<std::string> paint_border_line(const BorderLine& line);

Status<std::string> paint_page_border_side(Surface& target, Segment segment, const display::PageBorderSide& side,
                                           RenderBudget& budget);
// The present sides in the order top, right, bottom, left; the first failing side stops.
Status<std::string> paint_page_border_box(Surface& target, const display::PageBorderPrimitive& border,
                                          RenderBudget& budget);

struct ImageBox {
  float x = 0, y = 0, w = 0, h = 0;
};

// The metadata `border` of an image (null when absent), drawn over the image.
Status<std::string> paint_image_border(Surface& target, const json::Value* border, ImageBox box, float opacity,
                                       const Transform& transform, const Mask* mask, RenderBudget& budget);
// The outline of an inserted or deleted image (and a diagonal for a deleted one).
Status<std::string> paint_image_revision_mark(Surface& target, std::optional<display::RevisionKind> kind, ImageBox box,
                                              float opacity, const Transform& transform, const Mask* mask,
                                              RenderBudget& budget);

}  // namespace qmd::raster
