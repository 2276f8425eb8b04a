#include "drawingml/chart_number_format.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <vector>

#include "base/ascii.hpp"

namespace qmd::drawingml::chart {
namespace {

// A code's integer pattern may hold any number of zeros; the padding they ask for stops here.
constexpr size_t kMaxIntegerPadding = 65535;
// Fraction digits a code may ask for; more placeholders still shape the trailing-zero walk.
constexpr size_t kMaxDecimals = 9;

bool is_digit_placeholder(char c) { return c == '0' || c == '#' || c == '?'; }

// The exact binary value of a finite, non-negative double correctly rounded to `decimals`
// places, ties to even, in positional form: the shortest-free fixed conversion of the standard
// library is exact, which printf-style rounding of a scaled value would not be.
void append_fixed(std::string& out, double value, int decimals) {
  // 309 integer digits, the point and the decimals.
  std::array<char, 352> buffer;
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::fixed, decimals);
  if (ec != std::errc()) return;  // cannot happen for a finite value within the buffer
  out.append(buffer.data(), end);
}

// The exact value times 100 correctly rounded to `decimals` places: the decimal point of the
// exact value moves two places, which stays exact where the product in doubles overflows.
std::string fixed_times_hundred(double value, int decimals) {
  std::string wide;
  append_fixed(wide, value, decimals + 2);
  const size_t point = wide.find('.');
  std::string digits = wide.substr(0, point);
  std::string fraction = wide.substr(point + 1);
  digits += fraction.substr(0, 2);
  fraction.erase(0, 2);
  const size_t first = std::min(digits.find_first_not_of('0'), digits.size() - 1);
  digits.erase(0, first);
  if (decimals > 0) digits += '.' + fraction;
  return digits;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

// Sections end at a semicolon outside quotes that no backslash, underscore or asterisk makes
// inert. Only the first three are ever used; the count says how many there are.
struct Sections {
  std::array<std::string_view, 3> text;
  size_t count = 0;
};

Sections split_sections(std::string_view code) {
  Sections sections;
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && (c == '\\' || c == '_' || c == '*')) {
      ++i;
    } else if (!quoted && c == ';') {
      if (sections.count < 3) sections.text[sections.count] = code.substr(start, i - start);
      ++sections.count;
      start = i + 1;
    }
  }
  if (sections.count < 3) sections.text[sections.count] = code.substr(std::min(start, code.size()));
  ++sections.count;
  return sections;
}

// The section with its bracket tags removed: colour tags vanish, currency tags leave their
// symbol as escaped literal text, anything else is outside the subset.
std::optional<std::string> clean_tags_copy(std::string_view section) {
  static constexpr std::string_view kColours[] = {"black", "blue", "cyan", "green",
                                                  "magenta", "red", "white", "yellow"};
  std::string cleaned;
  cleaned.reserve(section.size());
  size_t at = 0;
  while (true) {
    const size_t open = section.find('[', at);
    if (open == std::string_view::npos) {
      cleaned.append(section.substr(at));
      return cleaned;
    }
    cleaned.append(section.substr(at, open - at));
    const size_t close = section.find(']', open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view content = section.substr(open + 1, close - open - 1);
    if (content.empty()) return std::nullopt;
    if (content.front() == '$') {
      const std::string_view rest = content.substr(1);
      for (char c : rest.substr(0, rest.find('-'))) {
        cleaned.push_back('\\');
        cleaned.push_back(c);
      }
    } else if (std::none_of(std::begin(kColours), std::end(kColours),
                            [&](std::string_view name) { return ascii_iequals(content, name); }) &&
               !(content.size() > 4 && ascii_iequals(content.substr(0, 5), "color"))) {
      return std::nullopt;
    }
    at = close + 1;
  }
}

// The cleaned section: the section itself when it holds no tag, else a copy in `storage`;
// nothing when a tag is outside the subset.
std::optional<std::string_view> clean_tags(std::string_view section, std::string& storage) {
  if (section.find('[') == std::string_view::npos) return section;
  std::optional<std::string> cleaned = clean_tags_copy(section);
  if (!cleaned) return std::nullopt;
  storage = std::move(*cleaned);
  return std::string_view(storage);
}

// Scientific notation and date or time codes, looked for in every character, quoted or not.
bool is_unsupported(std::string_view cleaned) {
  return cleaned.find_first_of("Eedhsy") != std::string_view::npos ||
         cleaned.find("m/") != std::string_view::npos;
}

struct DigitPattern {
  size_t integer_zeros = 0;  // forcing placeholders before the point
  bool has_fraction = false;  // a point, even with nothing after it
  size_t fraction_length = 0;
  std::array<char, kMaxDecimals> fraction{};  // the placeholders that can meet a printed digit
};

DigitPattern digit_pattern(std::string_view cleaned) {
  DigitPattern pattern;
  for (size_t i = 0; i < cleaned.size(); ++i) {
    const char c = cleaned[i];
    if (c == '"') {
      const size_t end = cleaned.find('"', i + 1);
      if (end == std::string_view::npos) break;
      i = end;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;
    } else if (is_digit_placeholder(c)) {
      if (!pattern.has_fraction) {
        pattern.integer_zeros += c == '0';
      } else {
        if (pattern.fraction_length < kMaxDecimals) pattern.fraction[pattern.fraction_length] = c;
        ++pattern.fraction_length;
      }
    } else if (c == '.' && !pattern.has_fraction) {
      pattern.has_fraction = true;
    }
  }
  return pattern;
}

// |value| (times 100 for a percentage) rounded half away from zero at `decimals` places and
// printed with exactly that many.
std::string rounded_digits(double magnitude, int decimals, bool times_hundred) {
  static constexpr double kPowers[kMaxDecimals + 1] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  if (times_hundred) {
    const double scaled = magnitude * 100;
    if (!std::isfinite(scaled)) return fixed_times_hundred(magnitude, decimals);
    magnitude = scaled;
  }
  const double q = kPowers[decimals];
  const double scaled = magnitude * q;
  std::string out;
  // Past the doubles a scaled value overflows; the exact value then gives the digits.
  append_fixed(out, std::isfinite(scaled) ? std::round(scaled) / q : magnitude, decimals);
  return out;
}

std::string number_text(const DigitPattern& pattern, double value, bool percent) {
  const int decimals = static_cast<int>(std::min(pattern.fraction_length, kMaxDecimals));
  const std::string printed = rounded_digits(std::fabs(value), decimals, percent);
  const size_t point = std::min(printed.find('.'), printed.size());
  std::string_view integer = std::string_view(printed).substr(0, point);
  std::string fraction = point < printed.size() ? printed.substr(point + 1) : std::string();

  const size_t zeros = std::min(pattern.integer_zeros, kMaxIntegerPadding);
  if (integer == "0" && zeros == 0) integer = {};
  std::string number;
  number.reserve(std::max(integer.size(), zeros) + 1 + fraction.size());
  if (integer.size() < zeros) number.append(zeros - integer.size(), '0');
  number.append(integer);
  if (!pattern.has_fraction) return number;

  for (size_t k = fraction.size(); k-- > 0 && fraction[k] == '0';) {
    const char placeholder = pattern.fraction[k];
    if (placeholder == '0') break;
    if (placeholder == '?') {
      fraction[k] = ' ';  // the space keeps the digit's column
    } else {
      fraction.erase(k, 1);
    }
  }
  number.push_back('.');
  number.append(fraction);
  return number;
}

}  // namespace

std::string format_general_number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const double magnitude = std::fabs(value);
  const int decimals = magnitude >= 100 || std::fabs(value - std::trunc(value)) < 0.01 ? 0 : 1;
  std::string out;
  if (value < 0) out.push_back('-');
  append_fixed(out, magnitude, decimals);
  return out;
}

std::string format_percent_text(double ratio) {
  double p = ratio * 100;
  const double whole = std::round(p);
  if (std::fabs(p - whole) < 1e-6) p = whole;
  std::string out = format_general_number(p);
  out.push_back('%');
  return out;
}

std::pair<std::string, std::string> split_format_literals(std::string_view cleaned) {
  std::pair<std::string, std::string> literals;
  std::string* target = &literals.first;
  for (size_t i = 0; i < cleaned.size(); ++i) {
    const char c = cleaned[i];
    if (c == '"') {
      const size_t end = std::min(cleaned.find('"', i + 1), cleaned.size());
      target->append(cleaned.substr(i + 1, end - i - 1));
      i = end;
    } else if (is_digit_placeholder(c) || c == '.' || c == ',' || c == '%') {
      target = &literals.second;
    } else if (c == '_' || c == '*') {
      ++i;
    } else if (c == '\\') {
      if (i + 1 < cleaned.size()) target->push_back(cleaned[++i]);
    } else {
      target->push_back(c);
    }
  }
  return literals;
}

std::string group_thousands(std::string_view number) {
  const size_t point = std::min(number.find('.'), number.size());
  std::string out;
  out.reserve(number.size() + point / 3);
  for (size_t i = 0; i < point; ++i) {
    if (i > 0 && (point - i) % 3 == 0) out.push_back(',');
    out.push_back(number[i]);
  }
  out.append(number.substr(point));
  return out;
}

std::optional<std::string> render_number_format(std::string_view code, double value) {
  if (!std::isfinite(value) || code.empty()) return std::nullopt;

  const Sections sections = split_sections(code);
  std::string_view section = sections.text[0];
  bool signed_section = true;
  if (sections.count >= 2 && value < 0) {
    section = sections.text[1];
    signed_section = false;
  } else if (sections.count >= 3 && value == 0) {
    section = sections.text[2];
    signed_section = false;
  }

  if (ascii_iequals(section, "general")) return format_general_number(value);

  std::string storage;
  const std::optional<std::string_view> cleaned = clean_tags(section, storage);
  if (!cleaned || is_unsupported(*cleaned)) return std::nullopt;

  auto [prefix, suffix] = split_format_literals(*cleaned);
  if (std::none_of(cleaned->begin(), cleaned->end(), is_digit_placeholder)) return prefix + suffix;

  const bool percent = cleaned->find('%') != std::string_view::npos;
  std::string number = number_text(digit_pattern(*cleaned), value, percent);
  if (cleaned->find(',') != std::string_view::npos) number = group_thousands(number);

  std::string out;
  out.reserve(1 + prefix.size() + number.size() + suffix.size() + 1);
  if (signed_section && value < 0 && number.find_first_not_of("0.,") != std::string::npos) out.push_back('-');
  out += prefix;
  out += number;
  out += suffix;
  if (percent) out.push_back('%');
  return out;
}

}  // namespace qmd::drawingml::chart
