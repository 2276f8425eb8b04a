// Numbers as chart texts show them: spreadsheet-style number-format codes (a small subset of the
// code language) and the two fallbacks used when a chart has no usable code. Locale-free: the
// decimal mark is always the full stop and the grouping separator the comma.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qmd::drawingml::chart {

// The value through the code, or nothing when the code lies outside the supported subset (or
// the value is not finite), so that the caller falls back to the general or percent rule. An
// empty text is a rendering of its own («;;» shows every value as nothing).
std::optional<std::string> render_number_format(std::string_view code, double value);

// No decimals from 100 up or within 0.01 of a whole number, else one; the exact binary value
// correctly rounded, ties to even, never with an exponent.
std::string format_general_number(double value);

// A ratio (1 meaning 100 per cent) by the general rule, with a percent sign.
std::string format_percent_text(double ratio);

// The literal texts before and after the digits of a section already cleaned of its tags.
std::pair<std::string, std::string> split_format_literals(std::string_view cleaned);

// A number text with a comma before every third digit of its integer part, from the right.
std::string group_thousands(std::string_view number);

}  // namespace qmd::drawingml::chart
