// Preset geometry from arbitrary names, adjust values and aspect ratios: never a crash, and every
// coordinate of a returned path finite.
//
// Input: byte 0 is the name's length (at most 40), then the name; then 8 bytes of aspect ratio;
// then entries of one key byte (its low three bits pick adj, adj1 to adj5, vf or an unknown key)
// and 8 bytes of value, until the input ends.
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>

#include "drawingml/preset_geometry.hpp"
#include "registry.hpp"

namespace qmd::fuzz::preset_geometry_fuzz {
using namespace qmd::drawingml;

namespace {

double read_double(const uint8_t* p) {
  double d;
  std::memcpy(&d, p, sizeof d);
  return d;
}

bool finite_command(const GeometryPathCommand& c) {
  return std::visit(
      [](const auto& v) {
        double fields[6];
        size_t n = 0;
        if constexpr (requires { v.cp1x; }) {
          for (double f : {v.cp1x, v.cp1y, v.cp2x, v.cp2y}) fields[n++] = f;
        }
        if constexpr (requires { v.cpx; }) {
          for (double f : {v.cpx, v.cpy}) fields[n++] = f;
        }
        if constexpr (requires { v.x; }) {
          for (double f : {v.x, v.y}) fields[n++] = f;
        }
        for (size_t i = 0; i < n; ++i) {
          if (!std::isfinite(fields[i])) return false;
        }
        return true;
      },
      static_cast<const GeometryPathCommand::variant&>(c));
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t name_size = std::min<size_t>(data[0] % 41, size - 1);
  const std::string_view name(reinterpret_cast<const char*>(data + 1), name_size);
  size_t at = 1 + name_size;
  double aspect = 1;
  if (size - at >= 8) {
    aspect = read_double(data + at);
    at += 8;
  }
  static constexpr const char* kKeys[] = {"adj", "adj1", "adj2", "adj3", "adj4", "adj5", "vf", "hf"};
  AdjustValues values;
  while (size - at >= 9) {
    values[kKeys[data[at] & 7]] = read_double(data + at + 1);
    at += 9;
  }
  const auto path = preset_geometry(name, values, aspect);
  if (!path) return 0;
  for (const GeometryPathCommand& c : *path) {
    if (!finite_command(c)) std::abort();
  }
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::preset_geometry_fuzz
