// Tracked changes of paragraph, table, row and cell formatting, and the
// structural changes of rows and cells (inserted, deleted, merged).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "docx_model/paragraph_formatting.hpp"
#include "docx_model/row_cell_formatting.hpp"
#include "docx_model/table_formatting.hpp"
#include "docx_model/tracked_change_info.hpp"
#include "json/shared.hpp"

#include "docx_model/boxed.hpp"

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

// A row inserted or deleted, or a cell inserted, deleted or merged.
struct TableStructuralChangeInfo {
  std::string type;  // "tableRowInsertion", "tableRowDeletion", "tableCellInsertion", ...
  TrackedChangeInfo info;
  std::optional<std::string> v_merge;       // merges only: "cont" or "rest"
  std::optional<std::string> v_merge_orig;  // merges only: "cont" or "rest"
  friend bool operator==(const TableStructuralChangeInfo&, const TableStructuralChangeInfo&) = default;
};
QMD_BOX_MEMBERS_DECLARED(TableStructuralChangeInfo);

QMD_BOX_MEMBERS_DECLARED(std::vector<ParagraphPropertyChange>);
QMD_BOX_MEMBERS_DECLARED(std::vector<TableRowPropertyChange>);
QMD_BOX_MEMBERS_DECLARED(std::vector<TableCellPropertyChange>);

}  // namespace qmd::docx

