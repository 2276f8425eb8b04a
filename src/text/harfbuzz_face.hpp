// The text shaper's view of one registered face. Included only by this layer's sources: HarfBuzz
// is a private dependency of qmd_text, and its headers are not on the include path above it.
#pragma once

#include <hb.h>

#include <cstdint>

#include "text/font_tables.hpp"

namespace qmd::text {

struct HarfBuzzFace {
  hb_face_t* face = nullptr;
  // Scaled to unitsPerEm, so that every figure HarfBuzz gives is in font units; no variation
  // coordinates (the default instance), no hinting.
  hb_font_t* font = nullptr;
  // What maxp gave before any fallback count (see make_harfbuzz_face).
  uint32_t declared_glyph_count = 0;

  HarfBuzzFace() = default;
  HarfBuzzFace(const HarfBuzzFace&) = delete;
  HarfBuzzFace& operator=(const HarfBuzzFace&) = delete;
  ~HarfBuzzFace();
};

struct ShapingBuffer {
  hb_buffer_t* buffer = nullptr;

  ShapingBuffer() = default;
  ShapingBuffer(const ShapingBuffer&) = delete;
  ShapingBuffer& operator=(const ShapingBuffer&) = delete;
  ~ShapingBuffer();
};

// Builds the face over `tables`, which must outlive it: HarfBuzz is given the tables the gate
// found, never the bytes' own directory. Throws std::bad_alloc when HarfBuzz cannot allocate.
HarfBuzzFace* make_harfbuzz_face(const FontTables& tables);

}  // namespace qmd::text
