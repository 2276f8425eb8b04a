// The codecs of the chart records, lowered once here, and the chart block's reader.

#include "build_input/chart_records_json.hpp"

QMD_BUILD_CHART_RECORDS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::build_input {

Result<ChartBlockIn, json::ReadError> read_chart_block_in(const json::Content& block) {
  return json::read_json_content<ChartBlockIn>(block);
}

}  // namespace qmd::build_input
