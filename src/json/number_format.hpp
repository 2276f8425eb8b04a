// The three spellings of a double that the JSON forms use. All start from the
// shortest decimal digits that read back to the same double.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qmd::json {

// Shortest round-trip digits of a finite, non-zero |x|: value = 0.d1d2...dk x 10^point.
struct ShortestDigits {
  char digits[20];
  int count = 0;
  int point = 0;
};
ShortestDigits shortest_digits(double magnitude);

// How the compact text spells an exponent of 16 or more: the model and display
// forms write "1e16", the layout-side forms "1e+16".
enum class ExponentSign : uint8_t { negative_only, always };

// Compact text form of a finite double: plain with at least one fractional
// digit for decimal exponents -5 to 15 (720.0, 0.00001), else exponent form
// (1e16, 1.5e-7). Zero is 0.0, negative zero -0.0. Appends to `out`.
inline constexpr size_t kMaxDoubleText = 48;
size_t format_compact_double(double x, char* buf, ExponentSign sign = ExponentSign::negative_only);
void append_compact_double(std::string& out, double x, ExponentSign sign = ExponentSign::negative_only);
std::string compact_double(double x, ExponentSign sign = ExponentSign::negative_only);

// ECMAScript Number::toString (radix 10): zero of either sign is "0", and the values that are not
// finite are "NaN", "Infinity" and "-Infinity".
size_t format_ecmascript_double(double x, char* buf);
void append_ecmascript_double(std::string& out, double x);
std::string ecmascript_double(double x);

// Plain decimal notation, never an exponent: the shortest round-trip digits, no fraction when the
// value is integral (90, -45.5, 0.0000001, 1000000000000000000000). Zero of either sign is "0";
// the values that are not finite are spelled as ECMAScript spells them. CSS lengths and angles
// take no exponent, which is why this form exists beside the script one. With
// `NonFiniteText::short_words` the infinities are "inf" and "-inf" instead, as the attribute
// texts of controls and the listing's property texts spell them; NaN stays "NaN".
enum class NonFiniteText : uint8_t { ecmascript, short_words };
void append_plain_decimal(std::string& out, double x, NonFiniteText non_finite = NonFiniteText::ecmascript);

// Decimal digits of integers.
void append_u64(std::string& out, uint64_t v);
void append_i64(std::string& out, int64_t v);
int decimal_length(uint64_t v);

}  // namespace qmd::json
