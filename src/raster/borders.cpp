/*
 * Strokes straight border lines, page borders and image outlines onto a surface, returning a
 * status that carries an error message on failure. A page border box is split into sides, a side's
 * style name is turned into a line style, and each side is painted as one border line. The line
 * painter computes a unit normal and then picks a plain or dashed stroke, parallel offset strokes,
 * a two-tone pair or a wave. Image borders and revision marks bypass that choice and stroke a
 * rectangle directly. Nothing is rolled back: strokes made before an error stay on the surface.
 */
#include "raster/borders.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "raster/strokes.hpp"

namespace qmd::raster {

using display::BorderLineStyle;

namespace {

Point offset_point(Point p, Point n, float by) { return {p.x + n.x * by, p.y + n.y * by}; }

Status<std::string> solid_line(const BorderLine& line, Point n, float offset, float width) {
  return stroke_segment({line.target, offset_point(line.segment.p1, n, offset), offset_point(line.segment.p2, n, offset),
                         line.color, std::nullopt, width, line.opacity, line.transform, line.mask, line.budget});
}

// The negated test also rejects NaN, which fails both comparisons.
bool unit_channels(const Color& c) {
  for (float v : {c.r, c.g, c.b, c.a})
    if (!(v >= 0 && v <= 1)) return false;
  return true;
}

// Moves every channel, alpha included, 55% of the way to 1, so 0 becomes 0.55 and 0.5 becomes
// 0.775. The range test looks at the result, not the input: a channel of 2 gives 1.45, and the
// whole colour is then returned unmixed.
Color light_mix(const Color& c) {
  const auto mix = [](float v) { return v + (1 - v) * 0.55f; };
  const Color out{mix(c.r), mix(c.g), mix(c.b), mix(c.a)};
  return unit_channels(out) ? out : c;
}

// Scales the colour channels to 55% but raises alpha towards 1, so an alpha of 0.5 becomes 0.725.
// As in light_mix, a result out of range gives back the input.
Color dark_mix(const Color& c) {
  const Color out{c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, c.a + (1 - c.a) * 0.45f};
  return unit_channels(out) ? out : c;
}

StrokeSpec own_stroke(float width) { return StrokeSpec{width, 4, LineCap::butt, LineJoin::miter, {}}; }

// Draws two parallel half-width strokes, one light and one dark. At width 4 they are 2 wide and
// centred at -1 and +1, so they meet on the segment and cover -2 to 2. Below width 1 the 0.5 floor
// on the stroke makes them overlap.
Status<std::string> three_dimensional(const BorderLine& line, Point n) {
  auto color = parse_color(line.color);
  if (!color) return color.take_error();
  Color light = light_mix(*color);
  // A secondary colour replaces only the light half; the dark half is still derived from the main
  // colour.
  if (line.secondary_color) {
    auto secondary = parse_color(*line.secondary_color);
    if (!secondary) return secondary.take_error();
    light = *secondary;
  }
  const Color dark = dark_mix(*color);
  const bool dark_first = line.style == BorderLineStyle::groove || line.style == BorderLineStyle::inset;
  const StrokeSpec stroke = own_stroke(std::max(line.width / 2, 0.5f));
  for (const float o : {-line.width / 4, line.width / 4}) {
    // Groove and inset put the dark half at the negative offset, ridge and outset at the positive
    // one.
    Color half = (o < 0) == dark_first ? dark : light;
    // Opacity is applied after mixing, because both mixes change alpha themselves.
    half.a = std::clamp(alpha_with_opacity(half.a, line.opacity), 0.0f, 1.0f);
    Path path;
    path.move_to(offset_point(line.segment.p1, n, o));
    path.line_to(offset_point(line.segment.p2, n, o));
    if (!path.has_bounds()) return make_err(std::string("line has no drawable segment"));
    stroke_path(line.target, path, stroke, half, line.transform, line.mask);
  }
  return Ok{};
}

// Builds one path per offset from quadratic curves, each spanning half a period and bulging to
// alternate sides. With width 2 and length 20 the half period is 4, which gives five curves per
// line.
Status<std::string> wave(const BorderLine& line, Point n, float length) {
  // Must come before the direction vector below, which divides by length.
  if (length == 0) return Ok{};
  const WaveShape shape = wave_shape(line.style, line.width);
  const uint64_t per_line = saturating_u64(std::ceil(static_cast<double>(length / shape.half_period)));
  // Charged before any path is built, so a line too long for the budget is refused before memory
  // is spent on it. The saturating steps keep a huge count from wrapping to a small charge.
  QMD_TRY(line.budget.charge_work(
      saturating_mul(saturating_mul(kBytesPerPathElement, per_line), shape.offsets.size())));
  auto color = parse_color(line.color);
  if (!color) return color.take_error();
  color->a = std::clamp(alpha_with_opacity(color->a, line.opacity), 0.0f, 1.0f);
  const Point u{(line.segment.p2.x - line.segment.p1.x) / length, (line.segment.p2.y - line.segment.p1.y) / length};
  const Point p1 = line.segment.p1;
  // Maps a distance t along the segment and an offset o along the normal to a point.
  const auto along = [&](float t, float o) { return Point{p1.x + u.x * t + n.x * o, p1.y + u.y * t + n.y * o}; };
  for (const float o : shape.offsets) {
    Path path;
    path.move_to(along(0, o));
    float sign = 1;
    for (float t = 0; t < length;) {
      const float next = std::min(t + shape.half_period, length);
      // The control point sits a full amplitude off the line, so the curve itself peaks at half of
      // that. The last curve may be shorter than half a period but keeps the same control height.
      path.quad_to(along((t + next) / 2, o + sign * shape.amplitude), along(next, o));
      sign = -sign;
      // A half period lost to rounding at this length would never reach the end.
      if (!(next > t)) break;
      t = next;
    }
    if (!path.has_bounds()) return make_err(std::string("wave border has no drawable path"));
    stroke_path(line.target, path, own_stroke(shape.stroke_width), *color, line.transform, line.mask);
  }
  return Ok{};
}

}  // namespace

// Lengths alternate between drawn and skipped. Width 3 gives 3, 3 for dotted, 12, 6 for dashed and
// 12, 4.5, 3, 4.5 for dashDot. Only dotted and dashed have minimum lengths, 1 and 2.
std::optional<std::vector<float>> border_dash_pattern(BorderLineStyle style, float W) {
  switch (style) {
    case BorderLineStyle::dotted: return std::vector<float>{std::max(W, 1.0f), std::max(W, 1.0f)};
    case BorderLineStyle::dashed: return std::vector<float>{std::max(4 * W, 2.0f), std::max(2 * W, 2.0f)};
    case BorderLineStyle::dashDot: return std::vector<float>{4 * W, 1.5f * W, W, 1.5f * W};
    case BorderLineStyle::dashDotDot: return std::vector<float>{4 * W, 1.5f * W, W, 1.5f * W, W, 1.5f * W};
    default: return std::nullopt;
  }
}

std::vector<OffsetLine> compound_border_lines(BorderLineStyle style, float W) {
  const float third = std::max(W / 3, 0.5f);
  switch (style) {
    case BorderLineStyle::double_: return {{-0.5f * W, third}, {0.5f * W, third}};
    case BorderLineStyle::triple: return {{-W, third}, {0, third}, {W, third}};
    // At W 4 the thin line is 1 wide at -1.8 and the thick one 2.2 wide at 1.2, which leaves a gap
    // of 1.4. thickThin is the mirror image.
    case BorderLineStyle::thinThick: return {{-0.45f * W, std::max(0.25f * W, 0.5f)}, {0.3f * W, std::max(0.55f * W, 0.75f)}};
    case BorderLineStyle::thickThin: return {{-0.3f * W, std::max(0.55f * W, 0.75f)}, {0.45f * W, std::max(0.25f * W, 0.5f)}};
    default: return {};
  }
}

// The floors keep thin waves visible: at W 0.5 the amplitude is 1, the period 4 and the stroke
// 0.5. A double wave sets its two lines one amplitude either side of the segment, with strokes
// half as wide.
WaveShape wave_shape(BorderLineStyle style, float W) {
  WaveShape shape;
  shape.amplitude = std::max(W, 1.0f);
  shape.period = std::max(4 * W, 4.0f);
  shape.half_period = shape.period / 2;
  if (style == BorderLineStyle::doubleWave) {
    shape.offsets = {-shape.amplitude, shape.amplitude};
    shape.stroke_width = std::max(W / 2, 0.5f);
  } else {
    shape.offsets = {0};
    shape.stroke_width = std::max(W, 0.5f);
  }
  return shape;
}

Status<std::string> paint_border_line(const BorderLine& line) {
  const float dx = line.segment.p2.x - line.segment.p1.x, dy = line.segment.p2.y - line.segment.p1.y;
  const float length = std::hypot(dx, dy);
  // The floor avoids dividing by zero for a segment without length, whose normal then becomes
  // zero. wave gets the unfloored length, since it tests for exactly 0.
  const float scale = std::max(length, 1.1920929e-7f);
  // The normal depends on the segment's direction: left to right gives (0, 1), top to bottom gives
  // (-1, 0). Swapping the end points therefore swaps the sides of every asymmetric style.
  const Point n{-dy / scale, dx / scale};
  switch (line.style) {
    case BorderLineStyle::solid:
    case BorderLineStyle::dotted:
    case BorderLineStyle::dashed:
    case BorderLineStyle::dashDot:
    case BorderLineStyle::dashDotDot: {
      const std::optional<std::vector<float>> pattern = border_dash_pattern(line.style, line.width);
      // A custom dash wins over the style's own pattern, and applies to solid too. The span may
      // point into pattern, which must stay alive until the stroke is done.
      std::optional<std::span<const float>> dash = line.custom_dash;
      if (!dash && pattern) dash = std::span<const float>(*pattern);
      return stroke_segment({line.target, line.segment.p1, line.segment.p2, line.color, dash, line.width, line.opacity,
                             line.transform, line.mask, line.budget});
    }
    case BorderLineStyle::double_:
    case BorderLineStyle::triple:
    case BorderLineStyle::thinThick:
    case BorderLineStyle::thickThin:
      for (const OffsetLine& l : compound_border_lines(line.style, line.width)) QMD_TRY(solid_line(line, n, l.offset, l.width));
      return Ok{};
    case BorderLineStyle::groove:
    case BorderLineStyle::ridge:
    case BorderLineStyle::inset:
    case BorderLineStyle::outset: return three_dimensional(line, n);
    case BorderLineStyle::wave:
    case BorderLineStyle::doubleWave: return wave(line, n, length);
  }
  return Ok{};
}

// Style names must match the table exactly, and any other name is an error. A width below 0.5,
// zero included, is drawn at 0.5.
Status<std::string> paint_page_border_side(Surface& target, Segment segment, const display::PageBorderSide& side,
                                           RenderBudget& budget) {
  static constexpr std::pair<std::string_view, BorderLineStyle> kStyles[] = {
      {"solid", BorderLineStyle::solid},   {"double", BorderLineStyle::double_}, {"dotted", BorderLineStyle::dotted},
      {"dashed", BorderLineStyle::dashed}, {"groove", BorderLineStyle::groove},  {"ridge", BorderLineStyle::ridge},
      {"inset", BorderLineStyle::inset},   {"outset", BorderLineStyle::outset}};
  const auto* style = std::find_if(std::begin(kStyles), std::end(kStyles), [&](const auto& s) { return s.first == side.style; });
  if (style == std::end(kStyles)) return make_err("unsupported page border style: " + side.style);
  auto width = number_to_f32(side.width);
  if (!width) return width.take_error();
  // Filled by position, so the values must follow the field order of BorderLine.
  return paint_border_line({target, segment, side.color, style->second, std::max(*width, 0.5f), 1.0f, std::nullopt,
                            std::nullopt, Transform{}, nullptr, budget});
}

Status<std::string> paint_page_border_box(Surface& target, const display::PageBorderPrimitive& border,
                                          RenderBudget& budget) {
  float v[4];
  const display::DisplayNumber* numbers[4] = {&border.x, &border.y, &border.w, &border.h};
  // All four numbers are converted before any side is painted, so a bad one leaves the surface
  // untouched.
  for (int i = 0; i < 4; ++i) {
    auto f = number_to_f32(*numbers[i]);
    if (!f) return f.take_error();
    v[i] = *f;
  }
  const float x = v[0], y = v[1], r = v[0] + v[2], b = v[1] + v[3];
  const std::pair<const std::optional<display::PageBorderSide>*, Segment> sides[] = {
      {&border.top, {{x, y}, {r, y}}},
      {&border.right, {{r, y}, {r, b}}},
      {&border.bottom, {{x, b}, {r, b}}},
      {&border.left, {{x, y}, {x, b}}}};
  for (const auto& [side, segment] : sides)
    if (*side) QMD_TRY(paint_page_border_side(target, segment, **side, budget));
  return Ok{};
}

// Strokes the box outline. Unknown fields are refused first, even when there is no width and so
// nothing to draw.
Status<std::string> paint_image_border(Surface& target, const json::Value* border, ImageBox box, float opacity,
                                       const Transform& transform, const Mask* mask, RenderBudget& budget) {
  if (!border) return Ok{};
  if (!border->is_object()) return make_err(std::string("image border must be an object"));
  const json::Object& fields = border->as_object();
  for (const json::ObjectMember& m : fields)
    if (m.key != "color" && m.key != "dash" && m.key != "style" && m.key != "width")
      return make_err("unsupported image border field: " + m.key);
  const json::Value* width_value = fields.find("width");
  if (!width_value) return Ok{};
  auto width = read_visual_number(*width_value);
  if (!width) return width.take_error();
  // Written as a negation so that NaN, like zero and negative widths, draws nothing.
  if (!(*width > 0)) return Ok{};
  const json::Value* color_value = fields.find("color");
  // A missing or non-string colour falls back to black.
  const std::string_view color =
      color_value && color_value->is_string() ? std::string_view(color_value->as_string()) : "#000000";
  std::optional<std::vector<float>> dash;
  // A dash field takes priority and must be an array; style is consulted only without one, and is
  // ignored unless it is a string.
  if (const json::Value* d = fields.find("dash")) {
    if (!d->is_array()) return make_err(std::string("visual field must be a number array"));
    auto list = collect_visual_number_list(d->as_array());
    if (!list) return list.take_error();
    dash = std::move(*list);
  } else if (const json::Value* s = fields.find("style"); s && s->is_string()) {
    auto pattern = dash_pattern_for_style(std::string_view(s->as_string()), *width);
    if (!pattern) return pattern.take_error();
    dash = std::move(*pattern);
  }
  // The far edges are tested as well, because finite parts can overflow when added: 3e38 + 3e38 is
  // infinite as a float.
  const bool valid = std::isfinite(box.x) && std::isfinite(box.y) && std::isfinite(box.w) && std::isfinite(box.h) &&
                     box.w >= 0 && box.h >= 0 && std::isfinite(box.x + box.w) && std::isfinite(box.y + box.h);
  if (!valid) return make_err(std::string("invalid image border rectangle"));
  auto paint = solid_paint_for(color, opacity);
  if (!paint) return paint.take_error();
  std::optional<std::span<const float>> dash_span;
  if (dash) dash_span = std::span<const float>(*dash);
  auto stroke = build_stroke(*width, dash_span, 4, LineCap::butt, LineJoin::miter);
  if (!stroke) return stroke.take_error();
  // Only dashed borders are charged here, by the perimeter the dashes run along: a 100 by 50 box
  // counts 300. The charge precedes the stroke so that a refusal draws nothing.
  if (dash) QMD_TRY(budget.charge_path_elements(estimate_dash_segments(*dash, 2 * (box.w + box.h))));
  stroke_path(target, Path::rect(box.x, box.y, box.w, box.h), *stroke, *paint, transform, mask);
  return Ok{};
}

Status<std::string> paint_image_revision_mark(Surface& target, std::optional<display::RevisionKind> kind, ImageBox box,
                                              float opacity, const Transform& transform, const Mask* mask,
                                              RenderBudget& budget) {
  if (!kind) return Ok{};
  const float left = box.x, top = box.y, right = box.x + box.w, bottom = box.y + box.h;
  constexpr float kMax = std::numeric_limits<float>::max();
  const bool finite = std::isfinite(left) && std::isfinite(top) && std::isfinite(right) && std::isfinite(bottom);
  // Finite edges can still lie too far apart: -3e38 to 3e38 overflows the difference, which the
  // last two tests catch.
  if (!finite || right < left || bottom < top || !(right - left < kMax) || !(bottom - top < kMax))
    return make_err(std::string("invalid image revision rectangle"));
  const std::string_view color = *kind == display::RevisionKind::del ? "rgb(198, 40, 40)" : "rgb(46, 125, 50)";
  auto outline_color = parse_color(color);
  if (!outline_color) return outline_color.take_error();
  outline_color->a = alpha_with_opacity(outline_color->a, opacity);
  Path outline;
  outline.move_to({left, top});
  outline.line_to({right, top});
  outline.line_to({right, bottom});
  outline.line_to({left, bottom});
  outline.close();
  stroke_path(target, outline, own_stroke(2), *outline_color, transform, mask);
  // Runs from bottom left to top right, after the outline. It passes the colour text with opacity
  // beside it, as outline_color already has opacity in its alpha.
  if (*kind == display::RevisionKind::del)
    return stroke_segment({target, {left, bottom}, {right, top}, color, std::nullopt, 2, opacity, transform, mask, budget});
  return Ok{};
}

}  // namespace qmd::raster
