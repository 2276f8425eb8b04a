// Tables of hostile layout inputs through the page flow: every table at the top level is laid
// out (the floating hook for one with a floating position), its row breaks hold their promises
// (ascending, the row's height last, every other cut inside the row) and its cells take grid
// columns; the result writes as JSON whose measure equals its text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>

#include "json/content.hpp"
#include "layout_input/layout_envelope_io.hpp"
#include "layout_input/layout_result_io.hpp"
#include "input_paginator.hpp"
#include "pagination/row_breaks.hpp"
#include "pagination/table_hooks.hpp"
#include "registry.hpp"

namespace qmd::fuzz::table_layout_fuzz {
namespace {

void check_breaks(const qmd::layout::TableBlock& table, const qmd::layout::TableExtent& measure) {
  const auto breaks = qmd::pagination::compute_row_breaks(table.rows, measure.rows);
  if (breaks.row_count() != measure.rows.size()) std::abort();
  for (size_t p = 0; p < breaks.row_count(); ++p) {
    const auto points = breaks.break_points(p);
    const double h = measure.rows[p].height;
    if (points.empty() || std::memcmp(&points.back(), &h, sizeof h) != 0) std::abort();
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      if (!(points[i] > 0 && points[i] < h) || (i > 0 && !(points[i - 1] < points[i]))) std::abort();
    }
  }
  const auto placements = qmd::pagination::place_table_cells(table.rows);
  size_t cells = 0;
  for (const auto& row : table.rows) cells += row.cells.size();
  if (placements.size() != cells) std::abort();
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  using namespace qmd::layout;
  auto input = read_layout_input(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!input.ok()) return 0;
  auto made = qmd::fuzz::input_paginator(input->options);
  if (!made) return 0;
  qmd::pagination::Paginator& paginator = *made;
  for (const MeasuredBlock& entry : input->measured) {
    const auto* boxed = std::get_if<qmd::json::Boxed<TableBlock>>(&entry.block);
    const auto* measure = std::get_if<TableExtent>(&entry.measure);
    if (!boxed || !boxed->has_value() || !measure) {
      paginator.place_fragment(ImageFragment{}, 10, 0, 0);
      continue;
    }
    const TableBlock& table = **boxed;
    check_breaks(table, *measure);
    if (!table.floating) {
      qmd::pagination::table_hook(table, *measure, paginator);
      continue;
    }
    const double content_width = paginator.page_size.w - paginator.margins.left - paginator.margins.right;
    const auto placed = qmd::pagination::floating_table_hook(table, *measure, paginator, content_width);
    if (!placed.ok() && placed.error().message != "floating table without measurable rows") std::abort();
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

}  // namespace qmd::fuzz::table_layout_fuzz
