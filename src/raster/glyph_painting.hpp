// The ground floor of text painting: the context a text or glyph-run painter works in, the paint
// clip of one primitive, the box about which its text is turned and stretched, single glyphs
// filled from their outlines, and the glyph-run primitive, whose glyphs come shaped and placed.
// Every error text ends the page.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "display_list/primitive.hpp"
#include "raster/canvas.hpp"
#include "raster/font_shorthand.hpp"
#include "raster/glyph_outline_cache.hpp"
#include "raster/render_budget.hpp"
#include "raster/render_context.hpp"
#include "text/font_store.hpp"

namespace qmd::raster {

// What a text painter receives for one primitive; the painters change only the budget and the
// caches through it.
struct TextPaintContext {
  Surface& target;  // the page, or the clip surface of a clip group
  const text::FontStore& fonts;
  const FontChainMap& chains;
  GlyphOutlineCache& outlines;
  FontShorthandCache& shorthands;
  RenderBudget& budget;
  // Page px to target pixels: the identity, or the translation onto a clip surface.
  Transform transform;
  const Mask* mask = nullptr;  // the clip group's
  // The primitive's paint clip (build_text_paint_mask), multiplied with the mask.
  std::optional<ColumnRange> columns;
  uint64_t crop_mask_bytes = 0;  // what the page's crop-mask cache holds
  float opacity = 1;             // the primitive's effective opacity, 0..1
};

// A display-list number narrowed by number_to_f32, or `absent` when there is none.
Result<float, std::string> optional_number_to_f32(const display::OptionalNumber& number, float absent);

// The columns a `paintClip` lets text show in, over the target's whole height (its y and h are
// not read), or none without a clip. Charged like a target-sized crop mask, though only the
// pixels each glyph covers are ever multiplied: a page of many clipped texts costs their glyphs,
// not a surface each.
Result<std::optional<ColumnRange>, std::string> build_text_paint_mask(
    const TextPaintContext& context, const display::OutOfLine<display::ClipRect>& paint_clip);

// The rectangle, in page px, that a primitive's text is turned and stretched about: x and w are
// its left edge and width, y the baseline − 0.8 × size and h 1.2 × size.
struct TextBox {
  float x = 0, y = 0, w = 0, h = 0;
};
TextBox text_box(float x, float baseline, float width, float size);

// rotate(rotationDeg) about the box's centre, after scale(horizontalScale / 100, 1) from its left
// edge about its vertical middle; the identity when both are absent.
Result<Transform, std::string> text_extent_transform(const TextBox& box, const display::OptionalNumber& rotation_deg,
                                                     const display::OptionalNumber& horizontal_scale);

struct GlyphPlacement {
  uint32_t glyph = 0;
  double x = 0, y = 0;  // page px; y is the baseline
};

// Fills one glyph of `face` at `size` px through `transform` (page px to target pixels) in the
// colour, through the context's mask and columns. The outline comes from the context's cache.
Status<std::string> paint_glyph(const TextPaintContext& context, text::FontId face, const GlyphPlacement& placement,
                                const Color& color, const Transform& transform, float size);

// A glyph-run primitive. Its text, word spacing, direction, fallback font and the clusters,
// logical orders and bidi levels of its glyphs are carried, not read.
Status<std::string> paint_glyph_run(const TextPaintContext& context, const display::GlyphRunPrimitive& run,
                                    const display::PrimitiveMetadata* metadata);

// What the kind dispatcher runs for a glyph run: its paint clip into the context, then the run.
Status<std::string> paint_glyph_run_kind(TextPaintContext context, const display::GlyphRunPrimitive& run,
                                         const display::PrimitiveMetadata* metadata);

}  // namespace qmd::raster
