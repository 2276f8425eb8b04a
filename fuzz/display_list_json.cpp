// DisplayList.from_json's reader over hostile text: the pages in one pass, every primitive
// buffered whole with its metadata. What reads writes a text that reads back to an equal display
// list writing the same text; what does not read gives one message. Deep nesting stops at the
// text's 127 levels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "display_list/display_page.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto first = qmd::display::DisplayList::from_json(text);
  if (!first.ok()) {
    if (first.error().message.empty()) std::abort();
    return 0;
  }
  auto second = qmd::display::DisplayList::from_json(first->json());
  if (!second.ok()) std::abort();
  if (!(second->records() == first->records()) || second->json() != first->json()) std::abort();
  return 0;
}
