/*
 * Reads DrawingML fills into the plain and the full fill records and holds the number, rectangle,
 * boolean and search helpers behind them. The full reader picks the first fill kind found in a
 * fixed order, hands its element to a helper for that kind, and looks at the style only when the
 * properties name no fill. Both grains share one gradient reader, which draws its stops from a
 * resumable walk over the stop list. Percentages become fractions here, but gradient stop
 * positions stay in the units of the document.
 */
#include "docx_read/drawing_fill.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "docx_read/drawing_color.hpp"
#include "docx_read/drawing_placement.hpp"
#include "docx_read/property_values.hpp"
#include "xml/xml_numbers.hpp"

namespace qmd::docx {

using namespace qmd::xml;

namespace {

// DrawingML percentages are thousandths of a percent.
constexpr double kEmuPerInch = 914400;
// With 914400 EMU and 96 pixels to the inch, one pixel is 9525 EMU.
constexpr double kPixelsPerInch = 96;
constexpr double kMaxTileOffsetPixels = 100000;
// Scales are factors, so these limits are 1% and 10000%.
constexpr double kMinTileScale = 0.01;
constexpr double kMaxTileScale = 100;
constexpr double kMaxRectFraction = 10;

bool is_element_named(const XmlNode& node, std::string_view local) {
  return node.is_element() && same_name(local_name(node.as_element().name), local);
}


// Takes null so that a lookup's result can be passed in unchecked.
std::optional<ColorValue> color_in(const XmlElement* element) {
  return element ? read_color(element->children) : std::nullopt;
}

// `without` is the answer when there is no path attribute: the full paint passes "linear", the
// plain gradient passes "path" because it has already seen a path element.
std::string_view path_kind(std::optional<std::string_view> path, std::string_view without) {
  if (!path) return without;
  if (*path == "circle") return "radial";
  if (*path == "rect") return "rectangular";
  return "path";
}

// An element is tested before its own children, so an outer match wins over one nested in it. The
// depth limit bounds the recursion on deeply nested input.
const XmlElement* search(const XmlChildren& children, std::string_view local, uint32_t depth) {
  if (depth > kDescendantSearchMaxDepth) return nullptr;
  for (const XmlNode& child : children) {
    if (!child.is_element()) continue;
    const XmlElement& e = child.as_element();
    if (same_name(local_name(e.name), local)) return &e;
    if (const XmlElement* found = search(e.children, local, depth + 1)) return found;
  }
  return nullptr;
}

void read_gradient_paint(const XmlElement& fill, ShapeFillPaint& paint) {
  // The angle and stops come through the exact "a:" names of the gradient reader; the path below
  // is found under any prefix. The gradient is dereferenced unchecked because that reader fills it
  // on every call.
  const ShapeFill gradient = read_gradient_fill(fill.children);
  paint.angle = gradient.gradient->angle;
  paint.stops = paint_stops_from_gradient_stops(gradient.gradient->stops);
  const XmlElement* path = child_by_local_name(fill.children, "path");
  const std::optional<std::string_view> shape = path ? attribute_by_name(*path, "path") : std::nullopt;
  paint.gradient_type = std::string(path_kind(shape, "linear"));
  // Any other value still makes the type "path", but its text is not kept.
  if (shape && (*shape == "rect" || *shape == "shape" || *shape == "circle")) paint.path_shape = std::string(*shape);
  if (const XmlElement* focus = path ? child_by_local_name(path->children, "fillToRect") : nullptr) {
    paint.focus_rect = read_relative_rect(*focus);
  }
  paint.rotate_with_shape = optional_boolean_attribute(&fill, "rotWithShape");
}

void read_pattern_paint(const XmlElement& fill, ShapeFillPaint& paint) {
  paint.pattern_preset = text_of(attribute_by_name(fill, "prst"));
  // A pattern colour that cannot be read stays absent and does not void the pattern.
  if (auto c = color_in(child_by_local_name(fill.children, "fgClr"))) paint.foreground_color = std::move(*c);
  if (auto c = color_in(child_by_local_name(fill.children, "bgClr"))) paint.background_color = std::move(*c);
}

std::optional<double> tile_offset(const XmlElement& tile, std::string_view name) {
  const auto v = usable_number(tile, name);
  if (!v) return std::nullopt;
  // EMU to whole pixels: 914400 gives 96. Adding 0.5 and flooring rounds halves upward, so 1.5
  // becomes 2 and -1.5 becomes -1.
  return std::clamp(std::floor(*v * kPixelsPerInch / kEmuPerInch + 0.5), -kMaxTileOffsetPixels, kMaxTileOffsetPixels);
}

std::optional<double> tile_scale(const XmlElement& tile, std::string_view name) {
  const auto v = usable_number(tile, name);
  if (!v) return std::nullopt;
  // 50000 gives 0.5. Zero and negative scales become 0.01, so a tile never shrinks to nothing or
  // flips through its scale.
  return std::clamp(*v / kWhole, kMinTileScale, kMaxTileScale);
}

void read_picture_paint(const XmlElement& fill, ShapeFillPaint& paint) {
  // Searched at any depth, unlike the other pieces of the fill, which must be direct children.
  const XmlElement* blip = descendant_by_local_name(fill, "blip");
  if (blip) {
    std::optional<std::string_view> id = attribute_value(*blip, "r", "embed");
    // Holds only the relationship id; the picture's data is looked up later, by a caller that has
    // the relationships.
    if (id) paint.picture = image_for_relationship(*id);
  }
  paint.rotate_with_shape = optional_boolean_attribute(&fill, "rotWithShape");
  if (const XmlElement* src = child_by_local_name(fill.children, "srcRect")) paint.src_rect = read_relative_rect(*src);
  if (const XmlElement* alpha = blip ? child_by_local_name(blip->children, "alphaModFix") : nullptr) {
    // 65000 gives an opacity of 0.65; an element without a usable "amt" leaves the opacity absent,
    // not 1.
    if (auto amt = usable_number(*alpha, "amt")) paint.picture_opacity = std::clamp(*amt / kWhole, 0.0, 1.0);
  }
  // A tile wins over a stretch when both are present; with neither, the fill mode is left as it
  // was.
  if (const XmlElement* tile = child_by_local_name(fill.children, "tile")) {
    paint.fill_mode = "tile";
    PictureTile t;
    const auto flip = attribute_by_name(*tile, "flip");
    if (flip && (*flip == "x" || *flip == "y" || *flip == "xy")) t.flip = std::string(*flip);
    t.offset_x = tile_offset(*tile, "tx");
    t.offset_y = tile_offset(*tile, "ty");
    t.scale_x = tile_scale(*tile, "sx");
    t.scale_y = tile_scale(*tile, "sy");
    t.alignment = text_of(attribute_by_name(*tile, "algn"));
    paint.tile = std::move(t);
  } else if (const XmlElement* stretch = child_by_local_name(fill.children, "stretch")) {
    paint.fill_mode = "stretch";
    if (const XmlElement* rect = child_by_local_name(stretch->children, "fillRect")) {
      paint.stretch_rect = read_relative_rect(*rect);
    }
  }
}

}  // namespace

std::optional<double> usable_number(const XmlElement& element, std::string_view name) {
  const auto text = attribute_by_name(element, name);
  if (!text) return std::nullopt;
  // An unusable number is rejected, not clamped: a wild value counts as missing, and each caller
  // picks its own fallback. Callers that need a range clamp afterwards.
  const auto v = parse_leading_number(*text);
  if (!v || !std::isfinite(*v) || std::fabs(*v) > kDrawingMaxMagnitude) return std::nullopt;
  return v;
}

std::optional<ShapeFill> read_shape_fill(const XmlElement* properties) {
  if (!properties || properties->children.empty()) return std::nullopt;
  const XmlChildren& children = properties->children;
  if (child_exact(children, "a:noFill")) return ShapeFill{"none", std::nullopt, std::nullopt};
  if (const XmlElement* solid = child_exact(children, "a:solidFill")) {
    // The fill stays "solid" even when its colour cannot be read.
    return ShapeFill{"solid", read_color(solid->children), std::nullopt};
  }
  // Only the kind is reported here; a caller that wants the stops passes the children of
  // a:gradFill to read_gradient_fill.
  if (child_exact(children, "a:gradFill")) return ShapeFill{"gradient", std::nullopt, std::nullopt};
  return std::nullopt;
}

ShapeFill read_gradient_fill(const XmlChildren& elements) {
  GradientFill gradient;
  if (const XmlElement* lin = child_exact(elements, "a:lin")) {
    if (auto ang = attribute_by_name(*lin, "ang")) {
      // 2700000 gives 45 degrees.
      if (auto v = parse_leading_number(*ang)) gradient.angle = *v / 60000;
    }
  }
  const XmlElement* path = child_exact(elements, "a:path");
  // A path decides the type even when a:lin is present too; the angle is then still kept.
  gradient.type = path ? std::string(path_kind(attribute_by_name(*path, "path"), "path")) : "linear";
  if (const XmlElement* list = child_exact(elements, "a:gsLst")) {
    GradientStopWalk walk(&list->children);
    while (auto stop = walk.next()) gradient.stops.push_back(std::move(*stop));
  }
  return ShapeFill{"gradient", std::nullopt, std::move(gradient)};
}

std::optional<GradientStop> GradientStopWalk::next() {
  if (!stops_) return std::nullopt;
  while (index_ < stops_->size()) {
    // The index moves on before the node is tested, so a skipped node is not seen again and the
    // next call resumes after the stop just returned. The walk only points at the list, which has
    // to outlive it.
    const XmlNode& node = (*stops_)[index_++];
    if (!is_element_named(node, "gs")) continue;
    const XmlElement& stop = node.as_element();
    auto color = read_color(stop.children);
    if (!color) continue;
    const auto pos = attribute_by_name(stop, "pos");
    const std::optional<double> position = pos ? parse_leading_number(*pos) : std::nullopt;
    // A stop without a readable position sits at 0. The position is not scaled: 50000 stays 50000.
    return GradientStop{position.value_or(0), std::move(*color)};
  }
  return std::nullopt;
}

// The first kind present decides, even when its details are unreadable: a solidFill without a
// colour gives a solid paint with no colour, not the style's fill.
std::optional<ShapeFillPaint> read_fill_paint(const XmlElement* properties, const XmlElement* style) {
  if (properties && !properties->children.empty()) {
    const XmlChildren& children = properties->children;
    ShapeFillPaint paint;
    if (child_by_local_name(children, "noFill")) {
      paint.kind = "none";
      return paint;
    }
    if (const XmlElement* solid = child_by_local_name(children, "solidFill")) {
      paint.kind = "solid";
      paint.color = read_color(solid->children);
      return paint;
    }
    if (const XmlElement* gradient = child_by_local_name(children, "gradFill")) {
      paint.kind = "gradient";
      read_gradient_paint(*gradient, paint);
      return paint;
    }
    if (const XmlElement* pattern = child_by_local_name(children, "pattFill")) {
      paint.kind = "pattern";
      read_pattern_paint(*pattern, paint);
      return paint;
    }
    if (const XmlElement* picture = child_by_local_name(children, "blipFill")) {
      paint.kind = "picture";
      read_picture_paint(*picture, paint);
      return paint;
    }
  }
  if (!style) return std::nullopt;
  const XmlElement* reference = descendant_by_local_name(*style, "fillRef");
  if (!reference) return std::nullopt;
  ShapeFillPaint paint;
  // Index 0 means no fill. A missing index is an empty optional, which does not equal 0.0, so it
  // takes the theme branch.
  paint.theme_ref_index = usable_number(*reference, "idx");
  if (paint.theme_ref_index == 0.0) {
    paint.kind = "none";
  } else {
    paint.kind = "theme";
    paint.color = read_color(reference->children);
  }
  return paint;
}

std::vector<PaintStop> paint_stops_from_gradient_stops(const std::vector<GradientStop>& stops) {
  std::vector<PaintStop> out;
  out.reserve(stops.size());
  for (const GradientStop& s : stops) out.push_back(PaintStop{s.position, s.color});
  return out;
}

RelativeRect read_relative_rect(const XmlElement& element) {
  auto side = [&](std::string_view name) -> std::optional<double> {
    const auto v = usable_number(element, name);
    if (!v) return std::nullopt;
    // 25000 gives 0.25. Negative values are kept, since a side may lie outside the box.
    return std::clamp(*v / kWhole, -kMaxRectFraction, kMaxRectFraction);
  };
  return RelativeRect{side("l"), side("t"), side("r"), side("b")};
}

std::optional<bool> optional_boolean_attribute(const XmlElement* element, std::string_view name) {
  if (!element) return std::nullopt;
  const auto v = attribute_by_name(*element, name);
  if (!v) return std::nullopt;
  if (*v == "1" || *v == "true" || *v == "on") return true;
  if (*v == "0" || *v == "false" || *v == "off") return false;
  return std::nullopt;
}

// The element itself is not tested, only what lies below it.
const XmlElement* descendant_by_local_name(const XmlElement& element, std::string_view local) {
  return search(element.children, local, 0);
}

}  // namespace qmd::docx
