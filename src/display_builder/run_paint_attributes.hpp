// What a run's formatting makes of the values a painter writes: its CSS font, its colour, the
// name of its relief or shadow, and its own underline.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "build_input/run_records.hpp"
#include "display_list/primitive.hpp"

namespace qmd::display_builder {

// Inserted text, and the bar beside a paragraph whose properties were inserted.
inline constexpr std::string_view kInsertionColor = "#2e7d32";

// px: the size in points at 96 / 72 (11 pt when absent), three quarters of it for a superscript
// or a subscript.
double run_font_px(const build_input::RunPropertiesIn& run);

// "italic small-caps 700 16px Georgia, sans-serif": the family as written, "Calibri" when absent.
std::string font_shorthand(const build_input::RunPropertiesIn& run);

// Deleted text is red whatever its colour; a link without its own colour takes the link blue.
std::string run_color(const build_input::RunPropertiesIn& run);

// "emboss", "imprint" or "shadow", the first the run has.
std::optional<std::string> text_effect_name(const build_input::RunPropertiesIn& run);

// The run's own underline under [x, x + width) at baseline b: `underline` true or an object
// (its "color" and "style" strings read, the rest ignored); any other value draws none.
std::optional<display::Primitive> run_underline_decoration(const build_input::RunPropertiesIn& run,
                                                           const display::PrimitiveMetadata& metadata, double x,
                                                           double b, double width);

// The thickness and the drop below the baseline of the lines drawn under text of size s px.
double text_line_thickness(double s);
double underline_drop(double s);

}  // namespace qmd::display_builder
