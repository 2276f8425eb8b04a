/*
 * Reads a VML element into either a horizontal rule or a picture, the rule being tried first. Both
 * paths take the element's collected shapes, parse the style text of the one they choose and
 * convert lengths from pixels to EMU. A picture's content is found through its relationship id,
 * and when the style leaves out a width or height, the gap is filled from the size in the
 * picture's own header. That header is read through a small Base64 reader that decodes only the
 * groups it is asked for.
 */
#include "docx_read/vml_drawing_reader.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "base/ascii.hpp"
#include "base/base64.hpp"
#include "docx_read/drawing_placement.hpp"
#include "docx_read/vml_values.hpp"
#include "xml/xml_capture.hpp"

namespace qmd::docx {

using namespace qmd::xml;
using namespace qmd::opc;

namespace {

// The decoded bytes of a checked Base64 text, one group of four symbols decoded at a time when a
// byte of it is asked for: the size of a picture is in a few header bytes, and a page may place
// one large picture many times.
class Base64Bytes {
 public:
  // The only way to get a reader, since the constructor is private; at() relies on the text having
  // passed this check. The reader keeps a view, so the text must outlive it.
  static std::optional<Base64Bytes> of(std::string_view text) {
    auto size = validate_base64(text);
    if (!size.ok()) return std::nullopt;
    return Base64Bytes(text, size.value());
  }

  size_t size() const { return size_; }

  // Only for i < size().
  uint8_t at(size_t i) {
    // Three bytes come from four symbols: byte 16 lies in group 5, symbols 20 to 23, at place 1.
    // The last decoded group is kept, so neighbouring reads seldom decode again.
    const size_t group = i / 3;
    if (group != group_) {
      // Every group of a checked text is canonical Base64 on its own.
      auto bytes = decode_base64(text_.substr(group * 4, 4));
      group_bytes_ = bytes.ok() ? std::move(bytes.value()) : std::string();
      group_ = group;
    }
    const size_t j = i % 3;
    // A group that gives fewer bytes than asked for reads as 0, so the index never leaves the
    // decoded string.
    return j < group_bytes_.size() ? static_cast<uint8_t>(group_bytes_[j]) : 0;
  }

  // These readers do no range check of their own: the caller must know that the last byte they
  // touch, i + 1 or i + 3, is below size().
  uint32_t be16(size_t i) { return uint32_t{at(i)} << 8 | at(i + 1); }
  uint32_t le16(size_t i) { return uint32_t{at(i + 1)} << 8 | at(i); }
  uint32_t be32(size_t i) { return be16(i) << 16 | be16(i + 2); }
  uint32_t le32(size_t i) { return le16(i + 2) << 16 | le16(i); }

 private:
  Base64Bytes(std::string_view text, size_t size) : text_(text), size_(size) {}

  std::string_view text_;
  size_t size_;
  // No real group has this index, so the first call of at() decodes.
  size_t group_ = SIZE_MAX;
  std::string group_bytes_;
};

// A picture's header is no shorter than this.
constexpr size_t kMinPictureHeaderBytes = 24;
// The height fills bytes 22 to 25, two more than the general minimum covers.
constexpr size_t kMinBitmapHeaderBytes = 26;

// Walks the segments from just after the two-byte start marker until a frame header gives the
// size. The loop condition covers the furthest byte read, pos + 8.
std::optional<std::pair<double, double>> jpeg_size(Base64Bytes& bytes) {
  size_t pos = 2;
  while (pos + 9 < bytes.size()) {
    // Between segments, bytes are skipped one at a time until the next 0xFF.
    if (bytes.at(pos) != 0xFF) {
      ++pos;
      continue;
    }
    const uint8_t marker = bytes.at(pos + 1);
    // Markers C0 to CF open a frame, except C4, C8 and CC, which carry no picture size. The height
    // is stored before the width, so the pair is read in reverse to come out as width and height.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      return std::pair<double, double>(bytes.be16(pos + 7), bytes.be16(pos + 5));
    }
    const uint32_t length = bytes.be16(pos + 2);
    // The length counts its own two bytes, so a smaller value is malformed. The marker adds two
    // more: a segment at 2 with length 16 puts the next one at 20.
    if (length < 2) return std::nullopt;
    pos += length + 2;
  }
  return std::nullopt;
}

// The leading bytes choose the format, whatever type the source text declares. PNG stores its size
// big-endian, GIF and BMP little-endian; the minimum of 24 bytes just covers the PNG height at 20
// to 23.
std::optional<std::pair<double, double>> header_size(Base64Bytes& bytes) {
  const size_t n = bytes.size();
  if (n < kMinPictureHeaderBytes) return std::nullopt;
  const uint8_t b0 = bytes.at(0), b1 = bytes.at(1), b2 = bytes.at(2), b3 = bytes.at(3);
  if (b0 == 0x89 && b1 == 'P' && b2 == 'N' && b3 == 'G') return std::pair<double, double>(bytes.be32(16), bytes.be32(20));
  if (b0 == 'G' && b1 == 'I' && b2 == 'F') return std::pair<double, double>(bytes.le16(6), bytes.le16(8));
  if (b0 == 'B' && b1 == 'M' && n >= kMinBitmapHeaderBytes) {
    // Read as signed; a negative width passes through here and is turned down by
    // picture_natural_size.
    const auto width = static_cast<int32_t>(bytes.le32(18));
    // A bottom-up bitmap has a positive height, a top-down one a negative; −2^31 has no 32-bit
    // magnitude.
    const int64_t height = static_cast<int32_t>(bytes.le32(22));
    return std::pair<double, double>(width, static_cast<double>(height < 0 ? -height : height));
  }
  if (b0 == 0xFF && b1 == 0xD8) return jpeg_size(bytes);
  return std::nullopt;
}

// Accepts a data URI, taking what follows its first comma, or bare Base64. Any other text with a
// colon is turned down as an address; the rest is screened only by its first character, and
// Base64Bytes::of does the full check.
std::optional<std::string_view> base64_of(std::string_view src) {
  if (src.starts_with("data:")) {
    const size_t comma = src.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    return src.substr(comma + 1);
  }
  if (src.empty() || src.find(':') != std::string_view::npos) return std::nullopt;
  const char c = src.front();
  const bool starts_well = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                           c == '/';
  if (!starts_well) return std::nullopt;
  return src;
}

// A header's watermark shape, which the header keeps as its watermark, not as a picture. The
// brightness and contrast of the image data, which also mark a washed-out watermark, are not
// asked here: a picture of the text with its colours adjusted carries them too, and would be lost.
bool names_itself_a_watermark(const XmlElement& shape) {
  // The id is compared without regard to case, the type with it.
  const std::string lowered_id = ascii_lowercase(attribute_by_name(shape, "id").value_or(""));
  if (lowered_id.find("watermark") != std::string::npos) return true;
  const auto type = attribute_by_name(shape, "type");
  return type && type->find("_t136") != std::string_view::npos;
}

bool is_set(std::optional<std::string_view> v) { return v == "true" || v == "t" || v == "1"; }

std::optional<double> emu_of(const VmlStyle& style, std::string_view key) {
  const auto px = vml_length(style.find(key), false);
  return px ? vml_pixels_to_emu(*px) : std::nullopt;
}

// A magnitude over the limit is dropped, not cut down to the limit.
std::optional<double> bounded(std::optional<double> v) {
  if (!v || std::fabs(*v) > kVmlMaxMagnitude) return std::nullopt;
  return v;
}

std::optional<std::string_view> picture_relationship_id(const XmlElement& image_data) {
  std::optional<std::string_view> id = attribute_value(image_data, "r", "id");
  // The second attribute is tried only when r:id is absent; an r:id that is present but empty
  // gives no relationship.
  if (!id) id = attribute_value(image_data, "r", "embed");
  if (!id || id->empty()) return std::nullopt;
  return id;
}

ImageWrap vml_wrap(const XmlElement& shape) {
  ImageWrap wrap;
  // Square is the result for a missing wrap child, a missing type and an unlisted type alike. Type
  // "none" becomes "inFront".
  wrap.type = "square";
  const XmlElement* element = child_by_local_name(shape.children, "wrap");
  const auto type = element ? attribute_by_name(*element, "type") : std::nullopt;
  if (type == "none") wrap.type = "inFront";
  else if (type == "tight") wrap.type = "tight";
  else if (type == "through") wrap.type = "through";
  else if (type == "topAndBottom") wrap.type = "topAndBottom";
  return wrap;
}

PositionAxis vml_axis(const VmlStyle& style, std::string_view margin, std::string_view side,
                      std::string_view relative_to) {
  PositionAxis axis;
  // The margin wins over the side. With "left:10pt" alone, offset is set and pos_offset stays
  // empty, so the two fields show which property supplied the value.
  axis.pos_offset = emu_of(style, margin);
  axis.offset = axis.pos_offset ? axis.pos_offset : emu_of(style, side);
  axis.relative_to = std::string(relative_to);
  return axis;
}

ImagePosition vml_position(const VmlStyle& style) {
  const auto horizontal = style.find("mso-position-horizontal-relative");
  // An absent or unlisted reference falls back to the column here and to the paragraph for the
  // vertical axis.
  std::string_view h = "column";
  if (horizontal == "character" || horizontal == "text") h = "character";
  else if (horizontal == "margin") h = "margin";
  else if (horizontal == "page") h = "page";
  const auto vertical = style.find("mso-position-vertical-relative");
  std::string_view v = "paragraph";
  if (vertical == "margin") v = "margin";
  else if (vertical == "page") v = "page";
  else if (vertical == "line") v = "line";
  ImagePosition position;
  position.horizontal = vml_axis(style, "margin-left", "left", h);
  position.vertical = vml_axis(style, "margin-top", "top", v);
  if (auto z = style.find("z-index")) position.relative_height = bounded(vml_decimal(*z));
  if (style.find("visibility") == "hidden" || style.find("mso-hide") == "all") position.hidden = true;
  return position;
}

std::optional<Transform2D> vml_transform(const VmlStyle& style) {
  Transform2D t;
  if (auto rotation = style.find("rotation")) t.rotation = bounded(vml_decimal(*rotation));
  if (auto flip = style.find("flip")) {
    const std::string lowered = ascii_lowercase(*flip);
    if (lowered.find('x') != std::string::npos) t.flip_h = true;
    if (lowered.find('y') != std::string::npos) t.flip_v = true;
  }
  // A rotation of 0 still counts as given; only a style without a usable rotation or flip yields
  // no transform.
  if (!t.rotation && !t.flip_h && !t.flip_v) return std::nullopt;
  return t;
}

std::optional<ImageCrop> vml_crop(const XmlElement& image_data) {
  ImageCrop crop{vml_fraction(attribute_by_name(image_data, "cropleft")),
                 vml_fraction(attribute_by_name(image_data, "croptop")),
                 vml_fraction(attribute_by_name(image_data, "cropright")),
                 vml_fraction(attribute_by_name(image_data, "cropbottom"))};
  if (!crop.left && !crop.top && !crop.right && !crop.bottom) return std::nullopt;
  return crop;
}

std::optional<ShapeOutline> vml_outline(const XmlElement& shape) {
  const auto stroked = attribute_by_name(shape, "stroked");
  // An explicit "not stroked" wins over any colour or weight. Further down, a shape that gives
  // neither gets no outline, even if stroked is true.
  if (stroked == "false" || stroked == "f" || stroked == "0") return std::nullopt;
  const auto color = attribute_by_name(shape, "strokecolor");
  const auto weight_px = vml_length(attribute_by_name(shape, "strokeweight"), false);
  const std::optional<double> weight = weight_px ? vml_pixels_to_emu(*weight_px) : std::nullopt;
  if (!weight && !color) return std::nullopt;
  ShapeOutline outline;
  outline.width = weight;
  // Leading number signs are stripped, so "#FF0000" is stored as "FF0000".
  if (color) {
    std::string_view rgb = *color;
    while (rgb.starts_with('#')) rgb.remove_prefix(1);
    ColorValue c;
    c.rgb = std::string(rgb);
    outline.color = std::move(c);
  }
  return outline;
}

std::optional<ImageEffects> vml_effects(const XmlElement& image_data) {
  auto number = [&](std::string_view name) -> std::optional<double> {
    const auto v = attribute_by_name(image_data, name);
    return v ? vml_number(*v) : std::nullopt;
  };
  const auto gain = number("gain");
  const auto black_level = number("blacklevel");
  if (!gain && !black_level) return std::nullopt;
  ImageEffects effects;
  // The same two numbers are stored twice, in the plain fields and as one ordered effect, with the
  // black level as its amount and the gain as its threshold. A change to one form must be made to
  // the other.
  effects.brightness = black_level;
  effects.contrast = gain;
  ImageEffect effect;
  effect.kind = "brightnessContrast";
  effect.amount = black_level;
  effect.threshold = gain;
  effects.ordered = std::vector<ImageEffect>{std::move(effect)};
  return effects;
}

// The picture of one VML shape whose image data names a relationship.
Image vml_picture(const XmlElement& shape, const XmlElement& image_data, std::string_view id,
                  const RelationshipMap* relationships, const MediaTable& media) {
  Image image = image_for_relationship(id);
  ImageSource source = image_lookup(id, relationships, media);
  image.src = std::move(source.src);
  image.mime_type = std::move(source.mime_type);
  image.filename = std::move(source.filename);

  const VmlStyle style = parse_vml_style(attribute_by_name(shape, "style"));
  std::optional<double> width = vml_length(style.find("width"), false);
  std::optional<double> height = vml_length(style.find("height"), false);
  // The picture's bytes are looked at only when the style lacks a dimension.
  if ((!width || !height) && image.src) {
    if (auto natural = picture_natural_size(**image.src); natural && natural->first > 0 && natural->second > 0) {
      const auto [natural_width, natural_height] = *natural;
      // One given dimension scales the other by the natural ratio: a 400 by 200 picture with a
      // style width of 100 gets a height of 50. With neither given, the natural size is used as
      // pixels.
      if (width && !height) height = *width * natural_height / natural_width;
      else if (height && !width) width = *height * natural_width / natural_height;
      else if (!width && !height) width = natural_width, height = natural_height;
    }
  }
  auto emu = [](std::optional<double> px) {
    const std::optional<double> v = px ? vml_pixels_to_emu(*px) : std::nullopt;
    // A dimension that is still unknown, or cannot be converted, becomes 0.
    return v.value_or(0);
  };
  image.size = ImageSize{emu(width), emu(height)};

  const auto css_position = style.find("position");
  // Any other position, or none, leaves wrap and position unset.
  if (css_position == "absolute" || css_position == "relative") {
    image.wrap = vml_wrap(shape);
    image.position = vml_position(style);
  }
  if (auto title = attribute_value(image_data, "o", "title"); title && !title->empty()) image.title = std::string(*title);
  std::optional<std::string_view> alt = attribute_by_name(shape, "alt");
  // o:alt is a fallback for a missing alt only; an alt that is present but empty hides it. The
  // text kept is cut to a byte limit.
  if (!alt) alt = attribute_value(shape, "o", "alt");
  if (alt && !alt->empty()) image.alt = std::string(cut_to_bytes(*alt, kVmlAltMaxBytes));
  image.transform = vml_transform(style);
  image.crop = vml_crop(image_data);
  if (auto outline = vml_outline(shape)) image.outline = std::move(*outline);
  if (auto effects = vml_effects(image_data)) image.effects = std::move(*effects);
  return image;
}

}  // namespace

std::optional<std::pair<double, double>> picture_natural_size(std::string_view src) {
  const auto text = base64_of(src);
  if (!text) return std::nullopt;
  auto bytes = Base64Bytes::of(*text);
  if (!bytes) return std::nullopt;
  auto size = header_size(*bytes);
  // Both sides must be positive, so callers can divide by either one.
  if (!size || !(size->first > 0) || !(size->second > 0)) return std::nullopt;
  return size;
}

std::optional<HorizontalRule> read_vml_horizontal_rule(const XmlElement& element) {
  const std::vector<VmlShapeEntry> shapes = collect_vml_shapes_in_scope(element);
  // The element must hold exactly one shape, a rect; a rule grouped with other shapes is not taken
  // as a rule.
  if (shapes.size() != 1 || local_name(shapes[0].shape->name) != "rect") return std::nullopt;
  const XmlElement& rect = *shapes[0].shape;
  // The office attributes are looked up with the namespace scope collected along with this shape.
  const VmlNamespaceScope& scope = shapes[0].scope;
  if (child_by_local_name(rect.children, "imagedata")) return std::nullopt;
  if (!is_set(office_attribute(rect.attributes, scope, "hr"))) return std::nullopt;
  const VmlStyle style = parse_vml_style(attribute_by_name(rect, "style"));
  const bool standard = is_set(office_attribute(rect.attributes, scope, "hrstd"));
  if (!standard) {
    // A non-standard rule with a usable width of its own is not taken as a rule here; nor, below,
    // is one with a valid percentage.
    const auto width = vml_style_width(style);
    if (width && *width > 0 && vml_pixels_to_emu(*width)) return std::nullopt;
  }
  HorizontalRule rule;
  if (auto pct = office_attribute(rect.attributes, scope, "hrpct")) {
    // The value is in tenths of a percent: 500 gives 50. Zero, negative values and values over
    // 1000 are ignored, leaving width_percent unset.
    if (auto p = vml_decimal(*pct); p && *p > 0 && *p <= 1000) {
      if (!standard) return std::nullopt;
      rule.width_percent = *p / 10;
    }
  }
  const auto height = vml_length(style.find("height"), false);
  // A height that is missing, not positive or not convertible gets the default.
  const std::optional<double> height_emu = height && *height > 0 ? vml_pixels_to_emu(*height) : std::nullopt;
  rule.height = height_emu.value_or(kVmlRuleDefaultHeightEmu);
  // A standard rule is left-aligned whatever hralign says; for others an absent or unknown value
  // means centre.
  if (standard) {
    rule.alignment = "left";
  } else {
    const auto align = office_attribute(rect.attributes, scope, "hralign");
    rule.alignment = align == "right" ? "right" : align == "left" ? "left" : "center";
  }
  rule.no_shade = is_set(office_attribute(rect.attributes, scope, "hrnoshade"));
  rule.color = vml_color(attribute_by_name(rect, "fillcolor"));
  // The whole element is written out, not just the rect inside it.
  element_to_xml(element, rule.xml);
  return rule;
}

std::optional<Image> read_vml_picture(const XmlElement& element, const RelationshipMap* relationships,
                                      const MediaTable& media) {
  // The first shape that qualifies wins. One without image data, without a relationship id or
  // marked as a watermark is passed over, and the search goes on to the next.
  for (const XmlElement* shape : collect_vml_shapes(element)) {
    const XmlElement* image_data = child_by_local_name(shape->children, "imagedata");
    if (!image_data) continue;
    const auto id = picture_relationship_id(*image_data);
    if (!id) continue;
    if (names_itself_a_watermark(*shape)) continue;
    return vml_picture(*shape, *image_data, *id, relationships, media);
  }
  return std::nullopt;
}

std::optional<VmlDrawing> read_vml_drawing(const XmlElement& element, const RelationshipMap* relationships,
                                           const MediaTable& media) {
  // A rect that holds image data is refused as a rule, so it still reaches the picture reader
  // below.
  if (auto rule = read_vml_horizontal_rule(element)) return VmlDrawing(std::move(*rule));
  if (auto image = read_vml_picture(element, relationships, media)) return VmlDrawing(std::move(*image));
  return std::nullopt;
}

}  // namespace qmd::docx
