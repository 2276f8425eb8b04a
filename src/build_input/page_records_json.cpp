// The codecs of the page fragments, lowered once here, and the reader of their lists.

#include "build_input/page_records_json.hpp"

QMD_BUILD_PAGE_FRAGMENT_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::build_input {

Result<std::vector<FragmentIn>, json::ReadError> read_fragment_in_list(json::Value&& value) {
  return json::read_json_value<std::vector<FragmentIn>>(std::move(value));
}

}  // namespace qmd::build_input
