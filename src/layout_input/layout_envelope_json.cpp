/*
 * Defines the envelope records' codecs and offers two ways in: a whole text to an Input, or one
 * buffered value to a LayoutBlock.
 */
#include "layout_input/layout_envelope_io.hpp"
#include "layout_input/layout_envelope_json.hpp"

QMD_LAYOUT_ENVELOPE_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::layout {

Result<Input, json::ReadError> read_layout_input(std::string_view text) {
  return json::read_json_text_in_one_pass<Input>(text);
}

Result<LayoutBlock, json::ReadError> read_buffered_layout_block(const json::Content& value) {
  return json::read_json_content<LayoutBlock>(value);
}

}  // namespace qmd::layout
