/*
 * Walks the VML shapes under a root element and turns the first one that qualifies into a text or
 * picture watermark. detect_watermark chooses the shape and parses its style, then one reader
 * fills the result: the text reader cleans up the font name, the picture reader follows a
 * relationship to an entry of the media table. Values that are missing or cannot be read become
 * defaults or empty optionals instead of errors.
 */
#include "docx_read/watermark_detection.hpp"

#include <cmath>
#include <vector>

#include "docx_model/drawing_image.hpp"
#include "docx_read/property_values.hpp"
#include "docx_read/vml_values.hpp"

namespace qmd::docx {

using namespace qmd::xml;
using namespace qmd::opc;

namespace {

constexpr double kDiagonalAboveDegrees = 5.0;
constexpr std::string_view kQuotEntity = "&quot;";

// The sign is dropped, so -45 and 315 are both diagonal; exactly 5, no rotation or an unreadable
// one is horizontal.
std::string_view watermark_layout(const VmlStyle& shape_style) {
  const auto rotation = shape_style.find("rotation");
  const std::optional<double> degrees = rotation ? vml_number(*rotation) : std::nullopt;
  return degrees && std::fabs(*degrees) > kDiagonalAboveDegrees ? "diagonal" : "horizontal";
}

// Only the first fill child counts, even when it says nothing about opacity.
bool is_semitransparent(const XmlElement& shape) {
  const XmlElement* fill = child_by_local_name(shape.children, "fill");
  if (!fill) return false;
  const auto opacity = attribute_by_name(*fill, "opacity");
  const std::optional<double> value = opacity ? vml_number(*opacity) : std::nullopt;
  // A missing or unreadable opacity counts as opaque, and so does exactly 1; 0.5 is
  // semitransparent.
  return value && *value < 1.0;
}

// Some writers escape the quotes around a font name twice, so the style still holds the entity
// text "&quot;" after XML decoding. Its ';' would end the declaration inside the name, so the
// entity is read as the quote it stands for before the declarations are split.
std::string undo_quote_entities(std::string_view style) {
  std::string out;
  out.reserve(style.size());
  size_t from = 0;
  // For &quot;Arial&quot; the entity is found at 0 and again at 11, each adding one quote, and
  // `from` ends at 17, so the tail is empty. The output is not scanned again.
  for (size_t at = style.find(kQuotEntity); at != std::string_view::npos; at = style.find(kQuotEntity, from)) {
    out.append(style.substr(from, at - from));
    out.push_back('"');
    from = at + kQuotEntity.size();
  }
  out.append(style.substr(from));
  return out;
}

TextWatermark read_text_watermark(const XmlElement& shape, const XmlElement& text_path, std::string_view layout) {
  TextWatermark w;
  w.text = std::string(cut_to_bytes(attribute_by_name(text_path, "string").value_or(""), kWatermarkMaxTextBytes));
  std::optional<std::string> path_style;
  if (auto style = attribute_by_name(text_path, "style")) {
    // The cut comes first; replacing six bytes by one can only shorten the style, so the limit
    // still holds afterwards.
    path_style = undo_quote_entities(cut_to_bytes(*style, kVmlStyleMaxBytes));
  }
  const VmlStyle font_style = parse_vml_style(path_style);
  w.font = watermark_font_family(font_style.find("font-family"));
  w.color = vml_color(attribute_by_name(shape, "fillcolor"));
  w.semitransparent = is_semitransparent(shape);
  w.layout = std::string(layout);
  return w;
}

std::optional<double> style_emu(const VmlStyle& style, std::string_view key) {
  const std::optional<double> px = vml_length(style.find(key), true);
  return px ? vml_pixels_to_emu(*px) : std::nullopt;
}

PictureWatermark read_picture_watermark(const XmlElement& image_data, const VmlStyle& shape_style,
                                        const RelationshipMap& relationships, const MediaTable& media) {
  PictureWatermark w;
  std::optional<std::string_view> id = attribute_value(image_data, "r", "id");
  // r:embed stands in when r:id is absent, not when it is present but empty.
  if (!id) id = attribute_value(image_data, "r", "embed");
  if (id && !id->empty()) {
    w.rel_id = std::string(*id);
    const Relationship* r = relationships.find(*id);
    if (r && !r->target.empty()) {
      // The relationship id is already stored, so a picture whose media cannot be found is still
      // reported, without path, type or data URL.
      if (const SharedMediaEntry* entry = find_shared_watermark_media(r->target, media)) {
        w.media_path = (*entry)->path;
        w.content_type = (*entry)->mime_type;
        w.data_url = shared_data_url(*entry);
      }
    }
  }
  w.scale = 1.0;
  // Presence alone decides; the values of the two attributes are not read.
  w.washout = image_data.attributes.contains("gain") || image_data.attributes.contains("blacklevel");
  w.width_emu = style_emu(shape_style, "width");
  w.height_emu = style_emu(shape_style, "height");
  return w;
}

void remove_all(std::string& text, char c) { std::erase(text, c); }

}  // namespace

std::string watermark_font_family(std::optional<std::string_view> font_family) {
  if (!font_family) return std::string(kWatermarkDefaultFont);
  std::string font(*font_family);
  // Plain quotes go first, wherever they stand, so that an entity they enclosed is then at the
  // very start or end of `rest`.
  remove_all(font, '"');
  remove_all(font, '\'');
  std::string_view rest = font;
  while (rest.starts_with(kQuotEntity)) rest.remove_prefix(kQuotEntity.size());
  while (rest.ends_with(kQuotEntity)) rest.remove_suffix(kQuotEntity.size());
  std::string printable;
  printable.reserve(rest.size());
  // Bytes from 0x80 up are kept, so multi-byte UTF-8 characters pass through whole.
  for (char c : rest) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) printable.push_back(c);
  }
  // Trimming before the cut keeps outer white space from using up the byte limit.
  const std::string_view cleaned = cut_to_bytes(trim_white_space(printable), kWatermarkMaxFontBytes);
  if (cleaned.empty()) return std::string(kWatermarkDefaultFont);
  return std::string(cleaned);
}

// The pointer is borrowed from the table's shared entry and gives the caller no ownership.
const MediaEntry* find_watermark_media(std::string_view target, const MediaTable& media) {
  const SharedMediaEntry* entry = find_shared_watermark_media(target, media);
  return entry ? entry->get() : nullptr;
}

const SharedMediaEntry* find_shared_watermark_media(std::string_view target, const MediaTable& media) {
  std::string_view unrooted = target;
  while (unrooted.starts_with('/')) unrooted.remove_prefix(1);
  // With "media/a.png" the third candidate is "word/media/a.png"; with "../x/a.png" the last
  // segment "a.png" gives that same name as the fourth.
  const size_t slash = target.rfind('/');
  const std::string_view last_segment = slash == std::string_view::npos ? target : target.substr(slash + 1);
  const std::string candidates[] = {
      std::string(target),
      std::string(unrooted),
      "word/" + std::string(unrooted),
      "word/media/" + std::string(last_segment),
      "media/" + std::string(last_segment),
  };
  for (const std::string& name : candidates) {
    // The first match wins, ignoring ASCII case; a name whose entry holds no media is passed over.
    if (const SharedMediaEntry* entry = media.find_shared_ascii_ci(name); entry && *entry) return entry;
  }
  return nullptr;
}

std::optional<Watermark> detect_watermark(const XmlElement& root, const RelationshipMap& relationships,
                                          const MediaTable& media) {
  for (const XmlElement* shape : collect_v_shapes(root)) {
    const std::string lowered_id = ascii_lowercase(attribute_by_name(*shape, "id").value_or(""));
    const XmlElement* text_path = child_by_local_name(shape->children, "textpath");
    const XmlElement* image_data = child_by_local_name(shape->children, "imagedata");
    // A text path qualifies a shape by itself. A candidate with neither child falls through both
    // returns below, and the search goes on with the next shape.
    if (!text_path && !is_watermark_candidate(*shape, lowered_id)) continue;
    const VmlStyle style = parse_vml_style(attribute_by_name(*shape, "style"));
    if (text_path) return Watermark(read_text_watermark(*shape, *text_path, watermark_layout(style)));
    if (image_data) return Watermark(read_picture_watermark(*image_data, style, relationships, media));
  }
  return std::nullopt;
}

}  // namespace qmd::docx
