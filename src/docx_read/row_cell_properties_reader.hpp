// Readers of row (w:trPr) and cell (w:tcPr) properties, for story tables and
// for table styles, with the tracked changes of row and cell formatting and
// the structural changes (rows and cells inserted, deleted or merged).
#pragma once

#include <optional>

#include "docx_model/property_changes.hpp"
#include "docx_model/row_cell_formatting.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// Story rows and cells: switches are true or absent; absent when no field
// can be read.
std::optional<TableRowFormatting> read_row_properties(const xml::XmlElement* tr_pr);
std::optional<TableCellFormatting> read_cell_properties(const xml::XmlElement* tc_pr);

// Table styles: switches keep false, no conditional-format flags, style
// measurements; a present w:trHeight (rows) or w:tcW, w:tcBorders, w:tcMar,
// w:shd (cells) makes a present record even when it yields nothing.
std::optional<TableRowFormatting> read_style_row_properties(const xml::XmlElement* tr_pr);
std::optional<TableCellFormatting> read_style_cell_properties(const xml::XmlElement* tc_pr);

// One w:trPrChange or w:tcPrChange with the holder's own formatting; absent
// when neither formatting is present.
std::optional<TableRowPropertyChange> read_row_property_change(const xml::XmlElement& change,
                                                               const std::optional<TableRowFormatting>& current);
std::optional<TableCellPropertyChange> read_cell_property_change(const xml::XmlElement& change,
                                                                 const std::optional<TableCellFormatting>& current);

// The structural change of a row (first w:ins, else first w:del of its
// w:trPr) and of a cell (w:cellIns, else w:cellDel, else w:cellMerge).
std::optional<TableStructuralChangeInfo> read_row_structural_change(const xml::XmlElement* tr_pr);
std::optional<TableStructuralChangeInfo> read_cell_structural_change(const xml::XmlElement* tc_pr);

}  // namespace qmd::docx
