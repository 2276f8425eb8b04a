/*
 * Works out the drawn look of one text run from its formatting record. The painted size is settled
 * first and reused: the CSS font string and the underline's drop and thickness derive from it, so
 * a raised or lowered run also gets a thinner, closer underline. The text colour serves likewise
 * as the underline's colour when the underline names none. The functions keep no state, and the
 * underline comes back as a finished primitive for the caller to append.
 */
#include "display_builder/run_paint_attributes.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "display_builder/border_lines.hpp"
#include "display_builder/paint_numbers.hpp"

namespace qmd::display_builder {

namespace {

constexpr double kDefaultPx = 14.666666666666666;  // 11 pt

}  // namespace

// A 12 pt run gives 16 px, and 12 px as a superscript. The result is not rounded; each user rounds
// what it derives.
double run_font_px(const build_input::RunPropertiesIn& run) {
  double s = run.font_size ? *run.font_size * kPxPerPt : kDefaultPx;
  if (flag(run.superscript) || flag(run.subscript)) s *= 0.75;
  return s;
}

// CSS fixes this order: style, variant and weight come before the size, and the family comes last.
std::string font_shorthand(const build_input::RunPropertiesIn& run) {
  std::string out;
  if (flag(run.italic)) out += "italic ";
  if (flag(run.small_caps)) out += "small-caps ";
  out += flag(run.bold) ? "700 " : "400 ";
  out += display_number_text(display::rounded_display_number(run_font_px(run)));
  out += "px ";
  out += run.font_family ? std::string_view(*run.font_family) : std::string_view("Calibri");
  out += ", sans-serif";
  return out;
}

std::string run_color(const build_input::RunPropertiesIn& run) {
  if (flag(run.is_deletion)) return "#c62828";
  if (run.color) return *run.color;
  // A link that opts out of the default style falls through to black.
  if (run.hyperlink && !flag(run.hyperlink->no_default_style)) return "#0563c1";
  return "#000000";
}

std::optional<std::string> text_effect_name(const build_input::RunPropertiesIn& run) {
  if (flag(run.emboss)) return "emboss";
  if (flag(run.imprint)) return "imprint";
  if (flag(run.text_shadow)) return "shadow";
  return std::nullopt;
}

// Size 48 gives 3 and size 16 gives 1; the floor of 1 keeps the line under small text from
// rounding away.
double text_line_thickness(double s) { return std::max(round_whole(s * 0.0625), 1.0); }

double underline_drop(double s) { return round_whole(0.1875 * s); }

std::optional<display::Primitive> run_underline_decoration(const build_input::RunPropertiesIn& run,
                                                           const display::PrimitiveMetadata& metadata, double x,
                                                           double b, double width) {
  if (!run.underline) return std::nullopt;
  const json::Value& u = *run.underline;
  std::string color;
  std::optional<std::string_view> style_name;
  // A plain false fails here and is no object either, so it ends in the branch that draws nothing.
  if (u.is_bool() && u.as_bool()) {
    color = run_color(run);
  } else if (u.is_object()) {
    const json::Value* c = u.as_object().find("color");
    color = c && c->is_string() ? c->as_string() : run_color(run);
    const json::Value* s = u.as_object().find("style");
    // This is a view, so the run's JSON value must stay alive until the style is looked up below.
    if (s && s->is_string()) style_name = s->as_string();
  } else {
    return std::nullopt;
  }
  const display::BorderLineStyle style = border_style_name(style_name);
  const double s = run_font_px(run);
  display::DecorationPrimitive d;
  d.deco = display::DecorationKind::underline;
  d.x = display::rounded_display_number(x);
  // With 16 px text and a baseline at 100, the line starts at 103 and is 1 thick.
  d.y = display::rounded_display_number(b + underline_drop(s));
  d.w = display::rounded_display_number(width);
  d.h = display::rounded_display_number(text_line_thickness(s));
  d.color = color;
  // Three dashed styles share one flag; a style outside these and dotted leaves both flags false.
  d.dashed = style == display::BorderLineStyle::dashed || style == display::BorderLineStyle::dashDot ||
             style == display::BorderLineStyle::dashDotDot;
  d.dotted = style == display::BorderLineStyle::dotted;
  return display::Primitive{display::OutOfLine<display::DecorationPrimitive>(std::move(d)), metadata};
}

}  // namespace qmd::display_builder
