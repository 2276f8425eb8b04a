// The layout road over hostile layout inputs, to the display list: read, laid out, written as the
// builder's input and read back, built page by page, written as text and read again. A refusal
// is a pagination failure or the round trip's text; a display list has one page per laid-out
// page and its text reads back as the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <variant>

#include "display_builder/layout_document.hpp"
#include "display_builder/resident_layout.hpp"
#include "display_list/display_page.hpp"
#include "layout_input/layout_envelope_io.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto input = qmd::layout::read_layout_input(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!input.ok()) return 0;
  auto laid = qmd::display_builder::layout_document(std::move(input).value());
  if (!laid.ok()) {
    if (const auto* failure = std::get_if<qmd::display_builder::RoundTripFailure>(&laid.error())) {
      if (!std::string_view(failure->message).starts_with(qmd::display_builder::messages::kParseResident)) std::abort();
    } else if (std::get<qmd::pagination::LayoutFailure>(laid.error()).message.empty()) {
      std::abort();
    }
    return 0;
  }
  const size_t pages = laid->pages;
  if (laid->layout_json.empty()) std::abort();
  if (laid->display_list.pages.size() != pages) std::abort();
  const auto list = qmd::display::DisplayList::from_records(std::move(laid->display_list));
  auto again = qmd::display::DisplayList::from_json(list.json());
  if (!again.ok() || again->json() != list.json() || again->pages().size() != pages) std::abort();
  return 0;
}
