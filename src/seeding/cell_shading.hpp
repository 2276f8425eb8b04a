// A table cell's fill colour resolved to one colour text, theme colours, tints and shades
// applied, so that readers of the editing document never need the theme.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace qmd::seeding {

// Six upper-case hex digits on the theme path; on the plain path the fill's "rgb" without its
// leading number signs, upper-cased, of any length. Nothing for an automatic or absent fill.
std::optional<std::string> resolve_cell_fill(const json::Value& formatting, const json::Value* theme);

// The scheme text when there is one, else the fill's "rgb" text.
std::optional<std::string> scheme_value_or_rgb(const std::string* scheme, const json::Value& fill);

// The leading hex digits of `text` over 255, in 0.0 to 1.0; 1.0 for none or a value past 255.
double parse_modifier_fraction(std::string_view text);

// Packed 0xRRGGBB colours, each byte moved toward white (tint) or black (shade) by `factor`.
uint32_t tint_rgb(uint32_t rgb, double factor);
uint32_t shade_rgb(uint32_t rgb, double factor);

}  // namespace qmd::seeding
