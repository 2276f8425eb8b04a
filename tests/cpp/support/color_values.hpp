// The two colour forms the drawing reader tests expect most: a plain RGB text and a scheme name.
#pragma once

#include <string>
#include <utility>

#include "docx_model/run_formatting_colors.hpp"

namespace qmd::testing {

inline docx::ColorValue rgb(std::string v) {
  docx::ColorValue c;
  c.rgb = std::move(v);
  return c;
}

inline docx::ColorValue scheme(std::string v) {
  docx::ColorValue c;
  c.theme_color = std::move(v);
  return c;
}

}  // namespace qmd::testing
