// The outline of one glyph as path commands in the face's own units, for the rasteriser to
// scale to any size.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/result.hpp"
#include "text/font_store.hpp"

namespace qmd::text {

enum class OutlineVerb : uint8_t { MoveTo, LineTo, QuadTo, CubicTo, Close };

// Coordinates in font units, y growing upwards as in the font. MoveTo and LineTo use the first
// two, QuadTo four (control, end), CubicTo six (two controls, end), Close none; the rest are 0.
struct OutlineCommand {
  OutlineVerb verb = OutlineVerb::Close;
  std::array<float, 6> points{};

  bool operator==(const OutlineCommand&) const = default;
};

// The pen the font reader draws into: every callback appends one command with its points
// unchanged, nothing merged, dropped or transformed.
class OutlineRecorder {
 public:
  void move_to(float x, float y) { commands_.push_back({OutlineVerb::MoveTo, {x, y}}); }
  void line_to(float x, float y) { commands_.push_back({OutlineVerb::LineTo, {x, y}}); }
  void quad_to(float cx, float cy, float x, float y) {
    commands_.push_back({OutlineVerb::QuadTo, {cx, cy, x, y}});
  }
  void curve_to(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    commands_.push_back({OutlineVerb::CubicTo, {c1x, c1y, c2x, c2y, x, y}});
  }
  void close() { commands_.push_back({OutlineVerb::Close, {}}); }

  std::vector<OutlineCommand>& commands() { return commands_; }

 private:
  std::vector<OutlineCommand> commands_;
};

struct GlyphOutline {
  std::vector<OutlineCommand> commands;  // empty for a glyph without contours (a space)
  uint16_t units_per_em = 0;
};

// Draws `glyph` of the face `font` anew (nothing is cached here): UnknownFontId when the id names
// no face, GlyphOutOfRange when the glyph is not below the face's glyph count or the face has no
// outline table (glyf, CFF or CFF2). Reads the store and touches none of its caches.
Result<GlyphOutline, FontStoreError> glyph_outline(const FontStore& store, FontId font, uint16_t glyph);

}  // namespace qmd::text
