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

// Describes tracked formatting changes and structural table changes. The table, row and cell kinds
// go through one shared helper, while the paragraph kind is written out by itself: it has the same
// four keys, but its two formattings are held through json::Shared, so that many changes of one
// paragraph can point at one copy.
template <std::same_as<json::type_tag<ParagraphPropertyChange>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("ParagraphPropertyChange",
      json::field(&R::type, "type"),
      json::field(&R::info, "info"),
      json::field(&R::previous_formatting, "previousFormatting"),
      json::field(&R::current_formatting, "currentFormatting"));
}

namespace detail {
// Works for any C that has these four members; the member pointers are taken from C itself, so
// each FormattingChange instantiation gets its own table with identical keys. The name is a
// parameter because it is the one thing that differs between the callers.
template <class C>
constexpr auto describe_formatting_change(std::string_view name) {
  return json::record<C>(name,
      json::field(&C::type, "type"),
      json::field(&C::info, "info"),
      json::field(&C::previous_formatting, "previousFormatting"),
      json::field(&C::current_formatting, "currentFormatting"));
}
}  // namespace detail

// The alias stands for FormattingChange<TableFormatting>. The three aliases are distinct types
// because their formatting arguments differ; two aliases of the same instantiation would make
// these overloads redefinitions of each other.
template <std::same_as<json::type_tag<TablePropertyChange>> Tag>
constexpr auto describe_json(Tag) {
  return detail::describe_formatting_change<json::described_t<Tag>>("TablePropertyChange");
}

template <std::same_as<json::type_tag<TableRowPropertyChange>> Tag>
constexpr auto describe_json(Tag) {
  // This capitalised name labels the record; the value stored under the "type" key is the
  // lower-case "tableRowPropertyChange".
  return detail::describe_formatting_change<json::described_t<Tag>>("TableRowPropertyChange");
}

template <std::same_as<json::type_tag<TableCellPropertyChange>> Tag>
constexpr auto describe_json(Tag) {
  return detail::describe_formatting_change<json::described_t<Tag>>("TableCellPropertyChange");
}

template <std::same_as<json::type_tag<TableStructuralChangeInfo>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // vMerge holds "cont" or "rest" here, whereas the vMerge key of cell formatting holds "restart"
  // or "continue", so the two cannot be compared or copied across directly.
  return json::record<R>("TableStructuralChangeInfo",
      json::field(&R::type, "type"),
      json::field(&R::info, "info"),
      json::field(&R::v_merge, "vMerge"),
      json::field(&R::v_merge_orig, "vMergeOrig"));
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
