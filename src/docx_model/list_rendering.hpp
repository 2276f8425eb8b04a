// ListRendering: the list marker resolved for one numbered paragraph, so that consumers need
// not resolve the numbering definitions again. It models no element of its own; the three
// indentation members are the paragraph reader's to fill.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "docx_model/run_formatting_colors.hpp"

#include "docx_model/boxed.hpp"

namespace qmd::docx {

struct ListRendering {
  std::string marker;  // the level text; a bullet in Unicode form
  double level = 0;
  double num_id = 0;
  bool is_bullet = false;
  std::string num_fmt;
  std::optional<bool> marker_hidden;  // true or absent, never false
  std::optional<std::string> marker_font_family;
  std::optional<double> marker_font_size;  // points
  std::optional<bool> marker_bold;
  std::optional<bool> marker_italic;
  std::optional<ColorValue> marker_color;
  std::optional<std::string> marker_suffix;
  std::vector<std::string> level_num_fmts;  // levels 0 to `level`
  std::optional<double> abstract_num_id;
  std::optional<double> start_override;
  std::optional<double> indent_left;        // twips
  std::optional<double> indent_first_line;  // twips, negative for a hanging indent
  std::optional<bool> hanging_indent;
  friend bool operator==(const ListRendering&, const ListRendering&) = default;
};
QMD_BOX_MEMBERS_DECLARED(ListRendering);

}  // namespace qmd::docx
