// The failure texts of text and glyph painting, in one table. A text with "{}" is formatted with
// the value it names.
#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>

namespace qmd::raster::text_errors {

inline constexpr std::string_view kShorthand = "unsupported CSS font shorthand: {}";
inline constexpr std::string_view kSize = "unsupported CSS font size: {}";
inline constexpr std::string_view kToken = "unsupported CSS font token: {}";
inline constexpr std::string_view kWeight = "unsupported CSS font weight: {}";
inline constexpr std::string_view kNoFamily = "CSS font shorthand has no family: {}";
inline constexpr std::string_view kMissingChain = "missing font chain for `{}`";
inline constexpr std::string_view kEmptyChain = "font chain `{}` is empty";
inline constexpr std::string_view kLeaderSize = "leader glyph size must be positive";
// The kind ("text" or "glyphRun"), then the refused key.
inline constexpr std::string_view kUnsupportedField = "unsupported {} field: {}";

inline constexpr std::string_view kClipRectangle = "invalid text paint clip rectangle";
inline constexpr std::string_view kHorizontalScale = "horizontalScale must be positive";
inline constexpr std::string_view kOtherStore = "glyph cache is bound to another font store";
inline constexpr std::string_view kGlyphRange = "glyph id {} exceeds the font outline range";
inline constexpr std::string_view kNoDrawable = "glyph outline has no drawable commands";
// "glyph x", "glyph y" or "glyph advance".
inline constexpr std::string_view kCoordinate = "{} is outside the raster coordinate range";
inline constexpr std::string_view kRunSize = "glyph run size must be finite and positive";

inline std::string unsupported_field(std::string_view kind, std::string_view field) {
  return fmt::format(fmt::runtime(kUnsupportedField), kind, field);
}

}  // namespace qmd::raster::text_errors
