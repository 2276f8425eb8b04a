/*
 * Defines the JSON codecs of the border and rule records and wraps them in plain functions, so
 * that callers can read and write these records without including their descriptions. Each reader
 * passes its buffered value to the generic reader for its result type, and each writer appends to
 * the caller's string.
 */
#include "layout_input/layout_json.hpp"
#include "layout_input/paragraph_borders_io.hpp"
#include "layout_input/paragraph_borders_json.hpp"

// The list stands outside the namespace and names its records in full; a record added to it in the
// header gets its definition here.
QMD_PARAGRAPH_BORDERS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::layout {

Result<BorderStyle, json::ReadError> read_border_style(const json::Content& value) {
  return json::read_json_content<BorderStyle>(value);
}
Result<std::optional<BorderStyle>, json::ReadError> read_buffered_border_style(const json::Content& value) {
  // The optional type argument is what turns null into none.
  return json::read_json_content<std::optional<BorderStyle>>(value);
}
Result<ParagraphBorders, json::ReadError> read_paragraph_borders(const json::Content& value) {
  return json::read_json_content<ParagraphBorders>(value);
}
Result<std::optional<ParagraphBorders>, json::ReadError> read_buffered_paragraph_borders(const json::Content& value) {
  return json::read_json_content<std::optional<ParagraphBorders>>(value);
}
Result<std::vector<HorizontalRule>, json::ReadError> read_horizontal_rule_list(const json::Content& value) {
  return json::read_json_content<std::vector<HorizontalRule>>(value);
}

void write_border_style_field(std::string& out, std::string_view key, const std::optional<BorderStyle>& border) {
  write_layout_member(out, key, border);
}
void write_paragraph_borders(std::string& out, const ParagraphBorders& borders) { write_layout_json(borders, out); }
void write_horizontal_rule(std::string& out, const HorizontalRule& rule) { write_layout_json(rule, out); }

}  // namespace qmd::layout
