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
QMD_BOX_MEMBERS_DECLARED(BorderSpec);

struct Borders {
  OptionalBox<BorderSpec> top;
  OptionalBox<BorderSpec> bottom;
  OptionalBox<BorderSpec> left;
  OptionalBox<BorderSpec> right;
  OptionalBox<BorderSpec> inside_h;
  OptionalBox<BorderSpec> inside_v;
  OptionalBox<BorderSpec> between;
  OptionalBox<BorderSpec> bar;
  OptionalBox<BorderSpec> start;
  OptionalBox<BorderSpec> end;
  OptionalBox<BorderSpec> tl2br;
  OptionalBox<BorderSpec> tr2bl;
  friend bool operator==(const Borders&, const Borders&) = default;
};
QMD_BOX_MEMBERS_DECLARED(Borders);

}  // namespace qmd::docx
