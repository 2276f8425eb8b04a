/*
 * Paints one display primitive onto a surface, choosing the painter by the type its variant holds.
 * paint_primitive_kind gathers its arguments into a KindPaint, and std::visit with Dispatch hands
 * that bundle and the unwrapped primitive to the painter for the type. Rectangles, lines and
 * decorations are worked out here: their numbers become floats, sizes are checked where a band is
 * filled, and the result is a filled band or a stroked line. Text, glyph runs, shapes and images
 * get a context built from the same bundle and go on to other painters. A failure travels back
 * through the return value as a string.
 */
#include "raster/primitive_kinds.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "raster/borders.hpp"
#include "raster/colors.hpp"
#include "raster/image_kind.hpp"
#include "raster/shape_kind.hpp"
#include "raster/strokes.hpp"
#include "raster/text_painting.hpp"

namespace qmd::raster {

namespace {

namespace messages {
constexpr std::string_view kRectangleNegative = "rectangle dimensions must be non-negative";
constexpr std::string_view kRectangleInvalid = "invalid rectangle";
constexpr std::string_view kDecorationNegative = "decoration dimensions must be non-negative";
constexpr std::string_view kDecorationInvalid = "invalid decoration rectangle";
}  // namespace messages

// What every kind painter is handed besides its own fields.
struct KindPaint {
  // The references and pointers are borrowed from the caller of paint_primitive_kind, so a
  // KindPaint must not outlive that call.
  Surface& target;
  RenderStores& stores;
  RenderContext& context;
  const Transform& base;
  const Mask* mask;
  float alpha;
  const PaintScope& scope;
  // May be null, so paint_decoration tests it before reading a style.
  const display::PrimitiveMetadata* metadata;
};

// Fills `out` in list order and stops at the first number that fails, whose error is returned.
// `out` needs room for the whole list, and after a failure its later slots are unset, so callers
// leave at once.
Status<std::string> read_numbers(std::initializer_list<const display::DisplayNumber*> numbers, float* out) {
  for (const display::DisplayNumber* n : numbers) {
    auto v = number_to_f32(*n);
    if (!v) return v.take_error();
    *out++ = *v;
  }
  return Ok{};
}

// Whether (x, y, x + w, y + h) is a rectangle whose edges and sides are finite 32-bit floats.
bool forms_rectangle(float x, float y, float w, float h) {
  // Two finite inputs can still overflow: x = 3e38 and w = 1e38 add up to infinity and are
  // refused. A width of 0 passes.
  const float right = x + w, bottom = y + h;
  return std::isfinite(right) && std::isfinite(bottom) && std::isfinite(right - x) && std::isfinite(bottom - y);
}

// The opacity is folded into the colour, as fill_rect takes no alpha. A colour that fails returns
// before anything is drawn. Both callers test the rectangle with forms_rectangle first.
Status<std::string> fill_band(const KindPaint& p, float x, float y, float w, float h, std::string_view color) {
  auto c = color_with_opacity(color, p.alpha);
  if (!c) return c.take_error();
  fill_rect(p.target, x, y, w, h, *c, p.base, p.mask);
  return Ok{};
}

Status<std::string> paint_rect(const KindPaint& p, const display::RectPrimitive& rect) {
  float wh[2], xy[2];
  // Sizes are read and tested before the position, so a rectangle with both a negative width and
  // an unreadable x reports the negative width. A NaN size would pass the test below 0 but fail
  // forms_rectangle.
  QMD_TRY(read_numbers({&rect.w, &rect.h}, wh));
  if (wh[0] < 0 || wh[1] < 0) return make_err(std::string(messages::kRectangleNegative));
  QMD_TRY(read_numbers({&rect.x, &rect.y}, xy));
  if (!forms_rectangle(xy[0], xy[1], wh[0], wh[1])) return make_err(std::string(messages::kRectangleInvalid));
  return fill_band(p, xy[0], xy[1], wh[0], wh[1], rect.fill);
}

Status<std::string> paint_line(const KindPaint& p, const display::LinePrimitive& line) {
  float v[5];
  QMD_TRY(read_numbers({&line.x1, &line.y1, &line.x2, &line.y2, &line.strokeWidth}, v));
  // Owns the dash lengths that `custom` merely views, so it has to stay in scope until
  // paint_border_line returns.
  std::optional<std::vector<float>> dash;
  if (line.dash) {
    auto list = collect_number_list(*line.dash);
    if (!list) return list.take_error();
    dash = std::move(*list);
  }
  std::optional<std::string_view> secondary;
  if (line.secondaryColor) secondary = *line.secondaryColor;
  std::optional<std::span<const float>> custom;
  if (dash) custom = std::span<const float>(*dash);
  // A line without a border style is solid, and a width below 0.5 is drawn as 0.5.
  return paint_border_line({p.target, {{v[0], v[1]}, {v[2], v[3]}}, line.color,
                            line.borderStyle.value_or(display::BorderLineStyle::solid), std::max(v[4], 0.5f), p.alpha,
                            secondary, custom, p.base, p.mask, p.context.budget});
}

// Tries three ways in turn: a metadata style other than solid, then the decoration's own dotted or
// dashed flags, then a plain filled band. A solid metadata style therefore does not override the
// flags.
Status<std::string> paint_decoration(const KindPaint& p, const display::DecorationPrimitive& decoration) {
  float v[4];
  QMD_TRY(read_numbers({&decoration.x, &decoration.y, &decoration.w, &decoration.h}, v));
  const float x = v[0], y = v[1], w = v[2], h = v[3];
  if (w < 0 || h < 0) return make_err(std::string(messages::kDecorationNegative));
  // Strokes run along the middle of the band: y = 10 and h = 4 put the line at 12.
  const Segment mid{{x, y + h / 2}, {x + w, y + h / 2}};
  const std::optional<display::BorderLineStyle> style = p.metadata ? p.metadata->style : std::nullopt;
  if (style && *style != display::BorderLineStyle::solid)
    return paint_border_line({p.target, mid, decoration.color, *style, std::max(h, 1.0f), p.alpha, std::nullopt,
                              std::nullopt, p.base, p.mask, p.context.budget});
  // Strokes are at least 1 thick, while the filled band below keeps h as given.
  if (const auto dash = decoration_dash(decoration, h))
    return stroke_segment({p.target, mid.p1, mid.p2, decoration.color, std::span<const float>(*dash),
                           std::max(h, 1.0f), p.alpha, p.base, p.mask, p.context.budget});
  if (!forms_rectangle(x, y, w, h)) return make_err(std::string(messages::kDecorationInvalid));
  return fill_band(p, x, y, w, h, decoration.color);
}

// Text, glyph runs, shapes and images paint through painters of their own, each handed the
// page's state it reads: the shorthand readings and the crop masks' bytes for text, the image
// state for images.
TextPaintContext text_context(const KindPaint& p) {
  return TextPaintContext{p.target,         p.stores.font_store, p.stores.font_chains,
                          p.stores.glyph_outlines, p.context.shorthands, p.context.budget,
                          p.base,           p.mask,              std::nullopt,
                          p.context.images.crop_masks.total(), p.alpha};
}
// The `raster::` qualifier reaches the painter in the enclosing namespace instead of this wrapper
// of the same name.
Status<std::string> paint_text_kind(const KindPaint& p, const display::TextRunPrimitive& text) {
  return raster::paint_text_kind(text_context(p), text, p.metadata);
}
Status<std::string> paint_glyph_run_kind(const KindPaint& p, const display::GlyphRunPrimitive& run) {
  return raster::paint_glyph_run_kind(text_context(p), run, p.metadata);
}
Status<std::string> paint_shape_kind(const KindPaint& p, const display::ShapePrimitive& shape) {
  return paint_shape_primitive({p.target, p.context.budget, p.base, p.mask, p.alpha}, shape, p.metadata);
}
// Here too the qualifier matters: the argument is a braced list, which brings in no lookup by
// type, so the bare name would find just this wrapper.
Status<std::string> paint_image_kind(const KindPaint& p, const display::ImagePrimitive& image) {
  return raster::paint_image_kind({p.target, image, p.metadata, p.base, p.mask, p.alpha, p.scope, p.stores.images,
                                   p.stores.decoded_images, p.context.images, p.context.budget});
}

// std::visit needs a call operator for each type the variant can hold, so a new kind of primitive
// needs an overload here to compile.
struct Dispatch {
  const KindPaint& p;
  Status<std::string> operator()(const display::OutOfLine<display::TextRunPrimitive>& k) const {
    return paint_text_kind(p, *k);
  }
  Status<std::string> operator()(const display::OutOfLine<display::GlyphRunPrimitive>& k) const {
    return paint_glyph_run_kind(p, *k);
  }
  Status<std::string> operator()(const display::OutOfLine<display::RectPrimitive>& k) const { return paint_rect(p, *k); }
  Status<std::string> operator()(const display::OutOfLine<display::LinePrimitive>& k) const { return paint_line(p, *k); }
  Status<std::string> operator()(const display::OutOfLine<display::ImagePrimitive>& k) const {
    return paint_image_kind(p, *k);
  }
  Status<std::string> operator()(const display::OutOfLine<display::ShapePrimitive>& k) const {
    return paint_shape_kind(p, *k);
  }
  Status<std::string> operator()(const display::OutOfLine<display::DecorationPrimitive>& k) const {
    return paint_decoration(p, *k);
  }
};

}  // namespace

// The on and off lengths for a band of height h, or nothing when neither flag is set; dotted wins
// when both are. With h = 1.5, t is 1.5 and g is 3, giving {1.5, 3} dotted and {3, 3} dashed. With
// h = 0.4, t is raised to 1 and g is 2.
std::optional<std::array<float, 2>> decoration_dash(const display::DecorationPrimitive& decoration, float h) {
  if (!decoration.dotted && !decoration.dashed) return std::nullopt;
  const float t = std::max(h, 1.0f);
  const float g = std::max(std::round(2 * t), 2.0f);
  if (decoration.dotted) return std::array<float, 2>{t, g};
  return std::array<float, 2>{g, g};
}

Status<std::string> paint_primitive_kind(Surface& target, const display::Primitive& primitive,
                                         const display::PrimitiveMetadata* metadata, RenderStores& stores,
                                         RenderContext& context, const Transform& base, const Mask* mask, float alpha,
                                         const PaintScope& scope) {
  // Dispatch keeps a reference to this local, which is enough because the visit finishes before
  // the function returns.
  const KindPaint p{target, stores, context, base, mask, alpha, scope, metadata};
  return std::visit(Dispatch{p}, primitive.kind);
}

}  // namespace qmd::raster
