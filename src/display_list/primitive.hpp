// The drawing items of a display-list page: text runs, pre-shaped glyph runs, rectangles, lines,
// images, vector shapes and decorations. Each kind carries its own drawing fields and the
// metadata bundle, held apart and absent when it has no key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "display_list/annotation_records.hpp"
#include "display_list/display_number.hpp"
#include "display_list/out_of_line.hpp"
#include "display_list/primitive_metadata.hpp"
#include "display_list/shape_parts.hpp"

namespace qmd::display {

// A run the rasteriser shapes itself with the CSS font of `font`.
struct TextRunPrimitive {
  std::string text;
  DisplayNumber x, baselineY, width;
  OutOfLine<ClipRect> paintClip;
  std::string font;
  std::string color;
  OptionalNumber letterSpacing;
  OptionalNumber wordSpacing;
  std::optional<bool> rtl;
  OptionalNumber opacity;
  OptionalNumber rotationDeg;
  OptionalNumber horizontalScale;  // percent; 100 is the natural width
  bool allCaps = false;
  bool smallCaps = false;
  bool hidden = false;
  Text textShadow;
  bool textOutline = false;
  Text emphasisMark;
  Text textEffect;
  friend bool operator==(const TextRunPrimitive&, const TextRunPrimitive&) = default;
};

// One glyph at its own page position; sizes are plain floats, not display-list numbers.
struct PlacedGlyph {
  uint32_t id = 0;
  double x = 0;
  double y = 0;
  uint32_t cluster = 0;
  double advance = 0;
  std::optional<uint64_t> logicalOrder;
  std::optional<uint8_t> bidiLevel;
  friend bool operator==(const PlacedGlyph&, const PlacedGlyph&) = default;
};

// Glyphs shaped by the builder, painted from a registered face without shaping.
struct GlyphRunPrimitive {
  uint32_t fontId = 0;
  double size = 0;
  std::string color;
  std::string text;
  std::vector<PlacedGlyph> glyphs;
  OutOfLine<ClipRect> paintClip;
  OptionalNumber wordSpacing;
  std::optional<bool> rtl;
  OptionalNumber opacity;
  OptionalNumber rotationDeg;
  OptionalNumber horizontalScale;
  bool allCaps = false;
  bool smallCaps = false;
  bool hidden = false;
  Text textShadow;
  bool textOutline = false;
  Text emphasisMark;
  Text textEffect;
  friend bool operator==(const GlyphRunPrimitive&, const GlyphRunPrimitive&) = default;
};

struct RectPrimitive {
  DisplayNumber x, y, w, h;
  std::string fill;
  friend bool operator==(const RectPrimitive&, const RectPrimitive&) = default;
};

struct LinePrimitive {
  DisplayNumber x1, y1, x2, y2, strokeWidth;
  std::string color;
  OutOfLine<std::vector<DisplayNumber>> dash;  // used as given instead of the style's pattern
  std::optional<LineRole> role;
  std::optional<BorderLineStyle> borderStyle;
  Text secondaryColor;  // the light colour of two-tone styles
  OptionalNumber opacity;
  std::optional<BorderOwner> borderOwner;
  friend bool operator==(const LinePrimitive&, const LinePrimitive&) = default;
};

struct ImagePrimitive {
  std::string relId;  // a relationship id in the part that holds the image, or a data URL
  DisplayNumber x, y, w, h;
  OptionalNumber rotationDeg;
  OptionalNumber opacity;
  Text filter;
  bool decorative = false;
  OutOfLine<Crop> crop;
  Text altText;
  friend bool operator==(const ImagePrimitive&, const ImagePrimitive&) = default;
};

struct ShapePrimitive {
  DisplayNumber x, y, w, h;
  std::vector<ShapePathCommand> geometryPath;
  Text fill;
  OutOfLine<ShapeStrokePrimitive> stroke;
  OutOfLine<ShapeTransformPrimitive> transform;
  bool decorative = false;
  friend bool operator==(const ShapePrimitive&, const ShapePrimitive&) = default;
};

enum class DecorationKind : uint8_t { underline, strike, highlight, comment_range, spell };

struct DecorationPrimitive {
  DecorationKind deco = DecorationKind::underline;
  DisplayNumber x, y, w, h;
  std::string color;
  bool dashed = false;
  bool dotted = false;
  friend bool operator==(const DecorationPrimitive&, const DecorationPrimitive&) = default;
};

// Each kind held apart at its own size: a page's list then holds small entries, and a rectangle
// costs no more than a rectangle.
using PrimitiveKind =
    std::variant<OutOfLine<TextRunPrimitive>, OutOfLine<GlyphRunPrimitive>, OutOfLine<RectPrimitive>,
                 OutOfLine<LinePrimitive>, OutOfLine<ImagePrimitive>, OutOfLine<ShapePrimitive>,
                 OutOfLine<DecorationPrimitive>>;

struct Primitive {
  PrimitiveKind kind;
  OutOfLine<PrimitiveMetadata> metadata;  // absent when no metadata key is present
  friend bool operator==(const Primitive&, const Primitive&) = default;
};

}  // namespace qmd::display
