// Strokes, dash styles and solid paints: what the shape, line, border and decoration painters
// build their strokes and paints from. Errors are the texts that fail the page.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "json/value.hpp"
#include "raster/canvas.hpp"
#include "raster/render_budget.hpp"

namespace qmd::raster {

// A number of a free-form value: any JSON number that is finite as a 32-bit float.
Result<float, std::string> read_visual_number(const json::Value& value);
// Every element through read_visual_number; the first failing one stops the list.
Result<std::vector<float>, std::string> collect_visual_number_list(const json::Array& values);

// The dash array of a named dash style at stroke width w; none for a solid line.
Result<std::optional<std::vector<float>>, std::string> dash_pattern_for_style(std::optional<std::string_view> name,
                                                                                float w);

Result<StrokeSpec, std::string> build_stroke(float width, std::optional<std::span<const float>> dash,
                                             float miter_limit, LineCap cap, LineJoin join);

struct StrokedSegment {
  Surface& target;
  Point p1, p2;
  std::string_view color;
  std::optional<std::span<const float>> dash;
  float width = 1;
  float opacity = 1;
  Transform transform;
  const Mask* mask = nullptr;
  RenderBudget& budget;
};

// One straight segment, butt caps, miter joins with limit 4; a dash is charged to the budget
// before anything is drawn.
Status<std::string> stroke_segment(const StrokedSegment& segment);

// The length of the path's control polygon: what a dashed outline is charged by.
float path_polygon_length(const Path& path);

Result<Paint, std::string> solid_paint_for(std::string_view color, float opacity);

// translate(cx, cy) · scale(sx, sy) · translate(−cx, −cy).
Transform scale_about_point(float sx, float sy, float cx, float cy);

}  // namespace qmd::raster
