// The style definitions of the styles part: document defaults, latent-style defaults and the
// styles, each held resolved (its own formatting merged over its ancestors'). Written in every
// JSON form; nothing reads them back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "docx_model/paragraph_formatting.hpp"
#include "docx_model/row_cell_formatting.hpp"
#include "docx_model/table_formatting.hpp"
#include "docx_model/text_formatting.hpp"
#include "json/record.hpp"

namespace qmd::docx {

// One w:tblStylePr: the formatting a table style gives one region of a table. The type is kept
// as written, letter case included, and is never empty.
struct TableStyleConditionalFormatting {
  std::string type;
  std::optional<ParagraphFormatting> p_pr;
  std::optional<TextFormatting> r_pr;
  std::optional<TableFormatting> tbl_pr;
  std::optional<TableRowFormatting> tr_pr;
  std::optional<TableCellFormatting> tc_pr;
  friend bool operator==(const TableStyleConditionalFormatting&,
                         const TableStyleConditionalFormatting&) = default;
};

inline auto describe_json(json::type_tag<TableStyleConditionalFormatting>) {
  using T = TableStyleConditionalFormatting;
  return json::record<T>("TableStyleConditionalFormatting",
      json::field(&T::type, "type"),
      json::field(&T::p_pr, "pPr"),
      json::field(&T::r_pr, "rPr"),
      json::field(&T::tbl_pr, "tblPr"),
      json::field(&T::tr_pr, "trPr"),
      json::field(&T::tc_pr, "tcPr"));
}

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
  std::optional<ParagraphFormatting> p_pr;
  std::optional<TextFormatting> r_pr;
  std::optional<TableFormatting> tbl_pr;
  std::optional<TableRowFormatting> tr_pr;
  std::optional<TableCellFormatting> tc_pr;
  // Absent without a w:tblStylePr child; present, possibly empty, with one.
  std::optional<std::vector<TableStyleConditionalFormatting>> tbl_style_pr;
  friend bool operator==(const Style&, const Style&) = default;
};

inline auto describe_json(json::type_tag<Style>) {
  return json::record<Style>("Style",
      json::field(&Style::style_id, "styleId"),
      json::field(&Style::type, "type"),
      json::field(&Style::name, "name"),
      json::field(&Style::based_on, "basedOn"),
      json::field(&Style::next, "next"),
      json::field(&Style::link, "link"),
      json::field(&Style::ui_priority, "uiPriority"),
      json::field(&Style::hidden, "hidden"),
      json::field(&Style::semi_hidden, "semiHidden"),
      json::field(&Style::unhide_when_used, "unhideWhenUsed"),
      json::field(&Style::q_format, "qFormat"),
      json::field(&Style::default_, "default"),
      json::field(&Style::personal, "personal"),
      json::field(&Style::p_pr, "pPr"),
      json::field(&Style::r_pr, "rPr"),
      json::field(&Style::tbl_pr, "tblPr"),
      json::field(&Style::tr_pr, "trPr"),
      json::field(&Style::tc_pr, "tcPr"),
      json::field(&Style::tbl_style_pr, "tblStylePr"));
}

// w:docDefaults. Run defaults come first here, unlike in Style.
struct DocumentDefaults {
  std::optional<TextFormatting> r_pr;
  std::optional<ParagraphFormatting> p_pr;
  friend bool operator==(const DocumentDefaults&, const DocumentDefaults&) = default;
};

inline auto describe_json(json::type_tag<DocumentDefaults>) {
  return json::record<DocumentDefaults>("DocumentDefaults",
      json::field(&DocumentDefaults::r_pr, "rPr"),
      json::field(&DocumentDefaults::p_pr, "pPr"));
}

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

inline auto describe_json(json::type_tag<LatentStyles>) {
  return json::record<LatentStyles>("LatentStyles",
      json::field(&LatentStyles::def_locked_state, "defLockedState"),
      json::field(&LatentStyles::def_ui_priority, "defUIPriority"),
      json::field(&LatentStyles::def_semi_hidden, "defSemiHidden"),
      json::field(&LatentStyles::def_unhide_when_used, "defUnhideWhenUsed"),
      json::field(&LatentStyles::def_q_format, "defQFormat"),
      json::field(&LatentStyles::count, "count"));
}

struct StyleSheet {
  std::optional<DocumentDefaults> doc_defaults;
  std::optional<LatentStyles> latent_styles;
  std::vector<Style> styles;  // in the styles reader's order
  friend bool operator==(const StyleSheet&, const StyleSheet&) = default;
};

inline auto describe_json(json::type_tag<StyleSheet>) {
  return json::record<StyleSheet>("StyleSheet",
      json::field(&StyleSheet::doc_defaults, "docDefaults"),
      json::field(&StyleSheet::latent_styles, "latentStyles"),
      json::field(&StyleSheet::styles, "styles"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in style_numbering_json.cpp.
#define QMD_STYLE_SHEET_JSON_RECORDS(X) \
  X(::qmd::docx::Style) \
  X(::qmd::docx::StyleSheet)
QMD_STYLE_SHEET_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
