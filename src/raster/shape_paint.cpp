/*
 * Reads a shape's fill and stroke settings and turns them into paints and a stroke spec. The JSON
 * object from the metadata, when there is one, takes precedence over the shape's plain fields,
 * which serve as fallbacks. Keys are checked against fixed lists before values are used, so a
 * setting that cannot be painted fails with its name instead of being dropped. An empty optional
 * in a successful result means there is nothing to paint. The given opacity is worked into the
 * colours here, so the painter applies none afterwards.
 */
#include "raster/shape_paint.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string_view>

#include "raster/colors.hpp"
#include "raster/render_budget.hpp"
#include "raster/strokes.hpp"
#include "raster/text_errors.hpp"

namespace qmd::raster {

namespace {

using namespace std::string_view_literals;

// The texts a shape's paints fail with; those with a field name or value end with it.
namespace paint_text {
constexpr std::string_view fill_paint_not_object = "shape fillPaint must be an object";
constexpr std::string_view stroke_paint_not_object = "shape strokePaint must be an object";
constexpr std::string_view fill_paint_holder = "shape fillPaint";
constexpr std::string_view stroke_paint_holder = "shape strokePaint";
constexpr std::string_view stop_holder = "gradient stop";
constexpr std::string_view field_for_fill_kind = "unsupported shape {} field for this fill kind";
constexpr std::string_view fill_kind = "unsupported shape fillPaint kind: ";
constexpr std::string_view gradient_field = "unsupported gradient fill field: ";
constexpr std::string_view stops_not_array = "gradient stops must be an array";
constexpr std::string_view stop_not_object = "gradient stop must be an object";
constexpr std::string_view gradient_type = "unsupported gradient type: ";
constexpr std::string_view invalid_gradient = "invalid shape gradient";
constexpr std::string_view dash_not_array = "visual field must be a number array";
constexpr std::string_view compound = "unsupported shape stroke compound: ";
constexpr std::string_view alignment = "unsupported shape stroke alignment: ";
constexpr std::string_view stroke_field = "unsupported shape stroke field: ";
constexpr std::string_view cap = "unsupported shape stroke cap: ";
constexpr std::string_view join = "unsupported shape stroke join: ";
constexpr std::string_view negative_width = "shape stroke width must be non-negative";
}  // namespace paint_text

Err<std::string> fail(std::string_view message, std::string_view tail = {}) {
  return make_err(std::string(message).append(tail));
}

// Keys a painted fill kind never reads: pattern and picture fills.
constexpr std::array kPatternPictureKeys = {
    "patternPreset"sv, "foregroundColor"sv, "backgroundColor"sv, "pictureRelId"sv,       "pictureFillMode"sv,
    "pictureSrc"sv,    "pictureSrcRect"sv,  "pictureTile"sv,     "pictureStretchRect"sv, "pictureOpacity"sv};
// The fill object's keys besides those.
constexpr std::array kFillPaintKeys = {"kind"sv,  "color"sv,        "angle"sv,
                                       "stops"sv, "gradientType"sv, "themeRefIndex"sv};
constexpr std::array kStopKeys = {"color"sv, "position"sv};
// Being listed does not mean that any value will do: shape_stroke accepts one text each for
// compound and alignment, and null alone for headEnd and tailEnd.
constexpr std::array kStrokePaintKeys = {"color"sv,     "width"sv,     "dash"sv,    "customDash"sv,
                                         "compound"sv,  "alignment"sv, "headEnd"sv, "tailEnd"sv,
                                         "cap"sv,       "join"sv,      "miterLimit"sv};

template <size_t N>
bool listed(const std::array<std::string_view, N>& keys, std::string_view key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The first key of the object, in its order, that `known` refuses.
template <class Known>
Status<std::string> check_keys(const json::Object& object, Known known, std::string_view holder) {
  for (const json::ObjectMember& m : object)
    if (!known(m.key)) return make_err(text_errors::unsupported_field(holder, m.key));
  return Ok{};
}

template <size_t N>
auto one_of(const std::array<std::string_view, N>& keys) {
  // The list is captured by reference and must outlive the returned test; the callers pass
  // constants of this namespace.
  return [&keys](std::string_view key) { return listed(keys, key); };
}

// The first of `keys`, in the list's order, that the object holds.
template <size_t N>
std::optional<std::string_view> first_present(const json::Object& object, const std::array<std::string_view, N>& keys) {
  for (std::string_view key : keys)
    if (object.find(key)) return key;
  return std::nullopt;
}

const std::string* string_at(const json::Object& object, std::string_view key) {
  // A value of another type reads as absent, so a numeric "kind" falls back to the default and
  // does not fail. The pointer leads into the object and lasts no longer than it.
  const json::Value* v = object.find(key);
  return v && v->is_string() ? &v->as_string() : nullptr;
}

// A kind that paints no gradient refuses its colour when it paints nothing, then the gradient keys,
// then the pattern and picture keys: the first present one is named.
Status<std::string> refuse_unused_keys(const json::Object& object, bool color_refused) {
  // "color" must stay first, because the loop below lets it through by starting at index 1. The
  // order also decides which key an error names: with both "stops" and "angle" present, it is
  // "angle".
  constexpr std::array kLeading = {"color"sv, "angle"sv, "stops"sv, "gradientType"sv};
  const auto refuse = [](std::string_view key) {
    std::string message(paint_text::field_for_fill_kind);
    return make_err(message.replace(message.find("{}"), 2, key));
  };
  for (size_t i = color_refused ? 0 : 1; i < kLeading.size(); ++i)
    if (object.find(kLeading[i])) return refuse(kLeading[i]);
  if (auto key = first_present(object, kPatternPictureKeys)) return refuse(*key);
  return Ok{};
}

Result<std::optional<Paint>, std::string> solid_fill(std::optional<std::string_view> color, float opacity) {
  // No colour at all is a success that paints nothing, unlike a colour that cannot be read.
  if (!color) return std::optional<Paint>();
  auto paint = solid_paint_for(*color, opacity);
  if (!paint) return paint.take_error();
  return std::optional<Paint>(std::move(*paint));
}

std::optional<std::string_view> shape_fill(const display::ShapePrimitive& shape) {
  if (shape.fill) return std::string_view(*shape.fill);
  return std::nullopt;
}

// Of sorted stops at one position only the first and the last show (the colour steps from one to
// the other there): those between are dropped, which changes no pixel.
void drop_hidden_stops(std::vector<GradientStop>& stops) {
  // Compacts in place: kept never passes i, so no unread stop is overwritten. Offsets 0, 0.5 (A),
  // 0.5 (B), 0.5 (C) and 1 become 0, A, C and 1. The first and last stops of the list are always
  // kept.
  size_t kept = 0;
  for (size_t i = 0; i < stops.size(); ++i) {
    const bool hidden = kept > 0 && i + 1 < stops.size() && stops[kept - 1].offset == stops[i].offset &&
                        stops[i + 1].offset == stops[i].offset;
    if (!hidden) stops[kept++] = stops[i];
  }
  stops.resize(kept);
}

Result<GradientStop, std::string> gradient_stop(const json::Value& value, std::string_view fallback, float opacity) {
  if (!value.is_object()) return fail(paint_text::stop_not_object);
  const json::Object& stop = value.as_object();
  QMD_TRY(check_keys(stop, one_of(kStopKeys), paint_text::stop_holder));
  // A stop without a position sits at 0.
  float position = 0;
  if (const json::Value* p = stop.find("position")) {
    QMD_TRY_ASSIGN(position, read_visual_number(*p));
    // Positions past 1 are thousandths of a percent, as the document gives them.
    if (position > 1) position /= 100000;
    position = std::clamp(position, 0.0f, 1.0f);
  }
  const std::string* own = string_at(stop, "color");
  // A missing colour, or one that is not a string, takes the fallback; a string that cannot be
  // parsed fails.
  auto color = parse_color(own ? std::string_view(*own) : fallback);
  if (!color) return color.take_error();
  // Opacity goes into each stop's own alpha, so stops that differ in transparency keep their
  // proportions.
  color->a = alpha_with_opacity(color->a, opacity);
  return GradientStop{position, *color};
}

Result<std::vector<GradientStop>, std::string> gradient_stops(const json::Object& fill_paint,
                                                             std::string_view fallback, float opacity) {
  const json::Value* stops = fill_paint.find("stops");
  // A null "stops" is present but no array, so it fails; only a missing or empty list gets the
  // fallback below.
  if (stops && !stops->is_array()) return fail(paint_text::stops_not_array);
  std::vector<GradientStop> out;
  if (!stops || stops->as_array().empty()) {
    auto color = parse_color(fallback);
    if (!color) return color.take_error();
    color->a = alpha_with_opacity(color->a, opacity);
    // Two equal stops make a flat gradient, so the code that follows can count on having at least
    // two.
    out = {{0, *color}, {1, *color}};
    return out;
  }
  out.reserve(stops->as_array().size());
  for (const json::Value& v : stops->as_array()) {
    auto stop = gradient_stop(v, fallback, opacity);
    if (!stop) return stop.take_error();
    out.push_back(*stop);
  }
  if (out.size() == 1) {
    // A single stop loses its position and its colour covers the whole range.
    out = {{0, out[0].color}, {1, out[0].color}};
  } else {
    // Stops at one position keep their order in the list: the platform then steps between them.
    std::stable_sort(out.begin(), out.end(),
                     [](const GradientStop& a, const GradientStop& b) { return a.offset < b.offset; });
    // Needs the sorted order, since it compares neighbours. It also lowers the count that
    // shape_gradient_paint later holds against kMaxGradientStops.
    drop_hidden_stops(out);
  }
  return out;
}

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

Result<Paint, std::string> shape_gradient_paint(const display::ShapePrimitive& shape, const json::Object& fill_paint,
                                                float opacity) {
  // These keys pass the general check in shape_fill_paint, so a gradient has to refuse them
  // itself.
  if (auto key = first_present(fill_paint, kPatternPictureKeys)) return fail(paint_text::gradient_field, *key);
  const std::string* own = string_at(fill_paint, "color");
  // Stops without a colour take the fill object's colour, then the shape's plain fill, then black.
  const std::string_view fallback = own ? std::string_view(*own) : shape_fill(shape).value_or("#000000");
  Gradient g;
  QMD_TRY_ASSIGN(g.stops, gradient_stops(fill_paint, fallback, opacity));
  float x = 0, y = 0, w = 0, h = 0;
  QMD_TRY_ASSIGN(x, number_to_f32(shape.x));
  QMD_TRY_ASSIGN(y, number_to_f32(shape.y));
  QMD_TRY_ASSIGN(w, number_to_f32(shape.w));
  QMD_TRY_ASSIGN(h, number_to_f32(shape.h));
  const Point c{x + w / 2, y + h / 2};
  const std::string* type = string_at(fill_paint, "gradientType");
  // A missing type is treated as linear.
  if (type && *type != "linear" && *type != "radial") return fail(paint_text::gradient_type, *type);
  // Stands in for a gradient with no extent. The stop list holds at least two entries, so back()
  // is valid.
  const Paint last_stop = g.stops.back().color;
  if (type && *type == "radial") {
    g.kind = Gradient::Kind::radial;
    g.start = g.end = c;
    // Half the longer side: a 200x100 box gets a radius of 100, which reaches its left and right
    // edges.
    g.radius = std::max(w, h) / 2;
    // Finite box numbers can still overflow when added, so the results are tested as well. The
    // radius is negative only when both sides are.
    if (!finite(c) || !std::isfinite(g.radius) || g.radius < 0) return fail(paint_text::invalid_gradient);
    if (g.radius == 0) return last_stop;
    if (g.stops.size() > kMaxGradientStops) return fail(paint_text::invalid_gradient);
    return Paint(std::move(g));
  }
  float angle = 0;
  if (const json::Value* a = fill_paint.find("angle")) {
    QMD_TRY_ASSIGN(angle, read_visual_number(*a));
  }
  const double radians = static_cast<double>(angle) * std::numbers::pi / 180.0;
  const float s = static_cast<float>(std::sin(radians)), k = static_cast<float>(std::cos(radians));
  // Half the box's extent along the gradient's direction. At 0 degrees this is w / 2, so the line
  // runs from the left edge to the right; at 45 degrees a 100x100 box gives about 70.7, which
  // reaches the corners.
  const float half = (std::fabs(w * k) + std::fabs(h * s)) / 2;
  g.start = {c.x - k * half, c.y - s * half};
  g.end = {c.x + k * half, c.y + s * half};
  // Comes before the finite test without hiding a failure: an infinite or NaN length does not
  // compare as small, so it goes on to the next line.
  if (std::hypot(g.end.x - g.start.x, g.end.y - g.start.y) <= kDegenerateGradientLength) return last_stop;
  if (!finite(g.start) || !finite(g.end) || g.stops.size() > kMaxGradientStops) return fail(paint_text::invalid_gradient);
  return Paint(std::move(g));
}

Result<std::optional<Paint>, std::string> shape_fill_paint(const display::ShapePrimitive& shape,
                                                           const json::Value* fill_paint, float opacity) {
  // Without a fill object the shape's plain fill decides, and without that the shape has no fill.
  if (!fill_paint) return solid_fill(shape_fill(shape), opacity);
  if (!fill_paint->is_object()) return fail(paint_text::fill_paint_not_object);
  const json::Object& object = fill_paint->as_object();
  const auto fill_paint_key = [](std::string_view key) {
    return listed(kFillPaintKeys, key) || listed(kPatternPictureKeys, key);
  };
  // Unknown keys fail here whatever the kind; known keys that the kind does not use are refused in
  // its branch below.
  QMD_TRY(check_keys(object, fill_paint_key, paint_text::fill_paint_holder));
  const std::string* kind_text = string_at(object, "kind");
  const std::string_view kind = kind_text ? std::string_view(*kind_text) : "solid";
  if (kind == "none") {
    // Even a colour is refused here, since a fill of kind "none" would not show it.
    QMD_TRY(refuse_unused_keys(object, true));
    return std::optional<Paint>();
  }
  if (kind == "solid" || kind == "theme") {
    // A theme colour reaches the painter already resolved into "color".
    QMD_TRY(refuse_unused_keys(object, false));
    const std::string* color = string_at(object, "color");
    // The object's colour wins over the shape's plain fill; with neither, nothing is painted and
    // no error is raised.
    return solid_fill(color ? std::optional<std::string_view>(*color) : shape_fill(shape), opacity);
  }
  if (kind == "gradient") {
    auto paint = shape_gradient_paint(shape, object, opacity);
    if (!paint) return paint.take_error();
    return std::optional<Paint>(std::move(*paint));
  }
  return fail(paint_text::fill_kind, kind);
}

Result<std::optional<ShapeStroke>, std::string> shape_stroke(const display::ShapePrimitive& shape,
                                                             const json::Value* stroke_paint, float opacity) {
  // This width holds when neither the shape's stroke nor the stroke object gives one.
  float width = 1;
  // Views into the shape and the stroke object, both of which outlive this call.
  std::optional<std::string_view> color, dash_name;
  if (shape.stroke) {
    QMD_TRY_ASSIGN(width, number_to_f32(shape.stroke->width));
    color = shape.stroke->color;
    if (shape.stroke->dash) dash_name = *shape.stroke->dash;
  }
  if (stroke_paint && !stroke_paint->is_object()) return fail(paint_text::stroke_paint_not_object);
  // Tested after the object check, so a stroke paint of the wrong type fails even on a shape with
  // no stroke.
  if (!shape.stroke && !stroke_paint) return std::optional<ShapeStroke>();

  LineCap cap = LineCap::butt;
  LineJoin join = LineJoin::miter;
  float miter_limit = 4;
  std::optional<std::vector<float>> custom_dash;
  if (stroke_paint) {
    const json::Object& paint = stroke_paint->as_object();
    QMD_TRY(check_keys(paint, one_of(kStrokePaintKeys), paint_text::stroke_paint_holder));
    // From here on the object's values replace those of the shape's plain stroke one by one; a
    // missing key leaves the earlier value in place.
    if (const std::string* c = string_at(paint, "color")) color = *c;
    if (const json::Value* v = paint.find("width")) {
      QMD_TRY_ASSIGN(width, read_visual_number(*v));
    }
    if (const std::string* d = string_at(paint, "dash")) dash_name = *d;
    if (const json::Value* v = paint.find("customDash")) {
      if (!v->is_array()) return fail(paint_text::dash_not_array);
      QMD_TRY_ASSIGN(custom_dash, collect_visual_number_list(v->as_array()));
    }
    if (const std::string* v = string_at(paint, "compound"); v && *v != "single") return fail(paint_text::compound, *v);
    if (const std::string* v = string_at(paint, "alignment"); v && *v != "center") return fail(paint_text::alignment, *v);
    // An explicit null means no line end and is accepted; any other value fails, and headEnd is
    // named before tailEnd.
    for (std::string_view end : {"headEnd"sv, "tailEnd"sv})
      if (const json::Value* v = paint.find(end); v && !v->is_null()) return fail(paint_text::stroke_field, end);
    if (const std::string* v = string_at(paint, "cap")) {
      if (*v == "flat") cap = LineCap::butt;
      else if (*v == "round") cap = LineCap::round;
      else if (*v == "square") cap = LineCap::square;
      else return fail(paint_text::cap, *v);
    }
    if (const std::string* v = string_at(paint, "join")) {
      if (*v == "miter") join = LineJoin::miter;
      else if (*v == "round") join = LineJoin::round;
      else if (*v == "bevel") join = LineJoin::bevel;
      else return fail(paint_text::join, *v);
    }
    if (const json::Value* v = paint.find("miterLimit")) {
      QMD_TRY_ASSIGN(miter_limit, read_visual_number(*v));
      // Smaller limits are raised to 1, the least ratio of miter length to stroke width that a
      // join can have.
      miter_limit = std::max(miter_limit, 1.0f);
    }
  }
  // The width is judged after the fields are read, so an unsupported field fails even when the
  // stroke has no width.
  if (width < 0) return fail(paint_text::negative_width);
  // A zero width means no outline, not a hairline; the colour is not parsed in that case.
  if (width == 0) return std::optional<ShapeStroke>();

  std::optional<std::vector<float>> dash;
  // A custom dash wins over a named style, even when its list is empty.
  if (custom_dash) {
    // fmax so that a NaN entry gives 0.
    for (float& v : *custom_dash) v = std::fmax(v, 0.0f) * width;
    dash = std::move(custom_dash);
  } else {
    QMD_TRY_ASSIGN(dash, dash_pattern_for_style(dash_name, width));
  }
  auto paint = solid_paint_for(color.value_or("#000000"), opacity);
  if (!paint) return paint.take_error();
  // The span borrows from dash, so dash must stay alive and unchanged until this call returns.
  auto spec = build_stroke(width, dash ? std::optional<std::span<const float>>(*dash) : std::nullopt, miter_limit,
                           cap, join);
  if (!spec) return spec.take_error();
  return std::optional<ShapeStroke>(ShapeStroke{std::move(*spec), std::move(*paint)});
}

}  // namespace qmd::raster
