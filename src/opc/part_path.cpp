/*
 * Reduces part paths and finds the scheme of a target by walking views of the input, without
 * state; a new string is made just for the joined path.
 */
#include "opc/part_path.hpp"

#include <vector>

namespace qmd::opc {


std::string normalise_part_path(std::string_view path) {
  std::vector<std::string_view> kept;
  while (!path.empty()) {
    size_t slash = path.find('/');
    // Without a slash this takes the whole rest, and the next line then empties path, which ends
    // the loop.
    std::string_view segment = path.substr(0, slash);
    path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      // With nothing kept the ".." is dropped: "../a/../b" gives "b".
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(segment);
  }
  std::string out;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i) out += '/';
    out += kept[i];
  }
  return out;
}

std::optional<std::string_view> uri_scheme(std::string_view target) {
  const size_t colon = target.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  const auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const std::string_view scheme = target.substr(0, colon);
  if (!is_letter(scheme.front())) return std::nullopt;
  for (char c : scheme) {
    if (!is_letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  return scheme;
}

}  // namespace qmd::opc
