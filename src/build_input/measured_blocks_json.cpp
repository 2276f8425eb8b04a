// The codecs of the block and measure unions and the measured block, lowered once here, and the
// readers of their lists.

#include "build_input/measured_blocks_json.hpp"

QMD_BUILD_MEASURED_BLOCKS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::build_input {

Result<std::vector<MeasuredBlockIn>, json::ReadError> read_measured_block_list(json::Value&& value) {
  return json::read_json_value<std::vector<MeasuredBlockIn>>(std::move(value));
}
Result<std::vector<BlockIn>, json::ReadError> read_block_list(json::Value&& value) {
  return json::read_json_value<std::vector<BlockIn>>(std::move(value));
}
Result<std::vector<MeasureIn>, json::ReadError> read_measure_list(json::Value&& value) {
  return json::read_json_value<std::vector<MeasureIn>>(std::move(value));
}
Result<MeasuredBlockIn, json::ReadError> read_measured_block_in(json::Value&& value) {
  return json::read_json_value<MeasuredBlockIn>(std::move(value));
}

}  // namespace qmd::build_input
