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

// The constraint accepts exactly one tag type, so each record has its own overload of
// describe_json and a tag for another record cannot slip in by conversion. Because the body is a
// template that reaches the record through Tag, it is not instantiated until some code asks for
// this description.
template <std::same_as<json::type_tag<TableStyleConditionalFormatting>> Tag>
constexpr auto describe_json(Tag) {
  using T = json::described_t<Tag>;
  // The quoted keys are the JSON spelling and are independent of the C++ names: renaming p_pr
  // leaves the output alone, while changing "pPr" changes the format.
  return json::record<T>("TableStyleConditionalFormatting",
      json::field(&T::type, "type"),
      json::field(&T::p_pr, "pPr"),
      json::field(&T::r_pr, "rPr"),
      json::field(&T::tbl_pr, "tblPr"),
      json::field(&T::tr_pr, "trPr"),
      json::field(&T::tc_pr, "tcPr"));
}

template <std::same_as<json::type_tag<Style>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The member is default_ because default is a C++ keyword; the key drops the underscore. The
  // five groups from pPr to tcPr use the same keys as in the conditional format above, and
  // tblStylePr is the extra one here.
  return json::record<R>("Style",
      json::field(&R::style_id, "styleId"),
      json::field(&R::type, "type"),
      json::field(&R::name, "name"),
      json::field(&R::based_on, "basedOn"),
      json::field(&R::next, "next"),
      json::field(&R::link, "link"),
      json::field(&R::ui_priority, "uiPriority"),
      json::field(&R::hidden, "hidden"),
      json::field(&R::semi_hidden, "semiHidden"),
      json::field(&R::unhide_when_used, "unhideWhenUsed"),
      json::field(&R::q_format, "qFormat"),
      json::field(&R::default_, "default"),
      json::field(&R::personal, "personal"),
      json::field(&R::p_pr, "pPr"),
      json::field(&R::r_pr, "rPr"),
      json::field(&R::tbl_pr, "tblPr"),
      json::field(&R::tr_pr, "trPr"),
      json::field(&R::tc_pr, "tcPr"),
      json::field(&R::tbl_style_pr, "tblStylePr"));
}

template <std::same_as<json::type_tag<DocumentDefaults>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("DocumentDefaults",
      json::field(&R::r_pr, "rPr"),
      json::field(&R::p_pr, "pPr"));
}

template <std::same_as<json::type_tag<LatentStyles>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The key is "defUIPriority" with both letters of UI in capitals, whereas Style uses
  // "uiPriority". The two spellings have to stay different.
  return json::record<R>("LatentStyles",
      json::field(&R::def_locked_state, "defLockedState"),
      json::field(&R::def_ui_priority, "defUIPriority"),
      json::field(&R::def_semi_hidden, "defSemiHidden"),
      json::field(&R::def_unhide_when_used, "defUnhideWhenUsed"),
      json::field(&R::def_q_format, "defQFormat"),
      json::field(&R::count, "count"));
}

template <std::same_as<json::type_tag<StyleSheet>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("StyleSheet",
      json::field(&R::doc_defaults, "docDefaults"),
      json::field(&R::latent_styles, "latentStyles"),
      json::field(&R::styles, "styles"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in style_numbering_json.cpp.
#define QMD_STYLE_SHEET_JSON_RECORDS(X) \
  X(::qmd::docx::TableStyleConditionalFormatting) \
  X(::qmd::docx::DocumentDefaults) \
  X(::qmd::docx::LatentStyles) \
  X(::qmd::docx::Style) \
  X(::qmd::docx::StyleSheet)
// This applies QMD_DECLARE_JSON_CODEC to each listed record. It stands outside the namespace,
// hence the fully qualified names in the list. A record added to this header needs both a
// describe_json overload and an entry in the list.
QMD_STYLE_SHEET_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
