// The codecs of the page records, lowered once here, and the display list value.

#include "display_list/display_page_json.hpp"

#include <utility>

QMD_DISPLAY_PAGE_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::display {

DisplayList DisplayList::from_records(DisplayListRecords records) {
  DisplayList list;
  list.json_ = json::to_json_text(records);
  list.records_ = std::move(records);
  return list;
}

Result<DisplayList, json::ReadError> DisplayList::from_json(std::string_view text) {
  QMD_TRY_ASSIGN(DisplayListRecords records, json::read_json_text_in_one_pass<DisplayListRecords>(text));
  return from_records(std::move(records));
}

uint64_t DisplayList::page_primitive_count() const {
  uint64_t total = 0;
  for (const DisplayPage& page : records_.pages) total += page.primitives.size();
  return total;
}

}  // namespace qmd::display
