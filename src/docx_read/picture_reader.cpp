/*
 * Completes an Image record whose size was set beforehand, copying what the placement step found
 * and reading the rest from the drawing's XML. read_picture drives it: plain fields first, then
 * crop, preset shape, blip opacity and effects, outline, rotation bounds, and the click link last.
 * The helpers report nothing on missing or unreadable markup; they leave the matching field unset
 * or as it was. Link targets pass through is_allowed_picture_link before they reach the record.
 */
#include "docx_read/picture_reader.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/ascii.hpp"
#include "docx_read/drawing_color.hpp"
#include "docx_read/drawing_outline.hpp"
#include "docx_read/property_values.hpp"
#include "opc/part_path.hpp"
#include "xml/xml_numbers.hpp"

namespace qmd::docx {

using namespace qmd::xml;

namespace {

// DrawingML fractions are thousandths of a percent.

std::optional<double> leading(const XmlElement& e, std::string_view name) {
  // A missing attribute and one without a leading number give the same empty result, so callers
  // cannot tell them apart.
  const auto v = attribute_by_name(e, name);
  return v ? parse_leading_number(*v) : std::nullopt;
}

std::optional<ImageCrop> read_crop(const XmlElement* blip_fill) {
  const XmlElement* rect = blip_fill ? child_exact(blip_fill->children, "a:srcRect") : nullptr;
  if (!rect) return std::nullopt;
  auto side = [&](std::string_view name) -> std::optional<double> {
    const auto v = leading(*rect, name);
    // A zero inset crops nothing, so it reads like an absent one.
    if (!v || *v == 0) return std::nullopt;
    return *v / kWhole;
  };
  ImageCrop crop{side("l"), side("t"), side("r"), side("b")};
  // A srcRect whose sides are all absent or zero gives no crop at all, rather than an empty
  // record.
  if (!crop.left && !crop.top && !crop.right && !crop.bottom) return std::nullopt;
  return crop;
}

bool contains_alpha(std::string_view name) {
  return ascii_lowered(name).find("alpha") != std::string::npos;
}

// The first `n` Unicode scalar values of a UTF-8 text.

std::optional<ImageEffect> blip_effect(const XmlElement& e) {
  const std::string_view name = local_name(e.name);
  ImageEffect effect;
  // read_blip turns this element into opacity. It must be ruled out before the contains_alpha test
  // below, which would match it too.
  if (name == "alphaModFix") return std::nullopt;
  if (name == "lum") {
    effect.kind = "brightnessContrast";
    effect.amount = leading(e, "bright");
    effect.threshold = leading(e, "contrast");
  } else if (name == "blur") {
    effect.kind = "blur";
    effect.amount = leading(e, "rad");
  } else if (name == "satMod" || name == "satOff") {
    effect.kind = "saturation";
    effect.amount = leading(e, "val");
  } else if (name == "grayscl") {
    effect.kind = "grayscale";
  } else if (name == "biLevel") {
    effect.kind = "biLevel";
    effect.threshold = leading(e, "thresh");
  } else if (name == "duotone") {
    effect.kind = "duotone";
    effect.raw_name = "duotone";
  } else if (name == "clrChange") {
    effect.kind = "colorChange";
    // Catches the remaining alpha elements in any letter case, such as alphaBiLevel; the exact
    // names above have already been taken.
    effect.raw_name = "clrChange";
  } else if (contains_alpha(name)) {
    effect.kind = "alpha";
    effect.amount = leading(e, "amt");
  } else {
    effect.kind = "unknown";
    effect.raw_name = std::string(first_chars(name, kMaxBlipEffectNameChars));
  }
  return effect;
}

void read_blip(const XmlElement& blip, Image& image) {
  if (const XmlElement* alpha = child_exact(blip.children, "a:alphaModFix")) {
    // An amount of kWhole or more leaves the opacity as it was; half of kWhole gives 0.5, and a
    // negative amount is clamped to 0.
    if (auto amt = leading(*alpha, "amt"); amt && *amt < kWhole) image.opacity = std::clamp(*amt / kWhole, 0.0, 1.0);
  }
  std::vector<ImageEffect> effects;
  size_t seen = 0;
  for (const XmlNode& child : blip.children) {
    if (!child.is_element()) continue;
    // Counts element children, not effects kept: the first 256 are looked at, including a skipped
    // alphaModFix, and the next one ends the loop.
    if (seen++ == kMaxBlipEffects) break;
    if (auto effect = blip_effect(child.as_element())) effects.push_back(std::move(*effect));
  }
  if (effects.empty()) return;
  // Starts from the effects already on the image so that only the ordered list is replaced.
  ImageEffects all = image.effects ? *image.effects : ImageEffects{};
  all.ordered = std::move(effects);
  image.effects = std::move(all);
}

void read_hyperlink(const PictureSources& sources, Image& image) {
  if (!sources.relationships || !sources.properties.hyperlink_id) return;
  const opc::Relationship* r = sources.relationships->find(*sources.properties.hyperlink_id);
  // An unknown id, an empty target or a refused scheme leaves the image without a link.
  if (!r || r->target.empty() || !is_allowed_picture_link(r->target)) return;
  image.hlink_href = r->target;
  ImageHyperlink link;
  link.href = r->target;
  link.tooltip = sources.properties.tooltip;
  link.target = sources.properties.target_frame;
  link.history = sources.properties.history;
  image.hyperlink = std::move(link);
}

}  // namespace

bool is_allowed_picture_link(std::string_view target) {
  std::string work;
  work.reserve(target.size());
  for (char c : target) {
    // These three are dropped wherever they stand, so "ht", a line feed and "tp:x" are judged as
    // scheme "http".
    if (c != '\t' && c != '\n' && c != '\r') work.push_back(c);
  }
  // Other control characters and spaces are skipped only at the start. Comparing as unsigned keeps
  // UTF-8 bytes above 0x7F from counting as blanks where char is signed.
  size_t start = 0;
  while (start < work.size() && static_cast<unsigned char>(work[start]) <= 0x20) ++start;
  const std::string_view rest = std::string_view(work).substr(start);
  if (rest.empty()) return false;
  const std::optional<std::string_view> candidate = opc::uri_scheme(rest);
  // Without a scheme the target is relative or a fragment, which is allowed.
  if (!candidate) return true;
  const std::string scheme = ascii_lowered(*candidate);
  return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "ftp" || scheme == "tel";
}

void read_picture(Image& image, const PictureSources& sources) {
  const DrawingProperties& p = sources.properties;
  image.id = p.id;
  image.name = p.name;
  image.title = p.title;
  image.alt = p.descr;
  if (p.decorative) image.decorative = true;
  image.src = sources.source.src;
  image.mime_type = sources.source.mime_type;
  image.filename = sources.source.filename;
  image.padding = sources.effect_extent;
  image.transform = sources.transform;
  image.crop = read_crop(sources.blip_fill);
  const XmlElement* shape_properties =
      descendant_by_exact_path(sources.wrapper, {"a:graphic", "a:graphicData", "pic:pic", "pic:spPr"});
  if (const XmlElement* geometry =
          shape_properties ? child_exact(shape_properties->children, "a:prstGeom") : nullptr) {
    const auto preset = attribute_by_name(*geometry, "prst");
    // A plain rectangle is not recorded, so shape_type stays as it was for "rect" and for a
    // missing or empty preset.
    if (preset && !preset->empty() && *preset != "rect") image.shape_type = std::string(*preset);
  }
  if (sources.blip) read_blip(*sources.blip, image);
  if (!sources.wrapper.empty()) {
    if (auto outline = read_outline(shape_properties)) {
      image.outline = std::move(*outline);
    }
  }
  // Needs the transform assigned above, and the size the record came with.
  image.rotation_bounds = rotation_bounds(image.size, image.transform);
  if (sources.effect_extent) image.effect_extent = sources.effect_extent;
  read_hyperlink(sources, image);
}

}  // namespace qmd::docx
