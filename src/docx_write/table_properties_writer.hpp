// The w:tblPr, w:trPr and w:tcPr of a table, a row and a cell, with their tracked property
// changes and, for rows and cells, their tracked structural changes. Switches are written only
// when true (w:tblLook's attributes aside); absent values are left out.
#pragma once

#include <span>
#include <string>

#include "docx_model/property_changes.hpp"
#include "docx_model/row_cell_formatting.hpp"
#include "docx_model/table_formatting.hpp"
#include "docx_write/xml_writer.hpp"

namespace qmd::docx {

// Each gives the text of one element, or the empty text when it would have no child. A null
// record is an absent one. Only the first property change is written, as the last child.
std::string write_table_properties(const TableFormatting* formatting, std::span<const TablePropertyChange> changes);
std::string write_row_properties(const TableRowFormatting* formatting, std::span<const TableRowPropertyChange> changes,
                                 const TableStructuralChangeInfo* structural_change);
std::string write_cell_properties(const TableCellFormatting* formatting,
                                  std::span<const TableCellPropertyChange> changes,
                                  const TableStructuralChangeInfo* structural_change);

// The row's and the cell's into an open writer, whose pending start tag they close also when
// they write nothing: rows and cells are as numerous as paragraphs in a long table.
void append_row_properties(XmlWriter& w, const TableRowFormatting* formatting,
                           std::span<const TableRowPropertyChange> changes,
                           const TableStructuralChangeInfo* structural_change);
void append_cell_properties(XmlWriter& w, const TableCellFormatting* formatting,
                            std::span<const TableCellPropertyChange> changes,
                            const TableStructuralChangeInfo* structural_change);

}  // namespace qmd::docx
