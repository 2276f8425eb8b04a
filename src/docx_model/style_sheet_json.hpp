// The JSON descriptions of the records in docx_model/style_sheet.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/style_sheet.hpp"
#include "docx_model/paragraph_formatting_json.hpp"
#include "docx_model/row_cell_formatting_json.hpp"
#include "docx_model/table_formatting_json.hpp"
#include "docx_model/text_formatting_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

template <std::same_as<json::type_tag<TableStyleConditionalFormatting>> Tag>
auto describe_json(Tag) {
  using T = TableStyleConditionalFormatting;
  return json::record<T>("TableStyleConditionalFormatting",
      json::field(&T::type, "type"),
      json::field(&T::p_pr, "pPr"),
      json::field(&T::r_pr, "rPr"),
      json::field(&T::tbl_pr, "tblPr"),
      json::field(&T::tr_pr, "trPr"),
      json::field(&T::tc_pr, "tcPr"));
}

template <std::same_as<json::type_tag<Style>> Tag>
auto describe_json(Tag) {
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

template <std::same_as<json::type_tag<DocumentDefaults>> Tag>
auto describe_json(Tag) {
  return json::record<DocumentDefaults>("DocumentDefaults",
      json::field(&DocumentDefaults::r_pr, "rPr"),
      json::field(&DocumentDefaults::p_pr, "pPr"));
}

template <std::same_as<json::type_tag<LatentStyles>> Tag>
auto describe_json(Tag) {
  return json::record<LatentStyles>("LatentStyles",
      json::field(&LatentStyles::def_locked_state, "defLockedState"),
      json::field(&LatentStyles::def_ui_priority, "defUIPriority"),
      json::field(&LatentStyles::def_semi_hidden, "defSemiHidden"),
      json::field(&LatentStyles::def_unhide_when_used, "defUnhideWhenUsed"),
      json::field(&LatentStyles::def_q_format, "defQFormat"),
      json::field(&LatentStyles::count, "count"));
}

template <std::same_as<json::type_tag<StyleSheet>> Tag>
auto describe_json(Tag) {
  return json::record<StyleSheet>("StyleSheet",
      json::field(&StyleSheet::doc_defaults, "docDefaults"),
      json::field(&StyleSheet::latent_styles, "latentStyles"),
      json::field(&StyleSheet::styles, "styles"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in style_numbering_json.cpp.
#define QMD_STYLE_SHEET_JSON_RECORDS(X) \
  X(::qmd::docx::TableStyleConditionalFormatting) \
  X(::qmd::docx::DocumentDefaults) \
  X(::qmd::docx::LatentStyles) \
  X(::qmd::docx::Style) \
  X(::qmd::docx::StyleSheet)
QMD_STYLE_SHEET_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
