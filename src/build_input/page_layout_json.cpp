// The codecs of the pages around the fragments, lowered once here, and the readers of their lists.

#include "build_input/page_records_json.hpp"

#include "layout_input/layout_options_io.hpp"

QMD_BUILD_PAGE_LAYOUT_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::build_input {

size_t match_margins_in_field(std::string_view key) { return layout::match_page_margins_field(key).value_or(6); }
size_t match_column_layout_in_field(std::string_view key) {
  return layout::match_column_layout_field(key).value_or(5);
}

Result<LayoutIn, json::ReadError> read_layout_in(json::Value&& value) {
  return json::read_json_value<LayoutIn>(std::move(value));
}
Result<std::vector<PageIn>, json::ReadError> read_page_in_list(json::Value&& value) {
  return json::read_json_value<std::vector<PageIn>>(std::move(value));
}
Result<std::vector<NoteAreaIn>, json::ReadError> read_note_area_in_list(json::Value&& value) {
  return json::read_json_value<std::vector<NoteAreaIn>>(std::move(value));
}

}  // namespace qmd::build_input
