// DisplayList.from_json's reader over hostile text: the pages in one pass, every primitive read
// as its members are met when its tag comes first and from its buffered copy otherwise. What
// reads writes a text that reads back to an equal display list writing the same text; what does
// not read gives one message. Either way the reader of the whole parsed text agrees: the same
// records, or the same message at the same place. Deep nesting stops at the text's 127 levels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "display_list/display_page_json.hpp"
#include "registry.hpp"

namespace qmd::fuzz::display_list_json_fuzz {
int test_one_input(const uint8_t* data, size_t size) {
  namespace display = qmd::display;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto first = display::DisplayList::from_json(text);
  auto whole = qmd::json::read_json_text<display::DisplayListRecords>(text);
  if (first.ok() != whole.ok()) std::abort();
  if (!first.ok()) {
    if (first.error().message.empty() || first.error().to_string() != whole.error().to_string()) std::abort();
    return 0;
  }
  if (!(first->records() == *whole)) std::abort();
  auto second = display::DisplayList::from_json(first->json());
  if (!second.ok()) std::abort();
  if (!(second->records() == first->records()) || second->json() != first->json()) std::abort();
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::display_list_json_fuzz
