/*
 * Defines the JSON codecs of the spacing, indentation, numbering and tab stop records and wraps
 * them in plain functions that do not expose the descriptions. The readers come in pairs that
 * differ only in the type they ask the generic reader for: the record itself, or an optional of
 * it.
 */
#include "layout_input/layout_json.hpp"
#include "layout_input/paragraph_spacing_io.hpp"
#include "layout_input/paragraph_spacing_json.hpp"

// Must stay in step with the declarations the header makes from the same list, which is why both
// expand one macro.
QMD_PARAGRAPH_SPACING_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::layout {

Result<ParagraphSpacing, json::ReadError> read_paragraph_spacing(const json::Content& value) {
  return json::read_json_content<ParagraphSpacing>(value);
}
Result<std::optional<ParagraphSpacing>, json::ReadError> read_buffered_paragraph_spacing(const json::Content& value) {
  return json::read_json_content<std::optional<ParagraphSpacing>>(value);
}
Result<SpacingExplicit, json::ReadError> read_spacing_explicit(const json::Content& value) {
  return json::read_json_content<SpacingExplicit>(value);
}
Result<std::optional<SpacingExplicit>, json::ReadError> read_buffered_spacing_explicit(const json::Content& value) {
  return json::read_json_content<std::optional<SpacingExplicit>>(value);
}
Result<ParagraphIndent, json::ReadError> read_paragraph_indent(const json::Content& value) {
  return json::read_json_content<ParagraphIndent>(value);
}
Result<std::optional<ParagraphIndent>, json::ReadError> read_buffered_paragraph_indent(const json::Content& value) {
  return json::read_json_content<std::optional<ParagraphIndent>>(value);
}
Result<ListNumPr, json::ReadError> read_list_num_pr(const json::Content& value) {
  return json::read_json_content<ListNumPr>(value);
}
Result<std::optional<ListNumPr>, json::ReadError> read_buffered_list_num_pr(const json::Content& value) {
  return json::read_json_content<std::optional<ListNumPr>>(value);
}
Result<std::vector<TabStop>, json::ReadError> read_tab_stop_list(const json::Content& value) {
  return json::read_json_content<std::vector<TabStop>>(value);
}
Result<std::optional<std::vector<TabStop>>, json::ReadError> read_buffered_tab_stop_list(const json::Content& value) {
  // Null gives an empty optional, while `[]` gives an optional holding an empty vector, so a
  // caller must test the optional and not only the number of stops.
  return json::read_json_content<std::optional<std::vector<TabStop>>>(value);
}

// Appends to `out`; what the string already holds stays.
void write_tab_stop(std::string& out, const TabStop& stop) { write_layout_json(stop, out); }

}  // namespace qmd::layout
