// The layout result's writer over hostile layout inputs: every paragraph is placed through the
// Paginator in fragments of two lines (its rows cut and overlap its runs as the input says), every
// other block as an image fragment; the result's measure equals the text written, and every
// line's text reads back as JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "json/content.hpp"
#include "layout_input/layout_envelope_io.hpp"
#include "layout_input/layout_result_io.hpp"
#include "input_paginator.hpp"
#include "pagination/paginator.hpp"
#include "registry.hpp"

namespace qmd::fuzz::layout_result_fuzz {
int test_one_input(const uint8_t* data, size_t size) {
  using namespace qmd::layout;
  auto input = read_layout_input(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!input.ok()) return 0;
  auto made = qmd::fuzz::input_paginator(input->options);
  if (!made) return 0;
  qmd::pagination::Paginator& paginator = *made;
  for (const MeasuredBlock& entry : input->measured) {
    const auto* block = std::get_if<ParagraphBlock>(&entry.block);
    const auto* measure = std::get_if<ParagraphExtent>(&entry.measure);
    if (!block || !measure) {
      paginator.place_fragment(ImageFragment{}, 10, 0, 0);
      continue;
    }
    const uint64_t lines = measure->lines.size();
    for (uint64_t from = 0; from == 0 || from < lines; from += 2) {
      ParagraphFragment fragment;
      fragment.block_id = block->id;
      fragment.from_line = from;
      fragment.to_line = from + 2;
      fragment.carried_from_prev = from > 0;
      fragment.carried_to_next = from + 2 < lines;
      fragment.block = block;
      fragment.measure = measure;
      paginator.place_fragment(std::move(fragment), 20, 0, 0);
    }
  }
  if (paginator.pages.empty()) paginator.new_page();
  LayoutResult result{input->options.page_size.value_or(Size{816, 1056}), std::move(paginator.pages),
                      input->options.columns, input->options.page_gap};
  const std::string text = write_layout_result(result);
  if (measure_layout_result(result) != text.size()) std::abort();
  if (!qmd::json::parse_content(text).ok()) std::abort();
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::layout_result_fuzz
