// The codecs of the page records, lowered once here, and the display list value.

#include "display_list/display_page_json.hpp"

#include <utility>

QMD_DISPLAY_PAGE_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::display {

QMD_SPECIAL_MEMBERS_DEFINED(DisplayPage)
QMD_COMPARISON_DEFINED(DisplayPage)

namespace {

// The lists a list reader grew by doubling, cut to their length: a page holds them for its life.
void trim_primitive_lists(DisplayListRecords& records) {
  records.pages.shrink_to_fit();
  for (DisplayPage& page : records.pages) {
    page.primitives.shrink_to_fit();
    if (page.header) page.header->primitives.shrink_to_fit();
    if (page.footer) page.footer->primitives.shrink_to_fit();
  }
}

}  // namespace

// The room given is the text read, which its compact form rarely exceeds; the writer's doubling
// would otherwise leave the held text up to twice its size.
DisplayList DisplayList::made(DisplayListRecords records, size_t expected) {
  DisplayList list;
  list.json_.reserve(expected);
  json::write_json_text(records, list.json_);
  list.json_.shrink_to_fit();
  trim_primitive_lists(records);
  list.records_ = std::move(records);
  return list;
}

DisplayList DisplayList::from_records(DisplayListRecords records) { return made(std::move(records), 0); }

Result<DisplayList, json::ReadError> DisplayList::from_json(std::string_view text) {
  QMD_TRY_ASSIGN(DisplayListRecords records, json::read_json_text_in_one_pass<DisplayListRecords>(text));
  return made(std::move(records), text.size());
}

uint64_t DisplayList::page_primitive_count() const {
  uint64_t total = 0;
  for (const DisplayPage& page : records_.pages) total += page.primitives.size();
  return total;
}

}  // namespace qmd::display
