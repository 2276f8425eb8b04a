// The paragraph block's codec, lowered once here, and the reader of a block list.

#include "build_input/paragraph_block_json.hpp"

QMD_BUILD_PARAGRAPH_BLOCK_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::build_input {

Result<std::vector<ParagraphBlockIn>, json::ReadError> read_paragraph_block_list(json::Value&& value) {
  return json::read_json_value<std::vector<ParagraphBlockIn>>(std::move(value));
}

}  // namespace qmd::build_input
