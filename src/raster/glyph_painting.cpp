/*
 * Paints shaped glyph runs by filling cached outlines. paint_glyph_run_kind() turns the paint clip
 * into a column range, then paint_glyph_run() refuses unsupported fields, charges the budget,
 * measures the run's box and derives from it one transform and one colour for the whole run.
 * paint_glyph() then fetches each outline, skips what cannot show and fills the rest, reusing
 * stored coverage. Errors return at once, so glyphs painted before a failure stay on the target.
 */
#include "raster/glyph_painting.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "raster/colors.hpp"
#include "raster/strokes.hpp"
#include "raster/text_errors.hpp"

namespace qmd::raster {

namespace {

using namespace text_errors;

// The degrees-to-radians factor as 32-bit geometry rounds it.
constexpr float kRadiansPerDegree = 0.017453292f;

// Narrows a position to 32 bits; a value double_to_f32 cannot narrow becomes an error naming
// `what`.
Result<float, std::string> coordinate(double value, std::string_view what) {
  auto narrowed = double_to_f32(value);
  if (!narrowed) return make_err(fmt::format(fmt::runtime(kCoordinate), what));
  return *narrowed;
}

// The coverage cache's entries of one glyph, for its fill.
class GlyphCoverageReuse final : public CoverageReuse {
 public:
  // Holds the cache by reference and lives for one fill. The key is made of face, glyph and
  // transform, with no store in it; paint_glyph() gets here only after outline() has refused
  // glyphs of a foreign store.
  GlyphCoverageReuse(GlyphCoverageCache& cache, text::FontId face, uint32_t glyph)
      : cache_(cache), face_(face), glyph_(glyph) {}
  std::optional<CoverageView> find(const Transform& rest) override {
    return cache_.find(GlyphCoverageKey::of(face_, glyph_, rest));
  }
  void keep(const Transform& rest, const CoverageView& coverage) noexcept override {
    cache_.keep(GlyphCoverageKey::of(face_, glyph_, rest), coverage);
  }

 private:
  GlyphCoverageCache& cache_;
  text::FontId face_;
  uint32_t glyph_;
};

}  // namespace

Result<float, std::string> optional_number_to_f32(const display::OptionalNumber& number, float absent) {
  if (!number) return absent;
  return number_to_f32(*number);
}

Result<std::optional<ColumnRange>, std::string> build_text_paint_mask(
    const TextPaintContext& context, const display::OutOfLine<display::ClipRect>& paint_clip) {
  if (!paint_clip) return std::optional<ColumnRange>();
  const uint64_t width = context.target.width(), height = context.target.height();
  // Charged before the clip's numbers are read, so a clip that turns out empty costs the same.
  // Saturating arithmetic keeps a huge total from wrapping round to a small one.
  QMD_TRY(context.budget.charge_high_water(HighWater::crop_mask,
                                           saturating_add(context.crop_mask_bytes, saturating_mul(width, height))));
  QMD_TRY_ASSIGN(const float x, optional_number_to_f32(paint_clip->x, 0));
  QMD_TRY_ASSIGN(float w, optional_number_to_f32(paint_clip->w, 0));
  w = std::max(w, 0.0f);
  // Only the horizontal translation is applied, as the context's transform does nothing else to x;
  // the run's own rotation does not turn the clip. With tx -100, x 150, w 80 and a target 100
  // wide, the edges 50 and 130 give columns 50 to 100.
  const double tx = context.transform.tx;
  const double left = std::clamp(tx + x, 0.0, static_cast<double>(width));
  const double right = std::clamp(tx + x + w, 0.0, static_cast<double>(width));
  // Nothing of the primitive shows when the range is empty.
  if (!(right > left)) return std::optional<ColumnRange>(ColumnRange{left, left});
  if (!std::isfinite(left) || !std::isfinite(right) || !(right - left < std::numeric_limits<float>::max())) {
    return make_err(std::string(kClipRectangle));
  }
  return std::optional<ColumnRange>(ColumnRange{left, right});
}

TextBox text_box(float x, float baseline, float width, float size) {
  // For baseline 100 and size 10 the box runs from y 92 to 104. A negative width, possible with
  // negative advances, becomes 0.
  return TextBox{x, baseline - 0.8f * size, std::max(width, 0.0f), 1.2f * size};
}

Result<Transform, std::string> text_extent_transform(const TextBox& box, const display::OptionalNumber& rotation_deg,
                                                     const display::OptionalNumber& horizontal_scale) {
  const float cx = box.x + box.w / 2, cy = box.y + box.h / 2;
  Transform rotation;
  if (rotation_deg) {
    QMD_TRY_ASSIGN(const float degrees, number_to_f32(*rotation_deg));
    const float theta = degrees * kRadiansPerDegree;
    const float c = std::cos(theta), s = std::sin(theta);
    // Read from the right: the centre goes to the origin, the turn is made, and the centre goes
    // back. The centre is that of the unscaled box, even when a horizontal scale is given too.
    rotation = Transform::translate(cx, cy).after(Transform{c, s, -s, c, 0, 0}).after(Transform::translate(-cx, -cy));
  }
  Transform scale;
  if (horizontal_scale) {
    QMD_TRY_ASSIGN(const float percent, number_to_f32(*horizontal_scale));
    const float s = percent / 100;
    // Written as a negated comparison so that NaN is refused along with zero and negative
    // percentages.
    if (!(s > 0)) return make_err(std::string(kHorizontalScale));
    scale = scale_about_point(s, 1, box.x, cy);
  }
  return rotation.after(scale);
}

Status<std::string> paint_glyph(const TextPaintContext& context, text::FontId face, const GlyphPlacement& placement,
                                const Color& color, const Transform& transform, float size) {
  // The entry belongs to the cache and is used up before the next glyph's lookup, which could
  // evict it.
  QMD_TRY_ASSIGN(const GlyphOutlineCache::Entry* entry,
                 context.outlines.outline(context.fonts, face, placement.glyph));
  if (!entry->path) return Ok{};
  const float scale = size / entry->units_per_em;
  QMD_TRY_ASSIGN(const float x, coordinate(placement.x, "glyph x"));
  QMD_TRY_ASSIGN(const float y, coordinate(placement.y, "glyph y"));
  // The negative y scale flips the font's upward y to the page's downward y. At size 10 with 1000
  // units per em, the outline point (500, 700) of a glyph placed at (100, 200) lands at (105, 193)
  // on the page, and `transform` is applied last.
  const Transform device = transform.after(Transform::translate(x, y).after(Transform::scale(scale, -scale)));
  // A glyph outside the target or its paint clip costs a look at its box, not at its outline.
  if (!fill_may_show(context.target, entry->bounds, device, context.columns)) return Ok{};
  GlyphCoverageReuse reuse(context.outlines.coverage(), face, placement.glyph);
  fill_small_path(context.target, *entry->path, color, device, Coverage{context.mask, context.columns}, &reuse);
  return Ok{};
}

Status<std::string> paint_glyph_run(const TextPaintContext& context, const display::GlyphRunPrimitive& run,
                                    const display::PrimitiveMetadata* metadata) {
  constexpr std::string_view kKind = "glyphRun";
  // These refusals come before the charge and the empty check, so even a run without glyphs fails
  // on an unsupported field.
  if (run.allCaps) return make_err(unsupported_field(kKind, "allCaps"));
  if (run.smallCaps) return make_err(unsupported_field(kKind, "smallCaps"));
  if (run.textShadow) return make_err(unsupported_field(kKind, "textShadow"));
  if (run.textOutline) return make_err(unsupported_field(kKind, "textOutline"));
  if (run.emphasisMark) return make_err(unsupported_field(kKind, "emphasisMark"));
  if (run.textEffect) return make_err(unsupported_field(kKind, "textEffect"));
  if (metadata && metadata->modernEffects) return make_err(unsupported_field(kKind, "modernEffects"));
  QMD_TRY(context.budget.charge_painted_glyphs(run.glyphs.size()));
  // Must precede the measuring below: without glyphs the extents would stay infinite and front()
  // would have no element.
  if (run.glyphs.empty()) return Ok{};
  // The first test also catches NaN; the second keeps the cast to float in range.
  if (!(run.size > 0) || !(run.size <= std::numeric_limits<float>::max())) return make_err(std::string(kRunSize));
  const float size = static_cast<float>(run.size);
  float min_x = std::numeric_limits<float>::infinity(), max_x = -std::numeric_limits<float>::infinity();
  for (const display::PlacedGlyph& glyph : run.glyphs) {
    QMD_TRY_ASSIGN(const float x, coordinate(glyph.x, "glyph x"));
    QMD_TRY_ASSIGN(const float advance, coordinate(glyph.advance, "glyph advance"));
    min_x = std::min(min_x, x);
    // The right edge is the largest x plus advance, not the last glyph's, so glyph order does not
    // matter. Glyphs at 10 and 22 with advances 12 and 8 give a box from 10 to 30.
    max_x = std::max(max_x, x + advance);
  }
  // The first glyph's y sets the box for the whole run; the others are still painted at their own
  // y.
  QMD_TRY_ASSIGN(const float baseline, coordinate(run.glyphs.front().y, "glyph y"));
  const TextBox box = text_box(min_x, baseline, max_x - min_x, size);
  QMD_TRY_ASSIGN(const Transform extent, text_extent_transform(box, run.rotationDeg, run.horizontalScale));
  // The turn and stretch happen in page px, before the move onto the target.
  const Transform transform = context.transform.after(extent);
  QMD_TRY_ASSIGN(const Color color, color_with_opacity(run.color, context.opacity));
  for (const display::PlacedGlyph& glyph : run.glyphs) {
    QMD_TRY(paint_glyph(context, run.fontId, GlyphPlacement{glyph.id, glyph.x, glyph.y}, color, transform, size));
  }
  return Ok{};
}

Status<std::string> paint_glyph_run_kind(TextPaintContext context, const display::GlyphRunPrimitive& run,
                                         const display::PrimitiveMetadata* metadata) {
  // The context is a copy, so these columns end with this primitive, while the budget and caches
  // behind its references stay shared.
  QMD_TRY_ASSIGN(context.columns, build_text_paint_mask(context, run.paintClip));
  return paint_glyph_run(context, run, metadata);
}

}  // namespace qmd::raster
