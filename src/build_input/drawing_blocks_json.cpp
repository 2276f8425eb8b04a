// The codecs of the drawing blocks and their measures, lowered once here, and the readers of
// both roads.

#include "build_input/drawing_blocks_json.hpp"

QMD_BUILD_DRAWING_BLOCKS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::build_input {

Result<ShapeBlockIn, json::ReadError> read_shape_block_in(const json::Content& block) {
  return json::read_json_content<ShapeBlockIn>(block);
}
Result<ImageBlockIn, json::ReadError> read_image_block_in(const json::Content& block) {
  return json::read_json_content<ImageBlockIn>(block);
}
Result<TextBoxBlockIn, json::ReadError> read_text_box_block_in(const json::Content& block) {
  return json::read_json_content<TextBoxBlockIn>(block);
}

// The value itself is the painter's to keep: the read takes it apart in a copy.
Result<ShapeBlockIn, json::ReadError> read_inline_shape_in(const json::Value& inline_shape) {
  return json::read_json_value<ShapeBlockIn>(inline_shape);
}

Result<TextBoxExtentIn, json::ReadError> read_text_box_extent_in(const json::Content& measure) {
  return json::read_json_content<TextBoxExtentIn>(measure);
}
Result<BoxExtentIn, json::ReadError> read_box_extent_in(const json::Content& measure) {
  return json::read_json_content<BoxExtentIn>(measure);
}
Result<ImageExtentIn, json::ReadError> read_image_extent_in(const json::Content& measure) {
  return json::read_json_content<ImageExtentIn>(measure);
}

}  // namespace qmd::build_input
