// Section breaks and column balancing over hostile layout inputs: the blocks run through a small
// flow (section breaks through the section step, page and column breaks through the Paginator,
// each line of a paragraph, each table row and each box as one fragment), the first section
// balanced as the page flow does. Whatever the counts, sizes, kinds and restarts: the walk ends,
// the pages are numbered 1 to N with one region each, every page belongs to a section already
// begun, and the result's measure equals the text written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "layout_input/layout_envelope_io.hpp"
#include "layout_input/layout_result_io.hpp"
#include "pagination/section_breaks.hpp"
#include "registry.hpp"

namespace qmd::fuzz::section_flow_fuzz {
namespace {

using namespace qmd::layout;
using qmd::pagination::Paginator;

void place(Paginator& paginator, double height) { paginator.place_fragment(ImageFragment{}, height, 0, 0); }

void place_measure(Paginator& paginator, const BlockExtent& measure) {
  if (const auto* paragraph = std::get_if<ParagraphExtent>(&measure)) {
    for (const TypesetRow& line : paragraph->lines) place(paginator, line.line_height);
  } else if (const auto* table = std::get_if<TableExtent>(&measure)) {
    for (const TableRowExtent& row : table->rows) place(paginator, row.height);
  } else if (const auto* image = std::get_if<ImageExtent>(&measure)) {
    place(paginator, image->height);
  } else if (const auto* box = std::get_if<TextBoxExtent>(&measure)) {
    place(paginator, box->height);
  }
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  namespace pg = qmd::pagination;
  auto input = read_layout_input(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!input.ok()) return 0;
  const LayoutOptions& options = input->options;
  const auto& blocks = input->measured;
  pg::SectionScan scan = pg::prescan_sections(
      blocks, options.page_size.value_or(Size{816, 1056}),
      options.margins.value_or(PageMargins{96, 96, 96, 96, 96, 96}), options.final_page_size, options.final_margins,
      options.columns, options.body_break_type);
  pg::FlowPlan plan{std::move(scan.setups), std::move(scan.section_breaks), std::move(scan.break_kinds),
                    options.section_page_restarts.value_or(std::vector<std::optional<SectionPageRestart>>{}),
                    {}, {}};
  const pg::SectionSetup first = plan.section_setups.front();
  auto created = Paginator::create(first, options.footnote_reserved_heights);
  if (!created.ok()) return 0;
  Paginator paginator = std::move(created).value();
  pg::balance_section_columns(blocks, plan, first, 0, 0, paginator);
  uint64_t section = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const LayoutBlock& block = blocks[i].block;
    if (std::holds_alternative<SectionBreakBlock>(block)) {
      auto next = pg::flow_section_break(i, plan, paginator, blocks, first, section);
      if (!next.ok()) return 0;
      if (*next != section + 1 || paginator.section_index != *next) std::abort();
      section = *next;
    } else if (std::holds_alternative<PageBreakBlock>(block)) {
      paginator.page_break();
    } else if (std::holds_alternative<ColumnBreakBlock>(block)) {
      paginator.column_break();
    } else {
      place_measure(paginator, blocks[i].measure);
    }
  }
  if (paginator.pages.empty()) paginator.new_page();
  if (paginator.regions.size() != paginator.pages.size()) std::abort();
  for (size_t i = 0; i < paginator.pages.size(); ++i) {
    if (paginator.pages[i].number != i + 1 || paginator.pages[i].section > section) std::abort();
  }
  LayoutResult result{options.page_size.value_or(Size{816, 1056}), std::move(paginator.pages), options.columns,
                      options.page_gap};
  if (measure_layout_result(result) != write_layout_result(result).size()) std::abort();
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::section_flow_fuzz
