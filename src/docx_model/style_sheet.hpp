// The style definitions of the styles part: document defaults, latent-style defaults and the
// styles, each held resolved (its own formatting merged over its ancestors'). Written in every
// JSON form; nothing reads them back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "docx_model/boxed.hpp"
#include "docx_model/paragraph_formatting.hpp"
#include "docx_model/row_cell_formatting.hpp"
#include "docx_model/table_formatting.hpp"
#include "docx_model/text_formatting.hpp"
#include "base/special_members.hpp"

namespace qmd::docx {

// One w:tblStylePr: the formatting a table style gives one region of a table. The type is kept
// as written, letter case included, and is never empty.
struct TableStyleConditionalFormatting {
  std::string type;
  OptionalBox<ParagraphFormatting> p_pr;
  OptionalBox<TextFormatting> r_pr;
  OptionalBox<TableFormatting> tbl_pr;
  OptionalBox<TableRowFormatting> tr_pr;
  OptionalBox<TableCellFormatting> tc_pr;
  friend bool operator==(const TableStyleConditionalFormatting&,
                         const TableStyleConditionalFormatting&) = default;
};

struct Style {
  std::string style_id;  // never empty in a stored style
  std::string type;      // as written: "paragraph", "character", "table", "numbering", ...
  std::optional<std::string> name;
  std::optional<std::string> based_on;
  std::optional<std::string> next;
  std::optional<std::string> link;
  std::optional<double> ui_priority;
  std::optional<bool> hidden;
  std::optional<bool> semi_hidden;
  std::optional<bool> unhide_when_used;
  std::optional<bool> q_format;
  std::optional<bool> default_;
  std::optional<bool> personal;
  OptionalBox<ParagraphFormatting> p_pr;
  OptionalBox<TextFormatting> r_pr;
  OptionalBox<TableFormatting> tbl_pr;
  OptionalBox<TableRowFormatting> tr_pr;
  OptionalBox<TableCellFormatting> tc_pr;
  // Absent without a w:tblStylePr child; present, possibly empty, with one.
  std::optional<std::vector<TableStyleConditionalFormatting>> tbl_style_pr;
  QMD_RECORD_MEMBERS_DECLARED(Style);
};

// w:docDefaults. Run defaults come first here, unlike in Style.
struct DocumentDefaults {
  OptionalBox<TextFormatting> r_pr;
  OptionalBox<ParagraphFormatting> p_pr;
  friend bool operator==(const DocumentDefaults&, const DocumentDefaults&) = default;
};

// The attributes of w:latentStyles; the exceptions it lists are not kept.
struct LatentStyles {
  bool def_locked_state = false;
  std::optional<double> def_ui_priority;
  bool def_semi_hidden = false;
  bool def_unhide_when_used = false;
  bool def_q_format = false;
  std::optional<double> count;
  friend bool operator==(const LatentStyles&, const LatentStyles&) = default;
};

struct StyleSheet {
  std::optional<DocumentDefaults> doc_defaults;
  std::optional<LatentStyles> latent_styles;
  std::vector<Style> styles;  // in the styles reader's order
  friend bool operator==(const StyleSheet&, const StyleSheet&) = default;
};

}  // namespace qmd::docx

