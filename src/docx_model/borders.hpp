// One border line and a set of border sides, shared by paragraph, table, cell
// and page borders.
#pragma once

#include <optional>
#include <string>

#include "docx_model/boxed.hpp"
#include "docx_model/run_formatting_colors.hpp"

namespace qmd::docx {

struct BorderSpec {
  std::string style;  // "none" when the side element gives no style
  OptionalBox<ColorValue> color;
  std::optional<double> size;   // eighths of a point
  std::optional<double> space;  // points
  std::optional<bool> shadow;
  std::optional<bool> frame;
  friend bool operator==(const BorderSpec&, const BorderSpec&) = default;
};

struct Borders {
  std::optional<BorderSpec> top;
  std::optional<BorderSpec> bottom;
  std::optional<BorderSpec> left;
  std::optional<BorderSpec> right;
  std::optional<BorderSpec> inside_h;
  std::optional<BorderSpec> inside_v;
  std::optional<BorderSpec> between;
  std::optional<BorderSpec> bar;
  std::optional<BorderSpec> start;
  std::optional<BorderSpec> end;
  std::optional<BorderSpec> tl2br;
  std::optional<BorderSpec> tr2bl;
  friend bool operator==(const Borders&, const Borders&) = default;
};

}  // namespace qmd::docx
