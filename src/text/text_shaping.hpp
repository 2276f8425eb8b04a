// One piece of text that one face draws, shaped into positioned glyphs in px, the same on every
// machine and in every process, with whole runs cached by the store.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "text/font_store.hpp"
#include "text/shape_cache.hpp"

namespace qmd::text {

// An OpenType feature setting over the whole text: four tag bytes (kern) and a value.
struct FontFeature {
  std::array<char, 4> tag{};
  uint32_t value = 0;
};

enum class RunDirection : uint8_t { LeftToRight, RightToLeft };

// Languages longer than this are shaped, and cached, as none.
inline constexpr size_t kMaxShapeLanguageBytes = 128;
// Texts longer than this are shaped without the cache.
inline constexpr size_t kMaxCachedTextBytes = 65536;
inline constexpr size_t kMaxCachedFeatures = 64;
inline constexpr size_t kMaxCachedGlyphs = 65536;

// The glyphs of `text` (UTF-8) in display order: a right-to-left run comes out left to right on
// the page, its clusters descending. Advances and offsets are font units times size / unitsPerEm
// in 32-bit floats. The script is that of the first character whose script is not Common,
// Inherited or Unknown; the language is used when it has 1 to 128 bytes (A-Z lowered), and
// nothing is taken from the process locale. UnknownFontId for an id that names no face; Parse
// for a face the shaper refused at registration. Failures leave the cache as it was.
Result<std::vector<ShapedGlyph>, FontStoreError> shape_text(const FontStore& store, FontId font,
                                                            std::string_view text,
                                                            std::span<const FontFeature> features,
                                                            float size, RunDirection direction,
                                                            std::optional<std::string_view> language);

}  // namespace qmd::text
