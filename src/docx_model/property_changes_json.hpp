// The JSON descriptions of the records in docx_model/property_changes.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/property_changes.hpp"
#include "docx_model/paragraph_formatting_json.hpp"
#include "docx_model/row_cell_formatting_json.hpp"
#include "docx_model/table_formatting_json.hpp"
#include "docx_model/tracked_change_info_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

template <std::same_as<json::type_tag<ParagraphPropertyChange>> Tag>
auto describe_json(Tag) {
  return json::record<ParagraphPropertyChange>("ParagraphPropertyChange",
      json::field(&ParagraphPropertyChange::type, "type"),
      json::field(&ParagraphPropertyChange::info, "info"),
      json::field(&ParagraphPropertyChange::previous_formatting, "previousFormatting"),
      json::field(&ParagraphPropertyChange::current_formatting, "currentFormatting"));
}

namespace detail {
template <class F>
auto describe_formatting_change(std::string_view name) {
  using C = FormattingChange<F>;
  return json::record<C>(name,
      json::field(&C::type, "type"),
      json::field(&C::info, "info"),
      json::field(&C::previous_formatting, "previousFormatting"),
      json::field(&C::current_formatting, "currentFormatting"));
}
}  // namespace detail

template <std::same_as<json::type_tag<TablePropertyChange>> Tag>
auto describe_json(Tag) {
  return detail::describe_formatting_change<TableFormatting>("TablePropertyChange");
}

template <std::same_as<json::type_tag<TableRowPropertyChange>> Tag>
auto describe_json(Tag) {
  return detail::describe_formatting_change<TableRowFormatting>("TableRowPropertyChange");
}

template <std::same_as<json::type_tag<TableCellPropertyChange>> Tag>
auto describe_json(Tag) {
  return detail::describe_formatting_change<TableCellFormatting>("TableCellPropertyChange");
}

template <std::same_as<json::type_tag<TableStructuralChangeInfo>> Tag>
auto describe_json(Tag) {
  return json::record<TableStructuralChangeInfo>("TableStructuralChangeInfo",
      json::field(&TableStructuralChangeInfo::type, "type"),
      json::field(&TableStructuralChangeInfo::info, "info"),
      json::field(&TableStructuralChangeInfo::v_merge, "vMerge"),
      json::field(&TableStructuralChangeInfo::v_merge_orig, "vMergeOrig"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in block_formatting_json.cpp.
#define QMD_PROPERTY_CHANGES_JSON_RECORDS(X) \
  X(::qmd::docx::TableStructuralChangeInfo) \
  X(::qmd::docx::ParagraphPropertyChange) \
  X(::qmd::docx::TablePropertyChange) \
  X(::qmd::docx::TableRowPropertyChange) \
  X(::qmd::docx::TableCellPropertyChange)
QMD_PROPERTY_CHANGES_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
