// Text primitives: the shorthand picks a font chain registered for the family, bold and italic;
// the text is cut into runs that one face of the chain shows, each run shaped and its glyphs
// filled along a pen that adds letter and word spacing. Tab leaders paint instead of the text.
// There is no fallback beyond the chain. Every error text ends the page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "display_list/primitive.hpp"
#include "raster/canvas.hpp"
#include "raster/font_shorthand.hpp"
#include "raster/glyph_painting.hpp"
#include "text/font_store.hpp"
#include "text/shape_cache.hpp"
#include "text/text_shaping.hpp"

namespace qmd::raster {

// The characters the primitive paints: the Unicode scalar values of its text, or of the text's
// full upper-case mapping under allCaps. A byte that is not UTF-8 counts as one.
uint64_t count_text_glyphs(const display::TextRunPrimitive& primitive);

// Bytes [start, end) of a text that one face shows.
struct FaceRun {
  size_t start = 0, end = 0;
  text::FontId face = 0;
};

// Contiguous runs in text order covering the text: each character goes to the first face of the
// chain whose character map has it, else to the chain's last face. `chain` is not empty.
std::vector<FaceRun> split_face_runs(const text::FontStore& store, std::span<const text::FontId> chain,
                                     std::string_view text);

// A text ready to shape: its chain, pen start, size and spacings in page px, before the
// transform to target pixels.
struct ShapedTextRequest {
  std::string_view text;
  std::string_view chain_key;
  float x = 0, baseline = 0, size = 0;
  float letter_spacing = 0, word_spacing = 0;
  bool rtl = false;
  std::optional<std::string_view> language;
  Color color;
  Transform transform;
};

// Shapes the runs of the text and paints them in text order (reversed under rtl) along one pen.
Status<std::string> paint_shaped_text(const TextPaintContext& context, const ShapedTextRequest& request);

// The shaper with no features; its failure as its display text.
Result<std::vector<text::ShapedGlyph>, std::string> shape_with_face(const text::FontStore& store, text::FontId face,
                                                                    std::string_view text, float size,
                                                                    text::RunDirection direction);

struct LeaderRun {
  text::FontId face = 0;
  std::vector<text::ShapedGlyph> glyphs;
};

// The leader text shaped once for all its copies: with one face, or through the chain's runs
// (reversed for right to left). The excess of glyphs over characters is charged per copy.
Result<std::vector<LeaderRun>, std::string> shape_leader_text(const TextPaintContext& context, std::string_view glyph,
                                                              std::string_view chain_key, float size,
                                                              text::RunDirection direction, uint64_t count,
                                                              std::optional<text::FontId> face);

// One copy of the shaped leader text with its pen starting at `pen`.
Status<std::string> paint_leader_copy(const TextPaintContext& context, std::span<const LeaderRun> runs,
                                      const Color& color, const Transform& transform, float pen, float baseline,
                                      float size);

// The tab leader of a text primitive, painted instead of its text: `count` copies of its glyph
// text, `advance` apart. `color` is the text's colour with the opacity applied.
Status<std::string> paint_leader_glyphs(const TextPaintContext& context, const display::TextRunPrimitive& primitive,
                                        const display::LeaderGlyphMetadata& leaders, const FontShorthand& shorthand,
                                        const Color& color, const Transform& transform);

// One text primitive.
Status<std::string> paint_text_primitive(const TextPaintContext& context, const display::TextRunPrimitive& primitive,
                                         const display::PrimitiveMetadata* metadata);

// What the kind dispatcher runs for a text: its paint clip into the context, then the text.
Status<std::string> paint_text_kind(TextPaintContext context, const display::TextRunPrimitive& primitive,
                                    const display::PrimitiveMetadata* metadata);

}  // namespace qmd::raster
