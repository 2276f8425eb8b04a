// Faces the fuzz targets paint with when the machine has them installed.
#pragma once

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace qmd::fuzzing {

// The bytes of one DejaVu file ("DejaVuSans.ttf"); none when it is not installed.
inline std::optional<std::string> dejavu_face(std::string_view file) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/" + std::string(file), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// DejaVu Sans's bytes, read once.
inline const std::optional<std::string>& dejavu_sans() {
  static const std::optional<std::string> bytes = dejavu_face("DejaVuSans.ttf");
  return bytes;
}

}  // namespace qmd::fuzzing
