// Tracked changes of paragraph, table, row and cell formatting, and the
// structural changes of rows and cells (inserted, deleted, merged).
#pragma once

#include <optional>
#include <string>

#include "docx_model/paragraph_formatting.hpp"
#include "docx_model/row_cell_formatting.hpp"
#include "docx_model/table_formatting.hpp"
#include "docx_model/tracked_change_info.hpp"
#include "json/record.hpp"
#include "json/shared.hpp"

namespace qmd::docx {

// The formatting after the change is the holder's own, the same for every
// change of one paragraph: the changes share one immutable copy of it, so a
// paragraph with many changes and a long tab list holds that list once.
struct ParagraphPropertyChange {
  std::string type;  // "paragraphPropertyChange"
  TrackedChangeInfo info;
  std::optional<json::Shared<ParagraphFormatting>> previous_formatting;
  std::optional<json::Shared<ParagraphFormatting>> current_formatting;
  friend bool operator==(const ParagraphPropertyChange&, const ParagraphPropertyChange&) = default;
};

inline auto describe_json(json::type_tag<ParagraphPropertyChange>) {
  return json::record<ParagraphPropertyChange>("ParagraphPropertyChange",
      json::field(&ParagraphPropertyChange::type, "type"),
      json::field(&ParagraphPropertyChange::info, "info"),
      json::field(&ParagraphPropertyChange::previous_formatting, "previousFormatting"),
      json::field(&ParagraphPropertyChange::current_formatting, "currentFormatting"));
}

// One record type per formatting kind, with the same four keys.
template <class Formatting>
struct FormattingChange {
  std::string type;
  TrackedChangeInfo info;
  std::optional<Formatting> previous_formatting;
  std::optional<Formatting> current_formatting;
  friend bool operator==(const FormattingChange&, const FormattingChange&) = default;
};

using TablePropertyChange = FormattingChange<TableFormatting>;        // "tablePropertyChange"
using TableRowPropertyChange = FormattingChange<TableRowFormatting>;  // "tableRowPropertyChange"
using TableCellPropertyChange = FormattingChange<TableCellFormatting>;  // "tableCellPropertyChange"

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

inline auto describe_json(json::type_tag<TablePropertyChange>) {
  return detail::describe_formatting_change<TableFormatting>("TablePropertyChange");
}
inline auto describe_json(json::type_tag<TableRowPropertyChange>) {
  return detail::describe_formatting_change<TableRowFormatting>("TableRowPropertyChange");
}
inline auto describe_json(json::type_tag<TableCellPropertyChange>) {
  return detail::describe_formatting_change<TableCellFormatting>("TableCellPropertyChange");
}

// A row inserted or deleted, or a cell inserted, deleted or merged.
struct TableStructuralChangeInfo {
  std::string type;  // "tableRowInsertion", "tableRowDeletion", "tableCellInsertion", ...
  TrackedChangeInfo info;
  std::optional<std::string> v_merge;       // merges only: "cont" or "rest"
  std::optional<std::string> v_merge_orig;  // merges only: "cont" or "rest"
  friend bool operator==(const TableStructuralChangeInfo&, const TableStructuralChangeInfo&) = default;
};

inline auto describe_json(json::type_tag<TableStructuralChangeInfo>) {
  return json::record<TableStructuralChangeInfo>("TableStructuralChangeInfo",
      json::field(&TableStructuralChangeInfo::type, "type"),
      json::field(&TableStructuralChangeInfo::info, "info"),
      json::field(&TableStructuralChangeInfo::v_merge, "vMerge"),
      json::field(&TableStructuralChangeInfo::v_merge_orig, "vMergeOrig"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in formatting_json.cpp.
#define QMD_PROPERTY_CHANGES_JSON_RECORDS(X) \
  X(::qmd::docx::ParagraphPropertyChange) \
  X(::qmd::docx::TablePropertyChange) \
  X(::qmd::docx::TableRowPropertyChange) \
  X(::qmd::docx::TableCellPropertyChange)
QMD_PROPERTY_CHANGES_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
