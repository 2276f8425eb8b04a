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

bool hyperlink_target_accepted(std::string_view href) {
  std::string cleaned;
  cleaned.reserve(href.size());
  for (char c : href) {
    if (c != '\t' && c != '\n' && c != '\r') cleaned.push_back(c);
  }
  size_t start = 0;
  while (start < cleaned.size() && static_cast<unsigned char>(cleaned[start]) <= 0x20) ++start;
  std::string_view text = std::string_view(cleaned).substr(start);
  if (text.empty()) return false;
  size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return true;
  std::string_view scheme = text.substr(0, colon);
  if (!is_ascii_letter(scheme.front())) return true;
  for (char c : scheme) {
    if (!is_scheme_char(c)) return true;
  }
  for (std::string_view accepted : kAcceptedSchemes) {
    if (accepted.size() != scheme.size()) continue;
    bool same = true;
    for (size_t i = 0; i < scheme.size() && same; ++i) same = ascii_lower(scheme[i]) == accepted[i];
    if (same) return true;
  }
  return false;
}

std::optional<std::string> hyperlink_target(const std::optional<std::string>& href) {
  if (!href || !hyperlink_target_accepted(*href)) return std::nullopt;
  return href;
}

}  // namespace qmd::display_builder
