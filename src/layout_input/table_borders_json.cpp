/*
 * Turns buffered JSON values into the small border, width, edge and floating-position records. A
 * reader hands its value to json::read_json_content with the wanted type, and that record's
 * describe_json overload gives the keys and their order. The functions share no state and can be
 * called in any order.
 */
#include "layout_input/table_borders_io.hpp"
#include "layout_input/table_borders_json.hpp"

// Expands the record list that the header expands with the declaring macro, so a record added to
// the list gets both.
QMD_TABLE_BORDERS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::layout {

Result<CellBorderSpec, json::ReadError> read_cell_border_spec(const json::Content& value) {
  return json::read_json_content<CellBorderSpec>(value);
}
Result<std::optional<CellBorderSpec>, json::ReadError> read_buffered_cell_border_spec(const json::Content& value) {
  // None is a success here: check the Result for an error first, then the optional for an absent
  // border.
  return json::read_json_content<std::optional<CellBorderSpec>>(value);
}
Result<CellBorders, json::ReadError> read_cell_borders(const json::Content& value) {
  return json::read_json_content<CellBorders>(value);
}
Result<std::optional<CellBorders>, json::ReadError> read_buffered_cell_borders(const json::Content& value) {
  return json::read_json_content<std::optional<CellBorders>>(value);
}
Result<PreferredWidth, json::ReadError> read_preferred_width(const json::Content& value) {
  return json::read_json_content<PreferredWidth>(value);
}
Result<std::optional<PreferredWidth>, json::ReadError> read_buffered_preferred_width(const json::Content& value) {
  return json::read_json_content<std::optional<PreferredWidth>>(value);
}
Result<BoxEdges, json::ReadError> read_box_edges(const json::Content& value) {
  return json::read_json_content<BoxEdges>(value);
}
Result<std::optional<BoxEdges>, json::ReadError> read_buffered_box_edges(const json::Content& value) {
  return json::read_json_content<std::optional<BoxEdges>>(value);
}
Result<FloatingTablePosition, json::ReadError> read_floating_table_position(const json::Content& value) {
  return json::read_json_content<FloatingTablePosition>(value);
}
Result<std::optional<FloatingTablePosition>, json::ReadError> read_buffered_floating_table_position(
    const json::Content& value) {
  return json::read_json_content<std::optional<FloatingTablePosition>>(value);
}

size_t match_floating_table_position_field(std::string_view key) {
  // Positions count from 0 in the description's order, so "tblpY" gives 4; moving a field there
  // changes the number.
  return json::description_of<FloatingTablePosition>().match(key);
}

}  // namespace qmd::layout
