// The layout road over hostile layout inputs, to the display list: read, laid out, written as the
// builder's input and read back, built page by page, written as text and read again. A refusal
// is a pagination failure or the round trip's text; a display list has one page per laid-out
// page and its text reads back as the same bytes. The builder's input is also held to the one
// read back from the whole value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "build_input/build_input_wire.hpp"
#include "display_builder/layout_document.hpp"
#include "display_builder/resident_layout.hpp"
#include "display_list/display_page.hpp"
#include "layout_input/layout_envelope_io.hpp"
#include "pagination/layout_document.hpp"
#include "registry.hpp"

namespace qmd::fuzz::layout_display_fuzz {
namespace {

// The builder's input of the road, its measured blocks made from their records where they can be,
// is the one read back from the whole value, or fails with the same text.
void check_against_the_value(std::string_view text) {
  auto input = qmd::layout::read_layout_input(text);
  if (!input.ok()) std::abort();
  auto paginated = qmd::pagination::layout_document(std::move(input).value());
  if (!paginated.ok()) return;
  const qmd::pagination::DocumentLayout& l = *paginated;
  const qmd::display_builder::ResidentLayout resident{*l.measured, l.options, l.result};
  auto road = qmd::display_builder::encode_resident_layout(resident, "{}");
  auto value = qmd::display_builder::encode_resident_value(resident, "{}");
  if (!value.ok()) std::abort();
  auto read = qmd::build_input::read_build_input(std::move(value).value());
  if (road.ok() != read.ok()) std::abort();
  if (road.ok() && !(*road == *read)) std::abort();
  if (!road.ok() &&
      road.error() != std::string(qmd::display_builder::messages::kParseResident) + read.error().to_string()) {
    std::abort();
  }
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto input = qmd::layout::read_layout_input(text);
  if (!input.ok()) return 0;
  check_against_the_value(text);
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

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::layout_display_fuzz
