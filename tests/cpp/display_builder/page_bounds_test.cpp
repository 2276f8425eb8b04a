// A page's content rectangle, its column rectangles and the lines between its columns, from the
// page record alone; and the rounding every number the builder stores goes through.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "display_list/rounded_number.hpp"
#include "display_builder/page_bounds.hpp"

namespace qmd::display_builder::page_bounds_test {
namespace {

using build_input::ColumnLayoutIn;
using build_input::ColumnSpecIn;
using build_input::PageIn;
using display::DisplayNumber;

PageIn letter_page(std::optional<ColumnLayoutIn> columns = std::nullopt) {
  PageIn page;
  page.size = {816, 1056};
  page.margins = {96, 96, 96, 96, std::nullopt, std::nullopt};
  page.columns = std::move(columns);
  return page;
}

ColumnLayoutIn columns(uint64_t count, double gap, std::optional<bool> equal_width = std::nullopt,
                       std::vector<ColumnSpecIn> specs = {}, bool separator = false) {
  ColumnLayoutIn layout;
  layout.count = count;
  layout.gap = gap;
  layout.equal_width = equal_width;
  layout.separator = separator;
  layout.columns = std::move(specs);
  return layout;
}

// x and width of each column as plain numbers; every column spans the content height.
std::vector<std::pair<double, double>> spans(const PageIn& page) {
  std::vector<std::pair<double, double>> out;
  for (const display::DisplayBounds& b : page_column_bounds(page)) {
    EXPECT_EQ(b.y.to_double(), 96);
    EXPECT_EQ(b.height.to_double(), 864);
    out.emplace_back(b.x.to_double(), b.width.to_double());
  }
  return out;
}

TEST(PageBounds, ContentBoundsAreTheTextAreaInIntegers) {
  const display::DisplayBounds expected{DisplayNumber::from_unsigned(96), DisplayNumber::from_unsigned(96),
                                        DisplayNumber::from_unsigned(624), DisplayNumber::from_unsigned(864)};
  EXPECT_EQ(page_content_bounds(letter_page()), expected);
  EXPECT_EQ(page_column_bounds(letter_page()), std::vector<display::DisplayBounds>{expected});
}

TEST(PageBounds, ColumnBounds) {
  using Spans = std::vector<std::pair<double, double>>;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    const char* name;
    ColumnLayoutIn layout;
    Spans expected;
  };
  const Row rows[] = {
      {"two equal", columns(2, 48), {{96, 288}, {432, 288}}},
      {"count 0 is one column", columns(0, 48), {{96, 624}}},
      {"a gap that is not a number counts 0", columns(2, nan), {{96, 312}, {408, 312}}},
      {"gaps wider than the page leave empty columns", columns(3, 500), {{96, 0}, {596, 0}, {1096, 0}}},
      {"a width and an unsized column",
       columns(2, 10, false, {{200, 24}, {std::nullopt, std::nullopt}}),
       {{96, 200}, {320, 400}}},
      {"widths too wide are scaled", columns(2, 10, false, {{400, 24}, {400, std::nullopt}}), {{96, 300}, {420, 300}}},
      {"unequal without entries is equal", columns(2, 48, false), {{96, 288}, {432, 288}}},
      {"missing entries take the gap as their space", columns(3, 12, false, {{100, std::nullopt}}),
       {{96, 100}, {208, 250}, {470, 250}}},
      {"negative and non-finite widths count as unsized", columns(2, 0, false, {{-5, 0}, {nan, 0}}),
       {{96, 312}, {408, 312}}},
  };
  for (const Row& row : rows) EXPECT_EQ(spans(letter_page(row.layout)), row.expected) << row.name;
  EXPECT_EQ(page_column_bounds(letter_page(columns(60, 0))).size(), kMaxColumns);
}

// The x of each separator line; each runs from the top margin to the bottom one.
std::vector<double> separators(const PageIn& page) {
  std::vector<display::Primitive> primitives;
  paint_column_separators(page, primitives);
  std::vector<double> xs;
  for (const display::Primitive& p : primitives) {
    const auto& line = *std::get<display::OutOfLine<display::LinePrimitive>>(p.kind);
    EXPECT_EQ(line.x1, line.x2);
    EXPECT_EQ(line.y1, DisplayNumber::from_unsigned(96));
    EXPECT_EQ(line.y2, DisplayNumber::from_unsigned(960));
    EXPECT_EQ(line.strokeWidth, DisplayNumber::from_double(0.5));
    EXPECT_EQ(line.color, "#000000");
    EXPECT_FALSE(line.opacity || line.role || line.borderStyle);
    EXPECT_FALSE(p.metadata);
    xs.push_back(line.x1.to_double());
  }
  return xs;
}

TEST(PageBounds, ColumnSeparators) {
  struct Row {
    const char* name;
    std::optional<ColumnLayoutIn> layout;
    std::vector<double> expected;
  };
  const Row rows[] = {
      {"two equal columns", columns(2, 48, std::nullopt, {}, true), {408}},
      {"not asked for", columns(2, 48), {}},
      {"one column", columns(1, 48, std::nullopt, {}, true), {}},
      {"no column layout", std::nullopt, {}},
      {"three equal", columns(3, 12, true, {}, true), {302, 514}},
      // The raw widths and spaces: no filling or scaling, a missing space is the gap.
      {"specified", columns(3, 10, false, {{200, 24}, {std::nullopt, std::nullopt}}, true), {308, 325}},
  };
  for (const Row& row : rows) EXPECT_EQ(separators(letter_page(row.layout)), row.expected) << row.name;
  // A count from outside buys at most one line per gap of the columns that are drawn.
  const std::vector<double> many = separators(letter_page(columns(1'000'000'000'000, 0, std::nullopt, {}, true)));
  EXPECT_EQ(many.size(), kMaxColumns - 1);
}

}  // namespace
}  // namespace qmd::display_builder::page_bounds_test
