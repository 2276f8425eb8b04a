// Readers of table properties (w:tblPr) of tables in stories and of table
// styles, with their tracked changes, and the small readers that the row and
// cell readers share with them.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docx_model/borders.hpp"
#include "docx_model/property_changes.hpp"
#include "docx_model/row_cell_formatting.hpp"
#include "docx_model/table_formatting.hpp"
#include "docx_read/property_values.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// A story table's w:tblPr; absent when no field can be read.
std::optional<TableFormatting> read_table_properties(const xml::XmlElement* tbl_pr);
// A table style's w:tblPr: measurements need a number and a unit, switches
// keep false, and overlap and floating position are never read.
std::optional<TableFormatting> read_style_table_properties(const xml::XmlElement* tbl_pr);

// Every w:tblPrChange of the table's w:tblPr, in document order; absent when
// none yields a change.
std::optional<std::vector<TablePropertyChange>> read_table_property_change(const xml::XmlElement* tbl_pr,
                                                                           const std::optional<TableFormatting>& current);

// A story measurement is always built from a present element (0 "dxa" at
// worst); a style measurement needs a number in w:w and a non-empty w:type.
std::optional<TableMeasurement> read_table_measurement(const xml::XmlElement* e);
std::optional<TableMeasurement> read_style_measurement(const xml::XmlElement* e);
std::optional<TableMeasurement> read_measurement(const xml::XmlElement* e, PropertySource source);
// Margins take each side by the measurement rule of `source`.
std::optional<CellMargins> read_cell_margins(const xml::XmlElement* e, PropertySource source);
// Borders read the same from stories and styles.
std::optional<Borders> read_table_borders(const xml::XmlElement* e);
std::optional<ConditionalFormatStyle> read_conditional_format_style(const xml::XmlElement* cnf);

// The on/off switch of the first child named `local`: absent without the child; off is false in
// a style and absent in a story, where these switches are true or absent.
std::optional<bool> on_off_child(const xml::XmlElement& parent, std::string_view local, PropertySource source);
// Whether `parent` has a child of one of these names: in a style, such a child makes the record
// present even when it yields nothing.
bool has_any_child(const xml::XmlElement& parent, std::initializer_list<std::string_view> locals);

// The attribute of the first child named `element` when it equals one of
// `allowed` exactly.
std::optional<std::string> enumerated_child_attribute(const xml::XmlElement& parent, std::string_view element,
                                                      std::string_view attribute,
                                                      std::initializer_list<std::string_view> allowed);

}  // namespace qmd::docx
