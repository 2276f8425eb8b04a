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
#include "display_list/held_string.hpp"
#include "display_list/out_of_line.hpp"
#include "display_list/primitive_metadata.hpp"
#include "display_list/shape_parts.hpp"

namespace qmd::display {

// A run the rasteriser shapes itself with the CSS font of `font`.
struct TextRunPrimitive {
  HeldString text;
  DisplayNumber x, baselineY, width;
  OutOfLine<ClipRect> paintClip;
  HeldString font;
  HeldString color;
  OptionalNumber letterSpacing;
  OptionalNumber wordSpacing;
  OptionalNumber opacity;
  OptionalNumber rotationDeg;
  OptionalNumber horizontalScale;  // percent; 100 is the natural width
  Text textShadow;
  Text emphasisMark;
  Text textEffect;
  // The flags last, in one word: every text primitive of a page holds them.
  std::optional<bool> rtl;
  bool allCaps = false;
  bool smallCaps = false;
  bool hidden = false;
  bool textOutline = false;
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
  double size = 0;
  HeldString color;
  HeldString text;
  std::vector<PlacedGlyph> glyphs;
  OutOfLine<ClipRect> paintClip;
  OptionalNumber wordSpacing;
  OptionalNumber opacity;
  OptionalNumber rotationDeg;
  OptionalNumber horizontalScale;
  Text textShadow;
  Text emphasisMark;
  Text textEffect;
  uint32_t fontId = 0;
  std::optional<bool> rtl;
  bool allCaps = false;
  bool smallCaps = false;
  bool hidden = false;
  bool textOutline = false;
  friend bool operator==(const GlyphRunPrimitive&, const GlyphRunPrimitive&) = default;
};

struct RectPrimitive {
  DisplayNumber x, y, w, h;
  HeldString fill;
  friend bool operator==(const RectPrimitive&, const RectPrimitive&) = default;
};

struct LinePrimitive {
  DisplayNumber x1, y1, x2, y2, strokeWidth;
  OptionalNumber opacity;
  std::optional<LineRole> role;
  std::optional<BorderLineStyle> borderStyle;
  std::optional<BorderOwner> borderOwner;
  HeldString color;
  OutOfLine<std::vector<DisplayNumber>> dash;  // used as given instead of the style's pattern
  Text secondaryColor;  // the light colour of two-tone styles
  friend bool operator==(const LinePrimitive&, const LinePrimitive&) = default;
};

struct ImagePrimitive {
  HeldString relId;  // a relationship id in the part that holds the image, or a data URL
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
  HeldString color;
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
  HeldMetadata metadata;  // absent when no metadata key is present
  friend bool operator==(const Primitive&, const Primitive&) = default;
};

// Lines carry no metadata of their own making: painters that stamp metadata pass them by.
inline bool is_line(const Primitive& p) { return std::holds_alternative<OutOfLine<LinePrimitive>>(p.kind); }

// The primitive's metadata made whole, changed by `edit` and held again in its smallest form.
template <class Edit>
void edit_metadata(Primitive& p, Edit&& edit) {
  PrimitiveMetadata m = p.metadata.value();
  edit(m);
  p.metadata = HeldMetadata(std::move(m));
}

// Keeps, in order and in place, the primitives from `first` on for which `keep` (which may change
// them) says true. Each kept one moves down once; a dropped one is released at once, so a pass over
// a large page never holds two copies of what it drops.
template <class Keep>
void keep_primitives_if(std::vector<Primitive>& primitives, size_t first, Keep&& keep) {
  size_t kept = first;
  for (size_t i = first; i < primitives.size(); ++i) {
    if (!keep(primitives[i])) {
      primitives[i] = Primitive();
      continue;
    }
    if (kept != i) primitives[kept] = std::move(primitives[i]);
    ++kept;
  }
  if (kept < primitives.size()) primitives.resize(kept);
}

}  // namespace qmd::display
