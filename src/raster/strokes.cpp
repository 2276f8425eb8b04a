/*
 * Turns untyped numbers, dash names, widths and colours into checked stroke and paint values, and
 * strokes single straight segments with them. Failures come back as text, so a caller tests each
 * result before using it. A dash passes from a style name or a number list into build_stroke,
 * which decides whether the pattern is usable; stroke_segment then charges it to the budget and
 * draws.
 */
#include "raster/strokes.hpp"

#include <algorithm>
#include <cmath>

namespace qmd::raster {

// The narrowing to 32 bits can fail for a number that is a valid double, such as 1e300, so the
// type check alone is not enough.
Result<float, std::string> read_visual_number(const json::Value& value) {
  if (!value.is_number()) return make_err(std::string("visual field must be a number"));
  auto narrowed = double_to_f32(value.to_double());
  if (!narrowed) return make_err(std::string("visual field is outside the raster coordinate range"));
  return *narrowed;
}

Result<std::vector<float>, std::string> collect_visual_number_list(const json::Array& values) {
  std::vector<float> out;
  out.reserve(values.size());
  for (const json::Value& v : values) {
    auto n = read_visual_number(v);
    if (!n) return n.take_error();
    out.push_back(*n);
  }
  return out;
}

// Dash lengths scale with w but have floors, so thin lines keep visible gaps: "dash" gives {6, 4}
// at w = 2 and {2, 2} at w = 0.5. The short mark of the dash-dot styles is w itself, without a
// floor.
Result<std::optional<std::vector<float>>, std::string> dash_pattern_for_style(std::optional<std::string_view> name,
                                                                                float w) {
  // fmax so that a NaN product gives the minimum.
  const float on3 = std::fmax(3 * w, 2.0f), off = std::fmax(2 * w, 2.0f);
  const std::string_view n = name.value_or("");
  const auto is = [&](std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), n) != names.end();
  };
  using Dash = std::optional<std::vector<float>>;
  // An absent name and an empty one both mean solid. Names are matched exactly, case included, and
  // an unknown one is an error.
  if (is({"", "solid"})) return Dash();
  if (is({"dot", "dotted", "sysDot"})) return Dash({std::fmax(w, 1.0f), off});
  if (is({"dash", "dashed", "sysDash", "dashSmallGap"})) return Dash({on3, off});
  if (is({"lgDash", "dashLong", "dashLongHeavy"})) return Dash({std::fmax(6 * w, 4.0f), off});
  if (is({"dashDot", "lgDashDot", "sysDashDot", "dashDotHeavy"})) return Dash({on3, off, w, off});
  if (is({"dashDotDot", "lgDashDotDot", "sysDashDotDot", "dashDotDotHeavy"})) return Dash({on3, off, w, off, w, off});
  return make_err("unsupported shape dash style: " + std::string(n));
}

Result<StrokeSpec, std::string> build_stroke(float width, std::optional<std::span<const float>> dash,
                                             float miter_limit, LineCap cap, LineJoin join) {
  if (!std::isfinite(width) || width < 0) return make_err(std::string("stroke width must be finite and non-negative"));
  // A width of -0.0 passes the check above; fabs makes it plain zero.
  StrokeSpec spec{std::fabs(width), miter_limit, cap, join, {}};
  if (dash) {
    // The entries must come in on/off pairs, none negative, with a finite sum above zero. {3, 0}
    // passes, while {3, 2, 1} and {0, 0} are refused. A NaN entry slips past v < 0 but makes the
    // sum NaN, which is refused.
    float sum = 0;
    bool valid = dash->size() >= 2 && dash->size() % 2 == 0;
    for (float v : *dash) {
      if (v < 0) valid = false;
      sum += v;
    }
    if (!valid || !std::isfinite(sum) || !(sum > 0)) return make_err(std::string("invalid stroke dash pattern"));
    spec.dash.assign(dash->begin(), dash->end());
  }
  return spec;
}

Status<std::string> stroke_segment(const StrokedSegment& s) {
  auto stroke = build_stroke(s.width, s.dash, 4.0f, LineCap::butt, LineJoin::miter);
  if (!stroke) return stroke.take_error();
  if (s.dash) {
    // The length is measured before s.transform is applied. build_stroke has already accepted the
    // dash, so the estimate works on a positive sum.
    const float length = std::hypot(s.p2.x - s.p1.x, s.p2.y - s.p1.y);
    QMD_TRY(s.budget.charge_path_elements(estimate_dash_segments(*s.dash, length)));
  }
  Path path;
  path.move_to(s.p1);
  path.line_to(s.p2);
  if (!path.has_bounds()) return make_err(std::string("line has no drawable segment"));
  auto paint = solid_paint_for(s.color, s.opacity);
  if (!paint) return paint.take_error();
  stroke_path(s.target, path, *stroke, *paint, s.transform, s.mask);
  return Ok{};
}

float path_polygon_length(const Path& path) {
  const auto& pts = path.points();
  float total = 0;
  Point current, start;
  // Index of the next unread point: move and line take one, quad two, cubic three, close none.
  size_t i = 0;
  const auto add = [&](Point a, Point b) { total += std::hypot(b.x - a.x, b.y - a.y); };
  for (PathVerb verb : path.verbs()) {
    switch (verb) {
      case PathVerb::move: current = start = pts[i++]; break;
      case PathVerb::line: add(current, pts[i]); current = pts[i++]; break;
      case PathVerb::quad:
        add(current, pts[i]), add(pts[i], pts[i + 1]);
        current = pts[i + 1], i += 2;
        break;
      case PathVerb::cubic:
        add(current, pts[i]), add(pts[i], pts[i + 1]), add(pts[i + 1], pts[i + 2]);
        current = pts[i + 2], i += 3;
        break;
      // Closing adds the edge back to the start of the subpath: (0,0), (3,0), (3,4) and close give
      // 3 + 4 + 5 = 12.
      case PathVerb::close: add(current, start); current = start; break;
    }
  }
  return total;
}

Result<Paint, std::string> solid_paint_for(std::string_view color, float opacity) {
  auto c = color_with_opacity(color, opacity);
  if (!c) return c.take_error();
  return Paint(*c);
}

// The rightmost transform acts first, so (cx, cy) stays fixed: with sx = 2 and cx = 10, x = 12
// goes to 2, 4, then 14.
Transform scale_about_point(float sx, float sy, float cx, float cy) {
  return Transform::translate(cx, cy).after(Transform::scale(sx, sy)).after(Transform::translate(-cx, -cy));
}

}  // namespace qmd::raster
