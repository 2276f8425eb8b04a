// The codecs of the headers' and footers' records, lowered once here, and their readers.

#include "build_input/page_furniture_json.hpp"

QMD_BUILD_HEADER_FOOTER_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::build_input {

Result<HeadersFootersIn, json::ReadError> read_headers_footers_in(json::Value&& value) {
  return json::read_json_value<HeadersFootersIn>(std::move(value));
}
Result<HeadersFootersContentIn, json::ReadError> read_headers_footers_content_in(json::Value&& value) {
  return json::read_json_value<HeadersFootersContentIn>(std::move(value));
}

}  // namespace qmd::build_input
