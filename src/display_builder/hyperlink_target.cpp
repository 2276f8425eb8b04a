#include "display_builder/hyperlink_target.hpp"

#include <array>

namespace qmd::display_builder {
namespace {

constexpr std::array<std::string_view, 5> kAcceptedSchemes = {"http", "https", "mailto", "ftp", "tel"};

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_scheme_char(char c) {
  return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Reads the text as it stands: tabs and line breaks are passed over where they are, and they are
// among the leading controls skipped, so no cleaned copy is made.
bool hyperlink_target_accepted(std::string_view href) {
  size_t i = 0;
  while (i < href.size() && static_cast<unsigned char>(href[i]) <= 0x20) ++i;
  if (i == href.size()) return false;
  std::array<char, 6> scheme{};
  size_t length = 0;
  bool is_scheme = true;
  for (; i < href.size() && href[i] != ':'; ++i) {
    const char c = href[i];
    if (c == '\t' || c == '\n' || c == '\r') continue;
    if (length == 0 ? !is_ascii_letter(c) : !is_scheme_char(c)) is_scheme = false;
    if (length < scheme.size()) scheme[length] = ascii_lower(c);
    ++length;
  }
  // No colon, a colon first, or other characters before it: a relative or internal target.
  if (i == href.size() || length == 0 || !is_scheme) return true;
  if (length > scheme.size()) return false;
  const std::string_view name(scheme.data(), length);
  for (std::string_view accepted : kAcceptedSchemes) {
    if (name == accepted) return true;
  }
  return false;
}

std::optional<std::string> hyperlink_target(const std::optional<std::string>& href) {
  if (!href || !hyperlink_target_accepted(*href)) return std::nullopt;
  return href;
}

}  // namespace qmd::display_builder
