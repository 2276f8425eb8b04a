// Small readings of layout values that several of the paginator's units share.
#pragma once

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace qmd::pagination {

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A length that is set and finite, or none.
inline std::optional<double> finite(const std::optional<double>& value) {
  return value && std::isfinite(*value) ? value : std::nullopt;
}

inline double finite_or_zero(const std::optional<double>& value) {
  return value && std::isfinite(*value) ? *value : 0;
}

inline bool is(const std::optional<std::string>& value, std::string_view text) { return value && *value == text; }

}  // namespace qmd::pagination
