/*
 * Paints a display page onto one surface, layer by layer, and encodes the result. paint_page
 * checks the size, makes the surface and a fresh RenderContext, and sends each layer's primitives
 * through paint_primitive, which refuses misplaced fields and multiplies the opacities. A
 * primitive with a clip rectangle then goes by way of the shared clip surface in the context,
 * while the others paint straight onto the page. That clip surface must be transparent again
 * before the next primitive uses it. The first error stops the page.
 */
#include "raster/render_page.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "raster/borders.hpp"
#include "raster/colors.hpp"
#include "raster/png_encoder.hpp"
#include "raster/primitive_kinds.hpp"

namespace qmd::raster {

namespace {

namespace messages {
constexpr std::string_view kNotImage = "image visual fields are attached to a non-image primitive";
constexpr std::string_view kNotShape = "shape visual fields are attached to a non-shape primitive";
constexpr std::string_view kEffects = "effects are attached to an unsupported primitive";
constexpr std::string_view kNotDecoration = "decoration style is attached to a non-decoration primitive";
constexpr std::string_view kNotTextLeader = "leaderGlyphs are attached to a non-text primitive";
constexpr std::string_view kNotTextEffects = "modernEffects are attached to a non-text primitive";
constexpr std::string_view kNotGlyph = "fallbackFont is attached to a non-glyph primitive";
std::string not_positive(std::string_view label) { return fmt::format("{} must be finite and positive", label); }
std::string side_cap(uint32_t w, uint32_t h) {
  return fmt::format("page is {}x{}px, past the {}px per-side cap", w, h, kMaxPixmapDim);
}
std::string pixel_cap(uint32_t w, uint32_t h) {
  return fmt::format("page is {}x{}px, past the {}-pixel surface cap", w, h, kMaxPixmapPixels);
}
}  // namespace messages

// The kinds in the order of the primitive's variant.
enum Kind : size_t { kText, kGlyphRun, kRect, kLine, kImage, kShape, kDecoration };

// The first drawing field the metadata carries that the primitive's kind does not paint.
std::optional<std::string_view> misplaced_field(size_t kind, const display::PrimitiveMetadata& m) {
  const bool image = kind == kImage, shape = kind == kShape;
  // A flip given as false is let through, since it changes nothing; the other fields count as soon
  // as they are present.
  if (!image && (m.flipH == true || m.flipV == true || m.contentFrame || m.border)) return messages::kNotImage;
  if (!shape && (m.fillPaint || m.strokePaint || m.effectExtent || m.drawingScene || m.textBodyProperties))
    return messages::kNotShape;
  // Shapes pass here, but paint_shape_primitive refuses non-empty effects with a text of its own.
  if (!image && !shape && !m.effects.empty()) return messages::kEffects;
  if (kind != kDecoration && m.style) return messages::kNotDecoration;
  if (kind != kText && m.leaderGlyphs) return messages::kNotTextLeader;
  if (kind != kText && kind != kGlyphRun && m.modernEffects) return messages::kNotTextEffects;
  if (kind != kGlyphRun && m.fallbackFont) return messages::kNotGlyph;
  return std::nullopt;
}

// An opacity factor clamped to 0..1; `absent` when the number is not given.
Result<float, std::string> opacity_factor(const display::OptionalNumber& number, float absent) {
  if (!number) return absent;
  auto v = number_to_f32(*number);
  if (!v) return v.take_error();
  // number_to_f32 has already refused numbers that are not finite, so the clamp does not meet NaN.
  return std::clamp(*v, 0.0f, 1.0f);
}

// The kind's own opacity: a hidden run without one paints at 0.4; rectangles, shapes and
// decorations have none.
Result<float, std::string> kind_opacity(const display::Primitive& primitive) {
  return std::visit(
      [](const auto& kind) -> Result<float, std::string> {
        using T = typename std::decay_t<decltype(kind)>::value_type;
        if constexpr (std::is_same_v<T, display::TextRunPrimitive> || std::is_same_v<T, display::GlyphRunPrimitive>)
          return opacity_factor(kind->opacity, kind->hidden ? 0.4f : 1.0f);
        else if constexpr (std::is_same_v<T, display::LinePrimitive> || std::is_same_v<T, display::ImagePrimitive>)
          return opacity_factor(kind->opacity, 1.0f);
        else
          return 1.0f;
      },
      primitive.kind);
}

int32_t saturating_i32(double v) {
  // NaN is taken out first because clamp would hand it on, and casting it to an integer is
  // undefined.
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(std::clamp(v, double{std::numeric_limits<int32_t>::min()},
                                         double{std::numeric_limits<int32_t>::max()}));
}

// Makes the clip surface and mask hold the rectangle (left, top, cw, ch) of the page, reusing
// what the last clipped primitive left when it can.
Status<std::string> prepare_clip(ClipState& clip, RenderBudget& budget, float left, float top, float cw, float ch) {
  // Consecutive primitives under the same rectangle share the mask, at no charge. The floats are
  // compared exactly, so the slightest difference builds the mask again.
  if (clip.rect_valid && clip.left == left && clip.top == top && clip.width == cw && clip.height == ch) return Ok{};
  // The rectangle is widened to whole pixels: left 10.5 and width 20.25 end at 30.75, so ix is 10
  // and iw is 31 - 10 = 21.
  const int32_t ix = saturating_i32(std::floor(left)), iy = saturating_i32(std::floor(top));
  const int32_t iw = saturating_i32(std::ceil(left + cw)) - ix, ih = saturating_i32(std::ceil(top + ch)) - iy;
  const uint64_t need = uint64_t(iw) * uint64_t(ih);
  // The old surface serves when both its sides are long enough and it has at most four times the
  // pixels needed. A 200x200 surface serves a 100x100 rectangle (40000 <= 40000) but not a 90x100
  // one (40000 > 36000).
  const bool fits = clip.surface && int64_t{clip.surface->width()} >= iw && int64_t{clip.surface->height()} >= ih &&
                    uint64_t{clip.surface->width()} * clip.surface->height() <= 4 * need;
  if (fits) {
    // Coverage of the last rectangle lies within mask_box, so clearing that box is enough; without
    // it the old rectangle would still let paint through.
    clip.mask->clear(clip.mask_box);
  } else {
    uint32_t w = static_cast<uint32_t>(iw), h = static_cast<uint32_t>(ih);
    // If one side is too short, neither side shrinks: going from 300x50 to 100x200 makes 300x200,
    // which then suits both shapes. A surface that was merely too large is replaced by one of the
    // rectangle's own size.
    if (clip.surface && (int64_t{clip.surface->width()} < iw || int64_t{clip.surface->height()} < ih)) {
      w = std::max(w, clip.surface->width());
      h = std::max(h, clip.surface->height());
    }
    // Surface and mask are charged together at 5 bytes a pixel, so 100x50 needs 25000. The charge
    // comes before either is replaced, so a refusal leaves the old pair matching the recorded
    // rectangle.
    QMD_TRY(budget.charge_high_water(HighWater::clip_surface, saturating_mul(saturating_mul(w, h), 5)));
    clip.surface.emplace(w, h);
    clip.mask.emplace(w, h);
  }
  // Only whole pixels are taken off, so a left edge at 10.5 lands at 0.5 and keeps its partial
  // coverage.
  fill_mask_path(*clip.mask, Path::rect(left - static_cast<float>(ix), top - static_cast<float>(iy), cw, ch), {});
  clip.mask_box = {0, 0, iw, ih};
  clip.origin_x = ix, clip.origin_y = iy;
  clip.rect_valid = true;
  clip.left = left, clip.top = top, clip.width = cw, clip.height = ch;
  ++clip.masks_built;
  return Ok{};
}

Status<std::string> paint_clipped(Surface& target, const display::Primitive& primitive,
                                  const display::PrimitiveMetadata* metadata, RenderStores& stores,
                                  RenderContext& context, float alpha, const PaintScope& scope,
                                  const display::ClipRect& rect) {
  float v[4] = {0, 0, 0, 0};
  const display::OptionalNumber* numbers[4] = {&rect.x, &rect.y, &rect.w, &rect.h};
  for (int i = 0; i < 4; ++i) {
    // A missing number stays 0, so a clip without a width or height is empty and hides the
    // primitive.
    if (!*numbers[i]) continue;
    auto f = number_to_f32(**numbers[i]);
    if (!f) return f.take_error();
    v[i] = *f;
  }
  const float x = v[0], y = v[1], w = std::max(v[2], 0.0f), h = std::max(v[3], 0.0f);
  const float left = std::max(x, 0.0f), top = std::max(y, 0.0f);
  const float right = std::min(x + w, static_cast<float>(target.width()));
  const float bottom = std::min(y + h, static_cast<float>(target.height()));
  // Nothing of the rectangle lies on the page. This is a success, and the kind's painter is not
  // called.
  if (!(right > left) || !(bottom > top)) return Ok{};
  ClipState& clip = context.clip;
  QMD_TRY(prepare_clip(clip, context.budget, left, top, right - left, bottom - top));
  // The surface is transparent between primitives: only what this one paints is composited
  // and cleared again, so a small primitive costs what it covers, not the clip surface's size.
  Surface& surface = *clip.surface;
  surface.forget_touched();
  const Status<std::string> painted =
      paint_primitive_kind(surface, primitive, metadata, stores, context,
                           Transform::translate(-static_cast<float>(clip.origin_x), -static_cast<float>(clip.origin_y)),
                           &*clip.mask, alpha, scope);
  // The clip surface is left uncleared on failure, so the context must not be used for further
  // painting; paint_page returns at once and drops it.
  if (!painted.ok()) return painted;
  const PixelBox touched = surface.touched();
  // Limited to mask_box because the surface may be larger than the current rectangle. The clear
  // below takes the whole touched box, so that nothing is left for the next primitive.
  composite_over(target, surface, clip.origin_x, clip.origin_y, touched.intersection(clip.mask_box));
  surface.clear(touched);
  surface.forget_touched();
  return Ok{};
}

Status<std::string> paint_layer(Surface& target, const std::vector<display::Primitive>& primitives,
                                RenderStores& stores, RenderContext& context, const PaintScope& scope) {
  for (const display::Primitive& p : primitives) QMD_TRY(paint_primitive(target, p, stores, context, scope));
  return Ok{};
}

Status<std::string> paint_page_borders(Surface& target, const display::DisplayPage& page, RenderBudget& budget,
                                       bool back) {
  // Called once with back true and once with it false, so each border is painted in just one of
  // the two passes, in list order.
  for (const display::PageBorderPrimitive& border : page.pageBorders)
    if ((border.zOrder == display::PageBorderZOrder::back) == back)
      QMD_TRY(paint_page_border_box(target, border, budget));
  return Ok{};
}

}  // namespace

Result<uint32_t, std::string> page_dimension_pixels(const display::DisplayNumber& value, std::string_view label) {
  auto v = number_to_f32(value);
  if (!v) return v.take_error();
  if (!(*v > 0)) return make_err(messages::not_positive(label));
  // Rounding up keeps a partial last pixel: 816.25 gives 817 and 0.3 gives 1.
  const double c = std::ceil(static_cast<double>(*v));
  constexpr double kTwo32 = 4294967296.0;
  if (c > kTwo32) return make_err(messages::not_positive(label));
  // Exactly 2^32 does not fit in 32 bits and becomes the largest count, which paint_page then
  // refuses by its side cap.
  return c >= kTwo32 ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(c);
}

Status<std::string> paint_primitive(Surface& target, const display::Primitive& primitive, RenderStores& stores,
                                    RenderContext& context, const PaintScope& scope) {
  // Kept as a local until the painter returns, because metadata and group are reached through it.
  const display::WholeMetadata whole(primitive.metadata);
  const display::PrimitiveMetadata* metadata = whole.get();
  if (metadata)
    if (auto misplaced = misplaced_field(primitive.kind.index(), *metadata)) return make_err(std::string(*misplaced));
  const display::ClipGroupMetadata* group = metadata && metadata->clipGroup ? &*metadata->clipGroup : nullptr;
  auto own = kind_opacity(primitive);
  if (!own) return own.take_error();
  auto meta = opacity_factor(metadata ? metadata->opacity : display::OptionalNumber(), 1.0f);
  if (!meta) return meta.take_error();
  auto grouped = opacity_factor(group ? group->opacity : display::OptionalNumber(), 1.0f);
  if (!grouped) return grouped.take_error();
  // Each factor is already within 0..1, so the product is too. A hidden text run with no opacity
  // of its own in a group at 0.5 gets 0.4 × 1 × 0.5 = 0.2.
  const float alpha = *own * *meta * *grouped;
  // A group without a clip rectangle adds its opacity and nothing else.
  if (!group || !group->clip)
    return paint_primitive_kind(target, primitive, metadata, stores, context, {}, nullptr, alpha, scope);
  return paint_clipped(target, primitive, metadata, stores, context, alpha, scope, *group->clip);
}

Result<PaintedPage, std::string> paint_page(const display::DisplayPage& page, RenderStores& stores) {
  auto width = page_dimension_pixels(page.width, "page width");
  if (!width) return width.take_error();
  auto height = page_dimension_pixels(page.height, "page height");
  if (!height) return height.take_error();
  const uint32_t w = *width, h = *height;
  // Both caps are tested before the surface is allocated. 16384x1024 is exactly 16777216 pixels
  // and passes; 16384x1025 has legal sides but fails the pixel cap.
  if (w > kMaxPixmapDim || h > kMaxPixmapDim) return make_err(messages::side_cap(w, h));
  if (uint64_t{w} * h > kMaxPixmapPixels) return make_err(messages::pixel_cap(w, h));
  PaintedPage painted{Surface(w, h, Color{1, 1, 1, 1})};
  Surface& surface = painted.surface;
  // Made anew for each page, so budgets and the clip surface do not carry over. An 816x1056 page
  // would get 27574272 bytes of work, so the minimum of 33554432 applies.
  RenderContext context(uint64_t{w} * h);
  if (page.background) {
    auto color = parse_color(*page.background);
    if (!color) return color.take_error();
    fill_rect(surface, 0, 0, static_cast<float>(w), static_cast<float>(h), *color, {}, nullptr);
  }
  QMD_TRY(paint_page_borders(surface, page, context.budget, true));
  QMD_TRY(paint_layer(surface, page.primitives, stores, context, {ImageScope::Body, {}}));
  for (const display::NoteRegion& area : page.noteAreas) {
    // Any kind other than "endnote" is looked up as footnotes.
    const PaintScope notes{area.kind == "endnote" ? ImageScope::Endnotes : ImageScope::Footnotes, {}};
    QMD_TRY(paint_layer(surface, area.separatorPrimitives, stores, context, notes));
    QMD_TRY(paint_layer(surface, area.primitives, stores, context, notes));
  }
  for (const std::optional<display::HfRegion>* region : {&page.header, &page.footer})
    if (*region)
      QMD_TRY(paint_layer(surface, (*region)->primitives, stores, context,
                          {ImageScope::HeaderFooter, (*region)->rId}));
  QMD_TRY(paint_page_borders(surface, page, context.budget, false));
  // Copied out now because the context ends with this call.
  painted.skipped_images = context.images.skipped_images;
  painted.clip_masks_built = context.clip.masks_built;
  return painted;
}

Result<RenderedPage, std::string> render_page(const display::DisplayPage& page, RenderStores& stores) {
  auto painted = paint_page(page, stores);
  if (!painted) return painted.take_error();
  return RenderedPage{encode_png(painted->surface), painted->skipped_images};
}

}  // namespace qmd::raster
