// The border a section draws around its pages: one primitive per page at most, its sides reduced
// to a width, a colour text and a style word the rasteriser knows.
#include <string_view>

#include "display_builder/page_furniture_painters.hpp"
#include "display_list/rounded_number.hpp"

namespace qmd::display_builder {
namespace {

// Decides whether a page gets a border, what its sides look like and where its rectangle lies.
// paint_page_border checks the page number first, converts each side through page_border_side, and
// stops if no side draws; only then does it work out the rectangle from the side distances and the
// margins. No state is kept between calls, and missing or unknown settings fall back to defaults
// such as black, solid and all pages instead of failing.
constexpr double kPointsToPx = 96.0 / 72.0;
constexpr std::string_view kBlack = "#000000";

// An absent style is not the same as "none": such a side is drawn, and as a solid line.
bool draws_nothing(const std::optional<std::string>& style) { return style && (*style == "nil" || *style == "none"); }

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Only `text` is folded, so `lower` must already be in lower case.
bool equals_ascii_ignoring_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// Six bare hex digits gain a "#", so "FF0000" becomes "#FF0000", and "auto" in any case is black.
// Everything else, an empty text or a colour name included, is returned unchanged.
std::string normalised_color(const std::string& text) {
  if (text.empty() || text[0] == '#' || text.starts_with("rgb") || text == "transparent") return text;
  if (equals_ascii_ignoring_case(text, "auto")) return std::string(kBlack);
  if (text.size() == 6) {
    bool hex = true;
    for (char c : text) hex = hex && is_hex_digit(c);
    if (hex) return "#" + text;
  }
  return text;
}

// Accepts a plain text or an object. In an object a true "auto" wins over "rgb"; a value of
// another shape is black.
std::string side_color(const std::optional<json::Value>& color) {
  if (!color) return std::string(kBlack);
  if (color->is_string()) return normalised_color(color->as_string());
  if (!color->is_object()) return std::string(kBlack);
  const json::Object& object = color->as_object();
  if (const json::Value* automatic = object.find("auto"); automatic && automatic->is_bool() && automatic->as_bool()) {
    return std::string(kBlack);
  }
  if (const json::Value* rgb = object.find("rgb"); rgb && rgb->is_string()) return normalised_color(rgb->as_string());
  return std::string(kBlack);
}

// Matching is exact and case-sensitive. A style that is not listed still draws, as a solid line.
std::string_view style_word(const std::optional<std::string>& style) {
  if (!style) return "solid";
  const std::string_view s = *style;
  if (s == "double" || s == "triple") return "double";
  if (s == "dotted") return "dotted";
  if (s == "dashed" || s == "dashSmallGap") return "dashed";
  if (s == "inset") return "inset";
  if (s == "outset") return "outset";
  if (s == "threeDEmboss") return "ridge";
  if (s == "threeDEngrave") return "groove";
  return "solid";
}

// Converts points to px, so a space of 24 is 32; a missing side or space is 0.
double side_distance(const std::optional<build_input::PageBorderSpecIn>& side) {
  return side && side->space ? *side->space * kPointsToPx : 0;
}

// A rule that is not recognised shows the border on every page, like "allPages".
bool shows_on_page(const std::optional<std::string>& display, uint64_t page_number) {
  const std::string_view rule = display ? std::string_view(*display) : std::string_view("allPages");
  if (rule == "firstPage") return page_number == 1;
  if (rule == "notFirstPage") return page_number != 1;
  return true;
}

}  // namespace

std::optional<display::PageBorderSide> page_border_side(const std::optional<build_input::PageBorderSpecIn>& side) {
  if (!side || draws_nothing(side->style)) return std::nullopt;
  const std::string_view style = style_word(side->style);
  // The size counts eighths of a point: 12 is 1.5 pt, or 2 px. A size of 4 comes to about 0.67 px
  // and is raised to 1 below.
  double width = side->size ? *side->size * 0.125 * kPointsToPx : 1;
  if (!(width >= 1)) width = 1;  // NaN included
  // Two strokes with a gap between them need at least 3 px to be told apart.
  if (style == "double" && width < 3) width = 3;
  return display::PageBorderSide{display::rounded_display_number(width), side_color(side->color), std::string(style)};
}

std::optional<display::PageBorderPrimitive> paint_page_border(const build_input::PageBordersIn& borders,
                                                              const build_input::PageIn& page,
                                                              uint64_t page_number) {
  if (!shows_on_page(borders.display, page_number)) return std::nullopt;
  display::PageBorderPrimitive border;
  border.top = page_border_side(borders.top);
  border.right = page_border_side(borders.right);
  border.bottom = page_border_side(borders.bottom);
  border.left = page_border_side(borders.left);
  if (!border.top && !border.right && !border.bottom && !border.left) return std::nullopt;

  // These start as the sides' own distances and end as insets from the page edge. Distances from
  // the page edge already are such insets; by default they run outward from the margin, so a top
  // margin of 96 with a space of 24 points gives 96 - 32 = 64. A distance larger than its margin
  // stops at the page edge. A side that is not drawn still contributes its distance.
  double top = side_distance(borders.top), right = side_distance(borders.right);
  double bottom = side_distance(borders.bottom), left = side_distance(borders.left);
  if (!borders.offset_from || *borders.offset_from != "page") {
    const build_input::MarginsIn& m = page.margins;
    top = std::max(0.0, m.top - top);
    right = std::max(0.0, m.right - right);
    bottom = std::max(0.0, m.bottom - bottom);
    left = std::max(0.0, m.left - left);
  }
  border.x = display::rounded_display_number(left);
  border.y = display::rounded_display_number(top);
  border.w = display::rounded_display_number(page.size.w - left - right);
  border.h = display::rounded_display_number(page.size.h - top - bottom);
  // Only the exact word "back" puts the border behind; an absent or other value leaves it in
  // front.
  border.zOrder = borders.z_order && *borders.z_order == "back" ? display::PageBorderZOrder::back
                                                                 : display::PageBorderZOrder::front;
  return border;
}

}  // namespace qmd::display_builder
