// ASCII letter case, for names and labels that compare without case in ASCII only.
#pragma once

#include <string>
#include <string_view>

namespace qmd {

constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string ascii_lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

}  // namespace qmd
