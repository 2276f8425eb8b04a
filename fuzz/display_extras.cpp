// The display extras over hostile text: a fixed small layout (a paragraph on one page) written
// over them and read back as the builder's input, then built into a display list with whatever
// page furniture the extras carry. Every input gives the builder's input, with the layout's own
// block and page whatever the extras held under their keys, and a display list whose text reads
// back to the same list; or one text with one of the round trip's five beginnings: a refusal of
// the extras ends with where the text went wrong, and a refusal of the value is one of the
// reading rules' templates.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "display_builder/build_display_list.hpp"
#include "display_builder/resident_layout.hpp"
#include "display_list/display_page.hpp"
#include "text/font_store.hpp"
#include "layout_input/layout_envelope_io.hpp"
#include "pagination/layout_document.hpp"
#include "registry.hpp"

namespace qmd::fuzz::display_extras_fuzz {
namespace {

using namespace qmd;

const pagination::DocumentLayout& fixed_layout() {
  static const pagination::DocumentLayout laid_out = [] {
    auto input = layout::read_layout_input(
        R"({"measured":[{"block":{"kind":"paragraph","id":"p","runs":[{"kind":"text","text":"ab","pmStart":1}]},)"
        R"("measure":{"kind":"paragraph","lines":[{"headRun":0,"headChar":0,"tailRun":0,"tailChar":2,"width":5,)"
        R"("ascent":8,"descent":2,"lineHeight":12}],"totalHeight":12}}]})");
    if (!input.ok()) abort();
    auto result = pagination::layout_document(std::move(input).value());
    if (!result.ok()) abort();
    return std::move(result).value();
  }();
  return laid_out;
}

// The text is one line that ends with " at line N column M". Matched by hand: std::regex was
// half of what this unit compiled.
bool ends_with_place(std::string_view text) {
  if (text.find_first_of("\n\r") != std::string_view::npos) return false;
  auto strip_number = [&text] {
    const size_t kept = text.find_last_not_of("0123456789");
    const size_t count = kept == std::string_view::npos ? text.size() : text.size() - 1 - kept;
    text.remove_suffix(count);
    return count > 0;
  };
  auto strip = [&text](std::string_view word) {
    if (!text.ends_with(word)) return false;
    text.remove_suffix(word.size());
    return true;
  };
  return strip_number() && strip(" column ") && strip_number() && strip(" at line ");
}

bool starts_with_any(std::string_view text, std::initializer_list<std::string_view> starts) {
  for (std::string_view start : starts) {
    if (text.starts_with(start)) return true;
  }
  return false;
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  namespace messages = display_builder::messages;
  const std::string_view extras(reinterpret_cast<const char*>(data), size);
  const pagination::DocumentLayout& l = fixed_layout();
  auto read = display_builder::encode_resident_layout({*l.measured, l.options, l.result}, extras);
  if (read.ok()) {
    if (read->measured.size() != 1 || read->layout.pages.size() != 1 || !read->options.is_object()) abort();
    static text::FontStore fonts;
    const display::DisplayList list = display::DisplayList::from_records(display_builder::build_display_list(*read, fonts));
    if (list.pages().size() != 1) abort();
    auto again = display::DisplayList::from_json(list.json());
    if (!again.ok() || again->json() != list.json()) abort();
    return 0;
  }
  const std::string& text = read.error();
  if (text.starts_with(messages::kParseDisplayExtras)) {
    if (!ends_with_place(text)) abort();
    return 0;
  }
  if (text.starts_with(messages::kParseResident)) {
    const std::string_view message = std::string_view(text).substr(messages::kParseResident.size());
    if (!starts_with_any(message, {"missing field `", "duplicate field `", "invalid type: ", "invalid value: ",
                                   "invalid length ", "unknown variant `"})) {
      abort();
    }
    return 0;
  }
  // The writers cannot fail on the layout's records.
  abort();
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::display_extras_fuzz
