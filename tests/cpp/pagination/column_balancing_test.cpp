// Balancing the columns of a short section: the column height it picks, shown as the region's
// bottom less its y (864 on an untouched default page means nothing changed).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "pagination/column_balancing.hpp"
#include "pagination/measured_fixtures.hpp"

namespace qmd::pagination::column_balancing_test {
namespace {

using namespace fixtures;

// The page height of 1056 less the two margins of 96.
constexpr double kUnchanged = 864;

// The region's bottom less its y after balancing on a default page in `count` columns, below
// content of `above` px in the first column.
double column_height(const std::vector<std::string>& entries, double count, double above = 0) {
  // One string may hold several entries joined by commas, as repeat makes them, so the number of
  // blocks comes from the measured input and not from the size of the vector.
  const layout::Input input = read_input(entries);
  auto created = Paginator::create(
      {PageMargins{96, 96, 96, 96}, std::make_shared<const ColumnLayout>(ColumnLayout{count, 0}), Size{816, 1056}},
      std::nullopt);
  EXPECT_TRUE(created.ok());
  Paginator p = std::move(created).value();
  p.new_page();
  // Without content above, the page stays free of fragments and the region starts at the top
  // margin.
  if (above > 0) p.place_fragment(layout::ImageFragment{}, above, 0, 0);
  balance_columns(input.measured, 0, input.measured.size(), p);
  // Balancing may lower the region's bottom but must not open another page.
  EXPECT_EQ(p.pages.size(), 1u);
  return p.regions.back().bottom - p.regions.back().y;
}

TEST(ColumnBalancing, ColumnHeights) {
  // Fixture paragraphs are given by line count and line height, so ten of these and one paragraph
  // of ten lines both add up to 200 px. They differ only in where a column may end.
  const std::string line = paragraph(1, 20);
  const std::string ten_lines = paragraph(10, 20);
  const std::string spaced = paragraph(1, 20, R"({"spacing":{"before":10,"after":10}})");
  struct Case {
    const char* name;
    std::vector<std::string> entries;
    double count;
    double expected;
    // Height already used in the first column. With 764 above, 864 - 764 = 100 px are left for the
    // blocks.
    double above = 0;
  };
  const Case cases[] = {
      {"ten one-line paragraphs in two columns", {repeat(line, 10)}, 2, 100},
      {"in three: target 67, first candidate 80", {repeat(line, 10)}, 3, 80},
      {"ten lines of one paragraph: candidates after lines 1 to 7", {ten_lines}, 2, 100},
      {"the same in three: 80 is after line 3", {ten_lines}, 3, 80},
      {"no column ends after a paragraph's last but one line", {paragraph(5, 20), image(40)}, 2, 100},
      {"nor after its first line", {paragraph(5, 20)}, 10, 40},
      {"keepLines: only the paragraph's end", {paragraph(10, 20, R"({"keepLines":true})")}, 2, 200},
      {"keepNext: none after the first of two kept-whole paragraphs",
       {paragraph(3, 20, R"({"keepLines":true,"keepNext":true})"), paragraph(3, 20, R"({"keepLines":true})")}, 2,
       120},
      {"without keepNext the first paragraph's end is a candidate",
       {paragraph(3, 20, R"({"keepLines":true})"), paragraph(3, 20, R"({"keepLines":true})")}, 2, 60},
      {"spacing added in full, not collapsed: 10+20+10 twice", {spaced, spaced}, 2, 40},
      {"a total height beyond the lines counts",
       {entry(R"({"kind":"paragraph","id":1,"runs":[{"kind":"text","text":"a"}]})",
              R"({"kind":"paragraph","lines":[{"headRun":0,"headChar":0,"tailRun":0,"tailChar":1,"width":1,)"
              R"("ascent":1,"descent":1,"lineHeight":20}],"totalHeight":50})"),
        line},
       2, 50},
      {"an image, then five lines", {image(50), repeat(line, 5)}, 2, 90},
      {"table rows are candidates",
       {entry(R"({"kind":"table","id":1,"rows":[]})",
              R"({"kind":"table","rows":[{"cells":[],"height":30},{"cells":[],"height":30},)"
              R"({"cells":[],"height":40}],"columnWidths":[],"totalWidth":0,"totalHeight":100})")},
       2, 60},
      {"a section break inside is skipped, whatever its measure",
       {repeat(line, 5), entry(R"({"kind":"sectionBreak","id":1})", R"({"kind":"shape","width":1,"height":900})"),
        repeat(line, 5)},
       2, 100},
      {"an empty paragraph's space before counts only when explicit",
       {paragraph(1, 20, R"({"spacing":{"before":12}})", "[]")}, 2, 20},
      {"an empty text run is an empty paragraph",
       {paragraph(1, 20, R"({"spacing":{"before":12}})", R"([{"kind":"text","text":""}])")}, 2, 20},
      {"explicit space before of an empty paragraph",
       {paragraph(1, 20, R"({"spacing":{"before":12},"spacingExplicit":{"before":true}})", "[]")}, 2, 32},
      {"a count of 1.5 is more than one column", {repeat(line, 10)}, 1.5, 140},
      // Left as they were.
      {"a shape measure",
       {repeat(line, 4), entry(R"({"kind":"pageBreak","id":1})", R"({"kind":"shape","width":1,"height":1})")}, 2,
       kUnchanged},
      {"a chart measure",
       {repeat(line, 4), entry(R"({"kind":"pageBreak","id":1})", R"({"kind":"chart","width":1,"height":1})")}, 2,
       kUnchanged},
      {"a page break measure", {line, page_break(), line}, 2, kUnchanged},
      {"a column break measure", {line, column_break(), line}, 2, kUnchanged},
      {"a paragraph measure under another block",
       {line, entry(R"({"kind":"pageBreak","id":1})", R"({"kind":"paragraph","lines":[],"totalHeight":1})")}, 2,
       kUnchanged},
      {"larger than the room in all columns: 1800 against 2 x 864", {repeat(line, 90)}, 2, kUnchanged},
      {"one column", {repeat(line, 10)}, 1, kUnchanged},
      {"a count of zero is one column", {repeat(line, 10)}, 0, kUnchanged},
      {"a negative count is one column", {repeat(line, 10)}, -2, kUnchanged},
      {"no lines: no content", {paragraph(0, 20), section_break()}, 2, kUnchanged},
      {"a column as high as the room left", {paragraph(5, 20, R"({"keepLines":true})")}, 2, 100, 764},
      {"no room left", {line}, 2, 0, 864},
  };
  for (const Case& c : cases) EXPECT_EQ(column_height(c.entries, c.count, c.above), c.expected) << c.name;
}

// Only the blocks of the range count, and the first page is opened when there is none.
TEST(ColumnBalancing, RangeAndFirstPage) {
  // The large images stand on both sides of the range, so a range off by one block at either end
  // would change the picked height.
  const layout::Input input = read_input({image(500), paragraph(1, 20), paragraph(1, 20), image(500)});
  auto p = Paginator::create(
      {PageMargins{96, 96, 96, 96}, std::make_shared<const ColumnLayout>(ColumnLayout{2, 0}), Size{816, 1056}},
      std::nullopt);
  ASSERT_TRUE(p.ok());
  // The end is exclusive: blocks 1 and 2 make 40 px, which is 20 for each of two columns. No page
  // exists yet, so the single region seen afterwards was opened by this call.
  balance_columns(input.measured, 1, 3, *p);
  ASSERT_EQ(p->regions.size(), 1u);
  EXPECT_EQ(p->regions[0].bottom, 96 + 20);
  // The region keeps the bottom set by the call before, so just 20 px per column are left. The
  // image of 500 exceeds 2 x 20, and the region stays as it is.
  balance_columns(input.measured, 3, 100, *p);  // an end past the blocks
  EXPECT_EQ(p->regions[0].bottom, 96 + 20);     // 500 does not fit under 20
  // An empty range that starts at the end of the blocks changes nothing.
  balance_columns(input.measured, 4, 4, *p);
  EXPECT_EQ(p->regions[0].bottom, 96 + 20);
}

}  // namespace
}  // namespace qmd::pagination::column_balancing_test
