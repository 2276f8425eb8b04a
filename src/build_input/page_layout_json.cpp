// The codecs of pages and of the whole layout, lowered once here, and their readers.

#include "build_input/page_records_json.hpp"

QMD_BUILD_PAGE_LAYOUT_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::build_input {

Result<LayoutIn, json::ReadError> read_layout_in(json::Value&& value) {
  return json::read_json_value<LayoutIn>(std::move(value));
}
Result<std::vector<PageIn>, json::ReadError> read_page_in_list(json::Value&& value) {
  return json::read_json_value<std::vector<PageIn>>(std::move(value));
}

}  // namespace qmd::build_input
