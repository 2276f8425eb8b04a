// The codecs of the run records, lowered once here, and the reader of a run list.

#include "build_input/run_records_json.hpp"

QMD_BUILD_RUN_RECORDS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::build_input {

Result<std::vector<RunIn>, json::ReadError> read_run_list(json::Value&& value) {
  return json::read_json_value<std::vector<RunIn>>(std::move(value));
}

}  // namespace qmd::build_input
