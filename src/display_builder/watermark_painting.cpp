// The watermark: one text or one picture centred on the whole page, the first primitive of every
// page so that everything else lies over it. Only the default sizes look at the margins.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "display_builder/display_values.hpp"
#include "display_builder/page_furniture_painters.hpp"
#include "display_builder/paint_numbers.hpp"
#include "display_list/rounded_number.hpp"

namespace qmd::display_builder {
namespace {

constexpr size_t kWatermarkCharacters = 2048;
constexpr double kGlyphWidthFactor = 0.62;
constexpr double kDiagonalWidening = 1.3;
constexpr double kSmallestFontPx = 24;
constexpr double kLargestFontPx = 180;
constexpr double kBaselineDrop = 0.2;
constexpr std::string_view kWatermarkFamily = "Calibri";
constexpr std::string_view kDefaultColor = "#C0C0C0";
constexpr double kDiagonalRotation = -45;
constexpr double kPictureShareOfText = 0.75;
constexpr std::string_view kWashoutFilter = "brightness(1.4) contrast(0.4)";

// Characters left once Unicode white space is taken from both ends; the text is valid UTF-8.
size_t trimmed_character_count(std::string_view text) {
  // count runs on through inner and trailing white space, while counted_to_last_ink stops at the
  // last visible character. For two spaces, "AB C" and two more spaces, count ends at 6 and the
  // result is 4.
  size_t count = 0, counted_to_last_ink = 0;
  bool seen_ink = false;
  while (!text.empty()) {
    const Utf8Char c = decode_utf8_char(text);
    // A byte that does not decode is stepped over singly and counted as ink, so the loop always
    // moves forward.
    const size_t length = c.length ? c.length : 1;
    const bool white = c.length && is_unicode_white_space(c.code_point);
    if (seen_ink || !white) ++count;
    if (!white) {
      seen_ink = true;
      counted_to_last_ink = count;
    }
    text.remove_prefix(length);
  }
  return counted_to_last_ink;
}


// Estimates the text's width from its character count, since no font is measured here, and uses
// that both to choose a size and to centre the line.
void paint_text_watermark(const build_input::TextWatermarkIn& mark, const build_input::PageIn& page,
                          std::vector<display::Primitive>& primitives) {
  if (mark.text.empty()) return;
  const std::string_view kept = first_characters(mark.text, kWatermarkCharacters);
  // At least one character is assumed, so text made only of white space does not cause a division
  // by zero below.
  const double n = static_cast<double>(std::max<size_t>(1, trimmed_character_count(kept)));
  const bool diagonal = mark.layout && *mark.layout == "diagonal";
  const double page_w = page.size.w, page_h = page.size.h;

  // Points to pixels: 72 pt becomes 96 px. A size given by the mark is used as it is, without the
  // limits applied to the default.
  double size = mark.font_size ? *mark.font_size * 96.0 / 72.0 : 0;
  // An absent, zero, negative, infinite or NaN size all end here and get the default.
  if (!(size > 0 && std::isfinite(size))) {
    const double available = (page_w - page.margins.left - page.margins.right) * (diagonal ? kDiagonalWidening : 1);
    // Fits the text between the margins. On a page 816 wide with margins of 96, ten characters get
    // 624 / 6.2, about 100.6 px, or about 130.8 px when diagonal; five characters would get 201 px
    // and are held to 180.
    size = std::clamp(available / (n * kGlyphWidthFactor), kSmallestFontPx, kLargestFontPx);
  }
  const double width = size * n * kGlyphWidthFactor;

  display::TextRunPrimitive text;
  text.text = kept;
  // Centred on the page, not between the margins. An estimated width larger than the page makes x
  // negative, so the text overhangs both sides equally.
  text.x = display::rounded_display_number((page_w - width) * 0.5);
  // The baseline sits a fifth of the size below the middle, which brings the letters themselves
  // close to it: a page 1056 high and a 100 px font give 548.
  text.baselineY = display::rounded_display_number(page_h * 0.5 + size * kBaselineDrop);
  text.width = display::rounded_display_number(width);
  const std::string_view family = mark.font ? std::string_view(*mark.font) : kWatermarkFamily;
  std::string font = "700 ";
  font += display_number_text(display::rounded_display_number(size));
  font += "px ";
  font += family;
  font += ", sans-serif";
  text.font = font;
  text.color = mark.color ? std::string_view(*mark.color) : kDefaultColor;
  text.opacity = display::rounded_display_number(mark.semitransparent.value_or(false) ? 0.5 : 0.85);
  if (diagonal) text.rotationDeg = display::rounded_display_number(kDiagonalRotation);
  display::PrimitiveMetadata metadata;
  // Counts as decorative unless the mark says otherwise, as for pictures.
  metadata.decorative = mark.decorative.value_or(true);
  display::Primitive primitive;
  primitive.kind = display::OutOfLine<display::TextRunPrimitive>(std::move(text));
  primitive.metadata = display::HeldMetadata(std::move(metadata));
  primitives.push_back(std::move(primitive));
}

// EMU to whole pixels; absent or not positive gives nothing.
std::optional<double> picture_side(const std::optional<double>& emu) {
  if (!emu) return std::nullopt;
  const double px = emu_to_px(*emu);
  // A positive EMU value too small to make a pixel gives nothing too, and the caller then uses its
  // default.
  return px > 0 ? std::optional<double>(px) : std::nullopt;
}

void paint_picture_watermark(const build_input::PictureWatermarkIn& mark, const build_input::PageIn& page,
                             std::vector<display::Primitive>& primitives) {
  // An embedded data URL is preferred to the relationship id; whichever is chosen ends up in
  // relId.
  const std::optional<std::string>& source = mark.data_url ? mark.data_url : mark.rel_id;
  if (!source || source->empty()) return;
  // Without a width the picture takes three quarters of the space between the margins: 624 gives
  // 468. Without a height it is made square from that width.
  double w = picture_side(mark.width_emu).value_or((page.size.w - page.margins.left - page.margins.right) *
                                                   kPictureShareOfText);
  double h = picture_side(mark.height_emu).value_or(w);
  // A missing, zero, negative or non-finite scale counts as 1. It applies to default sides as
  // well, so 468 at scale 0.5 becomes 234, and x on a page 816 wide is 291.
  const double scale = mark.scale && *mark.scale > 0 && std::isfinite(*mark.scale) ? *mark.scale : 1;
  w *= scale;
  h *= scale;

  display::ImagePrimitive image;
  image.relId = *source;
  image.x = display::rounded_display_number((page.size.w - w) * 0.5);
  image.y = display::rounded_display_number((page.size.h - h) * 0.5);
  image.w = display::rounded_display_number(w);
  image.h = display::rounded_display_number(h);
  // Washout fades the picture twice, by half opacity and by a filter that brightens it and
  // flattens its contrast.
  if (mark.washout.value_or(false)) {
    image.opacity = display::rounded_display_number(0.5);
    image.filter = std::string(kWashoutFilter);
  }
  image.decorative = mark.decorative.value_or(true);
  display::Primitive primitive;
  primitive.kind = display::OutOfLine<display::ImagePrimitive>(std::move(image));
  primitives.push_back(std::move(primitive));
}

}  // namespace

// Appends at most one primitive, and none for an empty text or a picture without a source. Since
// it appends to the end of the list, it has to run before the page's other painters to lie beneath
// them.
void paint_watermark(const build_input::WatermarkIn& watermark, const build_input::PageIn& page,
                     std::vector<display::Primitive>& primitives) {
  if (const auto* text = std::get_if<build_input::TextWatermarkIn>(&watermark)) {
    paint_text_watermark(*text, page, primitives);
  } else {
    paint_picture_watermark(std::get<build_input::PictureWatermarkIn>(watermark), page, primitives);
  }
}

}  // namespace qmd::display_builder
