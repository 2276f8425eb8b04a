// The codecs of a page's parts (note areas, size, margins, header and footer references, columns),
// lowered once here, and the reader of note-area lists.

#include "build_input/page_records_json.hpp"

#include "layout_input/layout_options_io.hpp"

QMD_BUILD_PAGE_PARTS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::build_input {

size_t match_margins_in_field(std::string_view key) { return layout::match_page_margins_field(key).value_or(6); }
size_t match_column_layout_in_field(std::string_view key) {
  return layout::match_column_layout_field(key).value_or(5);
}

Result<std::vector<NoteAreaIn>, json::ReadError> read_note_area_in_list(json::Value&& value) {
  return json::read_json_value<std::vector<NoteAreaIn>>(std::move(value));
}

}  // namespace qmd::build_input
