/*
 * Defines the codecs of paragraphs, their attributes, shapes and text boxes, and the named
 * functions through which other code reads and writes them. Each reader picks a codec by its
 * result type alone, and each writer appends to the caller's string. Paragraphs and shapes nest in
 * each other through runs, so one call may pass through several of these codecs.
 */
#include "layout_input/layout_json.hpp"
#include "layout_input/paragraph_block_io.hpp"
#include "layout_input/paragraph_block_json.hpp"

QMD_PARAGRAPH_BLOCK_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::layout {

// The answer follows the field order of the description, so moving a field there changes what
// callers get here.
size_t match_paragraph_block_field(std::string_view key) { return json::description_of<ParagraphBlock>().match(key); }

Result<ParagraphBlock, json::ReadError> read_paragraph_block(const json::Content& value) {
  return json::read_json_content<ParagraphBlock>(value);
}
Result<ParagraphAttrs, json::ReadError> read_paragraph_attrs(const json::Content& value) {
  return json::read_json_content<ParagraphAttrs>(value);
}
// The optional in the type argument is what lets null through as none; read_paragraph_attrs asks
// for the bare record.
Result<std::optional<ParagraphAttrs>, json::ReadError> read_buffered_paragraph_attrs(const json::Content& value) {
  return json::read_json_content<std::optional<ParagraphAttrs>>(value);
}
Result<json::Boxed<ShapeBlock>, json::ReadError> read_buffered_inline_shape(const json::Content& value) {
  return json::read_json_content<json::Boxed<ShapeBlock>>(value);
}
Result<ShapeBlock, json::ReadError> read_shape_block(const json::Content& value) {
  return json::read_json_content<ShapeBlock>(value);
}
Result<TextBoxBlock, json::ReadError> read_text_box_block(const json::Content& value) {
  return json::read_json_content<TextBoxBlock>(value);
}

void write_paragraph_block(std::string& out, const ParagraphBlock& paragraph) { write_layout_json(paragraph, out); }
void write_shape_block(std::string& out, const ShapeBlock& shape) { write_layout_json(shape, out); }

}  // namespace qmd::layout
