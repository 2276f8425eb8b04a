/*
 * Builds border lines for the display list. A style name is looked up in a fixed table, the
 * resulting style and the width decide the dash array, and border_line puts both into a line
 * primitive with rounded coordinates. Paragraph edges come through paint_border_edge, which first
 * drops the edges that draw nothing and fills in defaults for the rest.
 */
#include "display_builder/border_lines.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "display_builder/paint_numbers.hpp"

namespace qmd::display_builder {

namespace {

using Style = display::BorderLineStyle;

// Names match exactly, case included, and several may share one style. The array size must equal
// the number of rows: with fewer rows the remaining entries would have empty names, and an empty
// style name would match them.
constexpr std::array<std::pair<std::string_view, Style>, 30> kStyleNames = {{
    {"double", Style::double_},
    {"dotted", Style::dotted},
    {"dashed", Style::dashed},
    {"dash", Style::dashed},
    {"dashLong", Style::dashed},
    {"dashSmallGap", Style::dashed},
    {"dashLargeGap", Style::dashed},
    {"dashDot", Style::dashDot},
    {"dotDash", Style::dashDot},
    {"dashDotDot", Style::dashDotDot},
    {"dotDotDash", Style::dashDotDot},
    {"triple", Style::triple},
    {"thinThick", Style::thinThick},
    {"thinThickSmallGap", Style::thinThick},
    {"thinThickMediumGap", Style::thinThick},
    {"thinThickLargeGap", Style::thinThick},
    {"thickThin", Style::thickThin},
    {"thickThinSmallGap", Style::thickThin},
    {"thickThinMediumGap", Style::thickThin},
    {"thickThinLargeGap", Style::thickThin},
    {"wave", Style::wave},
    {"doubleWave", Style::doubleWave},
    {"groove", Style::groove},
    {"threeDEngrave", Style::groove},
    {"ridge", Style::ridge},
    {"threeDEmboss", Style::ridge},
    {"inset", Style::inset},
    {"outset", Style::outset},
    {"single", Style::solid},
    {"solid", Style::solid},
}};

}  // namespace

Style border_style_name(std::optional<std::string_view> style) {
  if (!style) return Style::solid;
  for (const auto& [name, value] : kStyleNames) {
    if (name == *style) return value;
  }
  // "nil" and "none" also end up here as solid, so a caller that wants no line must test for them
  // beforehand.
  return Style::solid;
}

std::optional<std::vector<display::DisplayNumber>> border_dash_pattern(Style style, double width) {
  // NaN needs its own test because std::max(NaN, 1.0) returns NaN. Widths under 1 count as 1, so a
  // dotted line of width 0.5 gets dashes of 1 and 1.5.
  const double u = std::isnan(width) ? 1 : std::max(width, 1.0);
  std::vector<double> dash;
  switch (style) {
    case Style::dotted: dash = {u, 1.5 * u}; break;
    case Style::dashed: dash = {4 * u, 2 * u}; break;
    // Lengths alternate between drawn and gap: width 2 gives 8, 3, 2, 3.
    case Style::dashDot: dash = {4 * u, 1.5 * u, u, 1.5 * u}; break;
    case Style::dashDotDot: dash = {4 * u, 1.5 * u, u, 1.5 * u, u, 1.5 * u}; break;
    // The other styles, such as double or wave, get no dash array and are told apart by
    // borderStyle alone.
    default: return std::nullopt;
  }
  std::vector<display::DisplayNumber> out;
  out.reserve(dash.size());
  for (double d : dash) out.push_back(display::rounded_display_number(d));
  return out;
}

display::LinePrimitive border_line(double x1, double y1, double x2, double y2, double width, std::string_view color,
                                   const std::optional<std::string>& style_name, display::BorderOwner owner) {
  const Style style = border_style_name(style_name ? std::optional<std::string_view>(*style_name) : std::nullopt);
  display::LinePrimitive line;
  line.x1 = display::rounded_display_number(x1);
  line.y1 = display::rounded_display_number(y1);
  line.x2 = display::rounded_display_number(x2);
  line.y2 = display::rounded_display_number(y2);
  line.strokeWidth = display::rounded_display_number(width);
  line.color = color;
  // The dash scale has a floor of 1, but strokeWidth above keeps the width as passed.
  if (auto dash = border_dash_pattern(style, width)) line.dash = std::move(*dash);
  line.role = display::LineRole::border;
  line.borderOwner = owner;
  line.borderStyle = style;
  return line;
}

void paint_border_edge(std::vector<display::Primitive>& primitives, const build_input::BorderEdgeIn& edge, double x1,
                       double y1, double x2, double y2) {
  // This has to come before border_line, which would turn both names into a solid line.
  if (edge.style && (*edge.style == "nil" || *edge.style == "none")) return;
  // Only an explicit 0 suppresses the edge; an absent width goes on and is drawn as 1.
  if (edge.width && *edge.width == 0) return;
  const std::string_view color = edge.color ? std::string_view(*edge.color) : std::string_view("#000000");
  display::LinePrimitive line =
      border_line(x1, y1, x2, y2, edge.width.value_or(1), color, edge.style, display::BorderOwner::paragraph);
  primitives.push_back(display::Primitive{display::OutOfLine<display::LinePrimitive>(std::move(line)), {}});
}

bool same_border_set(const build_input::ParaBordersIn* a, const build_input::ParaBordersIn* b) {
  // Two absent sets do not count as the same, so paragraphs without borders never match each other
  // here.
  if (!a || !b) return false;
  return a->top == b->top && a->bottom == b->bottom && a->left == b->left && a->right == b->right &&
         a->between == b->between;
}

}  // namespace qmd::display_builder
