// Tables in the page flow: fragments per region, header rows, rows kept whole or together, cuts,
// the table's x, and floating tables, over envelopes read from layout input text; every result is
// compared as the layout result's text of its fragments.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "layout_input/layout_envelope_io.hpp"
#include "layout_input/layout_result_io.hpp"
#include "pagination/table_hooks.hpp"

namespace qmd::pagination::table_hooks_test {
namespace {

// One line of a paragraph's measure. The height is what the tests vary, and the other members are
// there to make the line readable as input.
std::string line(double height) {
  return R"({"headRun":0,"headChar":0,"tailRun":0,"tailChar":0,"width":1,"ascent":1,"descent":0,"lineHeight":)" +
         std::to_string(height) + "}";
}

// One cell per row, holding one paragraph of lines of the given height that fill the row.
struct RowSpec {
  // The height and the line height together set how many lines the row gets: 400 with lines of 20
  // gives 20 lines, while 100 with lines of 100 gives a single line that offers no place to cut.
  double height;
  double line_height;
  std::string row_members = "";        // e.g. ,"cantSplit":true
  std::string paragraph_members = "";  // e.g. ,"attrs":{"keepNext":true}
};

// Owns the input that block() and measure() refer into, so it must outlive the references handed
// to the hooks. Both accessors expect the table as the first and only measured block that
// read_table() writes.
struct Table {
  layout::Input input;
  const TableBlock& block() const { return *std::get<json::Boxed<TableBlock>>(input.measured[0].block); }
  const TableExtent& measure() const { return std::get<TableExtent>(input.measured[0].measure); }
};

// Builds the block's rows and the measured rows in one loop, so that row i of one always belongs
// to row i of the other. The width is the measured total width, which places the table across its
// column.
Table read_table(const std::vector<RowSpec>& specs, const std::string& table_members = "", double width = 400) {
  std::string rows, extents;
  double total = 0;
  for (const RowSpec& r : specs) {
    std::string lines;
    // Adds lines while a whole one still fits, so a remainder smaller than a line is left as empty
    // space in the row.
    for (double y = 0; y + r.line_height <= r.height; y += r.line_height) {
      lines += (lines.empty() ? "" : ",") + line(r.line_height);
    }
    const std::string h = std::to_string(r.height);
    rows += (rows.empty() ? "" : ",") + std::string(R"({"id":1,"cells":[{"id":1,"blocks":[{"kind":"paragraph","id":1,)") +
            R"("runs":[])" + r.paragraph_members + "}]}]" + r.row_members + "}";
    extents += (extents.empty() ? "" : ",") + std::string(R"({"cells":[{"blocks":[{"kind":"paragraph","lines":[)") +
               lines + R"(],"totalHeight":)" + h + R"(}],"width":1,"height":)" + h + R"(}],"height":)" + h + "}";
    total += r.height;
  }
  const std::string text = R"({"measured":[{"block":{"kind":"table","id":7,"rows":[)" + rows + "]" + table_members +
                           R"(},"measure":{"kind":"table","rows":[)" + extents + R"(],"columnWidths":[],"totalWidth":)" +
                           std::to_string(width) + R"(,"totalHeight":)" + std::to_string(total) + "}}]}";
  auto input = layout::read_layout_input(text);
  EXPECT_TRUE(input.ok()) << (input.ok() ? "" : input.error().to_string()) << "\n" << text;
  // If the text was not read, an empty input is returned after the failure is recorded, and a
  // later block() or measure() call would then have no element 0 to refer to.
  return {input.ok() ? std::move(input).value() : layout::Input{}};
}

// A page whose regions hold `full` px: margins of 50 above and below, 96 at the sides.
Paginator paginator(double full, double width = 816, SharedColumnLayout columns = nullptr) {
  // The 100 added to the height makes up for the two margins of 50: paginator(250) gives a page
  // 350 high with its region from y 50 to 300.
  auto p = Paginator::create({PageMargins{50, 96, 50, 96}, std::move(columns), Size{width, full + 100}}, std::nullopt);
  EXPECT_TRUE(p.ok());
  return std::move(p).value();
}

void place(Paginator& p, LayoutFragment fragment, double height) {
  // The fragment's own height is set too because these tests compare the written text, where it
  // appears. The height passed to the paginator moves the region down.
  fragment.place().height = height;
  p.place_fragment(std::move(fragment), height, 0, 0);
}
void filler(Paginator& p, double height) { place(p, layout::ImageFragment{}, height); }

// Each page's fragments as the layout result writes them.
std::string pages(const Paginator& p) {
  // Empty pages keep their line with an empty fragment list, so an expected text also fixes how
  // many pages were opened.
  std::string out;
  for (const auto& page : p.pages) {
    out += "p" + std::to_string(page.number) + ":";
    layout::write_layout_fragments(out, page.fragments);
    out += "\n";
  }
  return out;
}

// Writes a number the way the layout result does, so expected texts can be built from doubles: 240
// becomes "240.000000", then "240." and at last "240.0", while 96.5 loses just its trailing zeros.
std::string json_number(double v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s += '0';
  return s;
}

// A table fragment's text: "blockId" 7 and width 400 of the tables above.
std::string frag(double x, double y, const std::string& rest, double width = 400) {
  // The rest holds the members after the width, in the order they are written. The comparison is
  // by text, so a different order would fail.
  return R"({"kind":"table","blockId":7.0,"x":)" + json_number(x) + R"(,"y":)" + json_number(y) + R"(,"width":)" +
         json_number(width) + "," + rest + "}";
}
// The text of a filler of 100 px placed first on a page: at the left margin of 96 and the top
// margin of 50.
constexpr const char* kFiller = R"({"kind":"image","blockId":0.0,"x":96.0,"y":50.0,"width":0.0,"height":100.0})";

// The region holds 250 px throughout, so the expected row ranges follow from what is left of it
// after the content already placed.
TEST(TableHook, FragmentsPerRegion) {
  struct Case {
    const char* name;
    std::vector<RowSpec> rows;
    double filled;  // placed before the table
    std::string expected;
  };
  // One line of 100 per row: two fit in 250, and the 50 left over is less than a line, so the
  // third moves on whole. With the header, 30 + 100 + 100 = 230 fills page 1. Page 2 repeats the
  // 30 above the last two rows, and its height of 230 counts the repeated header although the row
  // range starts at 3.
  const RowSpec plain{100, 100};
  // The tall row has 20 lines of 20. Twelve of them, 240 px, fit into 250, so the cut falls at
  // 240, and the other 160 continue on page 2 with the same row range. In the keep case 150 px are
  // left below the filler: row 0 would fit, but with row 1 it needs 200, so both start on page 2.
  // The same table without the keep leaves row 0 behind.
  const Case cases[] = {
      {"rows that fit, then the rest in the next region",
       {plain, plain, plain},
       0,
       "p1:\"fragments\":[" + frag(96, 50, R"("rowStart":0,"rowEnd":2,"height":200.0,"carriedFromPrev":false,)"
                                           R"("carriedToNext":true)") +
           "]\np2:\"fragments\":[" +
           frag(96, 50, R"("rowStart":2,"rowEnd":3,"height":100.0,"carriedFromPrev":true,"carriedToNext":false)") +
           "]\n"},
      {"a row that cannot be split starts the next region",
       {plain, {100, 100, R"(,"cantSplit":true)"}, plain},
       100,
       "p1:\"fragments\":[" + std::string(kFiller) + "," +
           frag(96, 150, R"("rowStart":0,"rowEnd":1,"height":100.0,"carriedFromPrev":false,"carriedToNext":true)") +
           "]\np2:\"fragments\":[" +
           frag(96, 50, R"("rowStart":1,"rowEnd":3,"height":200.0,"carriedFromPrev":true,"carriedToNext":false)") +
           "]\n"},
      {"a header row repeats",
       {{30, 30, R"(,"isHeader":true)"}, plain, plain, plain, plain},
       0,
       "p1:\"fragments\":[" +
           frag(96, 50, R"("rowStart":0,"rowEnd":3,"height":230.0,"carriedFromPrev":false,"carriedToNext":true)") +
           "]\np2:\"fragments\":[" +
           frag(96, 50, R"("rowStart":3,"rowEnd":5,"height":230.0,"carriedFromPrev":true,"carriedToNext":false,)"
                        R"("headerRowCount":1.0)") +
           "]\n"},
      {"a tall row is cut between its lines",
       {{400, 20}},
       0,
       "p1:\"fragments\":[" +
           frag(96, 50, R"("rowStart":0,"rowEnd":1,"height":240.0,"carriedFromPrev":false,"carriedToNext":true,)"
                        R"("clipBottom":240.0)") +
           "]\np2:\"fragments\":[" +
           frag(96, 50, R"("rowStart":0,"rowEnd":1,"height":160.0,"carriedFromPrev":true,"carriedToNext":false,)"
                        R"("clipTop":240.0)") +
           "]\n"},
      {"a row ending with a paragraph kept with the next stays with it",
       {{100, 100, "", R"(,"attrs":{"keepNext":true})"}, plain, plain},
       100,
       "p1:\"fragments\":[" + std::string(kFiller) + "]\np2:\"fragments\":[" +
           frag(96, 50, R"("rowStart":0,"rowEnd":2,"height":200.0,"carriedFromPrev":false,"carriedToNext":true)") +
           "]\np3:\"fragments\":[" +
           frag(96, 50, R"("rowStart":2,"rowEnd":3,"height":100.0,"carriedFromPrev":true,"carriedToNext":false)") +
           "]\n"},
      {"without the keep, the first row stays behind",
       {plain, plain, plain},
       100,
       "p1:\"fragments\":[" + std::string(kFiller) + "," +
           frag(96, 150, R"("rowStart":0,"rowEnd":1,"height":100.0,"carriedFromPrev":false,"carriedToNext":true)") +
           "]\np2:\"fragments\":[" +
           frag(96, 50, R"("rowStart":1,"rowEnd":3,"height":200.0,"carriedFromPrev":true,"carriedToNext":false)") +
           "]\n"},
  };
  for (const Case& c : cases) {
    const Table t = read_table(c.rows);
    Paginator p = paginator(250);
    // Skipped for 0 so that no fragment without height appears in front of the table in the
    // expected text.
    if (c.filled > 0) filler(p, c.filled);
    table_hook(t.block(), t.measure(), p);
    EXPECT_EQ(pages(p), c.expected) << c.name;
  }
}

TEST(TableHook, HorizontalPlace) {
  struct Case {
    const char* name;
    std::string members;
    double x;
  };
  // The column is 600 wide and the table 400, which leaves 200: half of it goes before a centred
  // table and the whole of it before a right-aligned one. The indent of 20 less the left cell
  // margin of 7 gives 13.
  const Case cases[] = {
      {"centred", R"(,"justification":"center")", 96 + 100},
      {"indent less the cell margin", R"(,"indent":20,"cellMarginLeft":7)", 96 + 13},
      {"from compatibility mode 15 the margin stays", R"(,"indent":20,"cellMarginLeft":7,"compatibilityMode":15)",
       96 + 20},
      {"right", R"(,"justification":"right")", 96 + 200},
  };
  for (const Case& c : cases) {
    const Table t = read_table({{100, 100}}, c.members);
    // The two side margins are added back to the page width so that the column itself is 600 px
    // wide.
    Paginator p = paginator(250, 600 + 2 * 96);
    table_hook(t.block(), t.measure(), p);
    ASSERT_EQ(p.pages.size(), 1u) << c.name;
    EXPECT_EQ(p.pages[0].fragments[0].place().x, c.x) << c.name;
  }
}

// An unsplittable row taller than a column, met below a column top that is lower than the page's:
// every column is as short, so the row goes to the next page whatever the number of columns.
TEST(TableHook, UnsplittableRowReachesTheNextPageAtOnce) {
  // Runs the same row under a given column count and returns the fragments without their x,
  // followed by the number of pages, which must also agree.
  auto run = [](double column_count) {
    // At 900 the row is taller than even a whole region of 864, so no page can hold it in one
    // piece and it is cut in spite of cantSplit.
    const Table t = read_table({{900, 20, R"(,"cantSplit":true)"}});
    Paginator p = paginator(864, 816, std::make_shared<const ColumnLayout>(ColumnLayout{column_count, 0}));
    filler(p, 604);
    // Sets the column top by hand to the end of the filler, at 654, as a continuous section break
    // above would. Each column of this page then has 260 px, from 654 to 914.
    p.column_top = p.current_region().y;
    table_hook(t.block(), t.measure(), p);
    std::string out;
    for (const auto& page : p.pages) layout::write_layout_fragments(out, page.fragments);
    // The columns' widths differ, and with them the x of any later column.
    return std::regex_replace(out, std::regex(R"("x":[^,]*,)"), "") + " pages " + std::to_string(p.pages.size());
  };
  const std::string three = run(3);
  // The cut at 860 is 43 lines of 20, the most that fit into 864. It shows that the row started in
  // a column of full height and not in one of the short ones.
  EXPECT_NE(three.find(R"("clipBottom":860.0)"), std::string::npos) << three;
  // With 10^12 columns, a search that went through the short ones in turn would not end in
  // reasonable time.
  EXPECT_EQ(run(1e12), three);
}

TEST(FloatingTableHook, MirroredOnOddAndEvenPages) {
  const Table t = read_table(
      {{50, 50}}, R"(,"floating":{"horzAnchor":"page","tblpXSpec":"outside","vertAnchor":"page","tblpY":200})", 200);
  // The first of the three calls below opens page 1, so the table is placed on page 3 and, after
  // one more, on page 4.
  Paginator p = paginator(864);
  p.new_page();
  p.new_page();
  p.new_page();
  ASSERT_TRUE(floating_table_hook(t.block(), t.measure(), p, 624).ok());
  p.new_page();
  ASSERT_TRUE(floating_table_hook(t.block(), t.measure(), p, 624).ok());
  // The text of one page's floating fragment. It is written whole on its page, so it has no
  // members for carrying rows over.
  auto floating = [](double x) {
    return "[" + std::string(R"({"kind":"table","blockId":7.0,"x":)") + json_number(x) +
           R"(,"y":200.0,"width":200.0,"rowStart":0,"rowEnd":1,"height":50.0,"isFloating":true}])";
  };
  // The outside edge is the right one on odd pages and the left one on even pages. The table is
  // 200 wide on a page of 816, so x is 816 - 200 = 616 on page 3 and 0 on page 4. The y of 200 is
  // measured from the page's top edge, not from the margin of 50.
  EXPECT_EQ(pages(p), "p1:\"fragments\":[]\np2:\"fragments\":[]\np3:\"fragments\":" + floating(616) +
                          "\np4:\"fragments\":" + floating(0) + "\n");
}

TEST(FloatingTableHook, PushesContentBelowIt) {
  // As wide as its column: no text runs beside it.
  const Table t = read_table({{50, 50}}, R"(,"floating":{"vertAnchor":"page","tblpY":100,"bottomFromText":10})", 624);
  auto created = Paginator::create({PageMargins{96, 96, 96, 96}, nullptr, Size{816, 1056}}, std::nullopt);
  ASSERT_TRUE(created.ok());
  Paginator& p = *created;
  layout::ParagraphFragment first, second;
  // The line count with the placed height gives the height of a line, 60 / 3 = 20. An overlap with
  // the table is judged against these lines.
  first.to_line = 3;
  second.to_line = 1;
  place(p, first, 60);   // 96 to 156, lines of 20: the table from 100 covers its first line
  place(p, second, 20);  // 156 to 176
  ASSERT_TRUE(floating_table_hook(t.block(), t.measure(), p, 624).ok());
  const std::string paragraph = R"({"kind":"paragraph","blockId":0.0,"x":96.0,"y":)";
  // The table spans 100 to 150 and keeps 10 below it, so text may go on at 160. The first
  // paragraph moves from 96 to 160, and the second moves by the same 64, from 156 to 220, so the
  // two stay in order without a gap.
  EXPECT_EQ(pages(p), "p1:\"fragments\":[" + paragraph +
                          R"(160.0,"width":0.0,"fromLine":0,"toLine":3,"height":60.0,"resolvedLines":[]},)" + paragraph +
                          R"(220.0,"width":0.0,"fromLine":0,"toLine":1,"height":20.0,"resolvedLines":[]},)"
                          R"({"kind":"table","blockId":7.0,"x":96.0,"y":100.0,"width":624.0,"rowStart":0,"rowEnd":1,)"
                          R"("height":50.0,"isFloating":true}])"
                          "\n");
  // The region's y moves along with the content: 176 + 64 = 240. Otherwise the next block would
  // land on the shifted paragraphs.
  EXPECT_EQ(p.current_region().y, 240);
}

TEST(FloatingTableHook, OverAWholeTableItMovesToTheNextPage) {
  // A whole in-flow table of 700 px cannot fit below a page-anchored one at 300 on this page.
  const Table whole = read_table({{700, 100}});
  // No space below is stated, so the region on page 2 goes on right at the table's end, 300 + 100
  // = 400.
  const Table floating = read_table({{100, 100}}, R"(,"floating":{"vertAnchor":"page","tblpY":300})", 624);
  Paginator p = paginator(864);
  table_hook(whole.block(), whole.measure(), p);
  ASSERT_TRUE(floating_table_hook(floating.block(), floating.measure(), p, 624).ok());
  // The whole table fills 50 to 750 on page 1, whose region ends at 914. Pushed below the floating
  // table it would run from 400 to 1100, so it keeps its place and the floating table goes to page
  // 2, at the same 300 from the page's top.
  EXPECT_EQ(pages(p), "p1:\"fragments\":[" +
                          frag(96, 50, R"("rowStart":0,"rowEnd":1,"height":700.0,"carriedFromPrev":false,)"
                                       R"("carriedToNext":false)") +
                          "]\np2:\"fragments\":[" +
                          R"({"kind":"table","blockId":7.0,"x":96.0,"y":300.0,"width":624.0,"rowStart":0,"rowEnd":1,)"
                          R"("height":100.0,"isFloating":true}])"
                          "\n");
  EXPECT_EQ(p.current_region().y, 400);
}

TEST(FloatingTableHook, BelowTheTextItRunsOnAsATable) {
  // Anchored 50 below the text, it reaches past the region: it is cut as a table from there.
  const Table t = read_table({{100, 100}, {100, 100}},
                             R"(,"floating":{"vertAnchor":"text","tblpY":50,"bottomFromText":10})", 624);
  // The region runs from 50 to 300 and the filler ends at 150, so the table starts at 200. The
  // first row fits exactly up to 300, and the second continues at the top of page 2. Both pieces
  // are still marked as floating.
  Paginator p = paginator(250);
  filler(p, 100);
  ASSERT_TRUE(floating_table_hook(t.block(), t.measure(), p, 624).ok());
  EXPECT_EQ(pages(p), "p1:\"fragments\":[" + std::string(kFiller) + "," +
                          frag(96, 200, R"("rowStart":0,"rowEnd":1,"height":100.0,"isFloating":true,)"
                                        R"("carriedFromPrev":false,"carriedToNext":true)", 624) +
                          "]\np2:\"fragments\":[" +
                          frag(96, 50, R"("rowStart":1,"rowEnd":2,"height":100.0,"isFloating":true,)"
                                       R"("carriedFromPrev":true,"carriedToNext":false)", 624) +
                          "]\n");
  // The last piece ends at 150, and the 10 px asked for below the table are added after it, not
  // after the piece on page 1.
  EXPECT_EQ(p.current_region().y, 160);
}

TEST(FloatingTableHook, TallerThanARegionIsAnOrdinaryTable) {
  // The two rows make 400 px, more than the 250 a region holds. The table then flows from the text
  // position like any other, its anchor is not used, and its rows are divided over two pages.
  const Table t = read_table({{200, 100}, {200, 100}}, R"(,"floating":{"vertAnchor":"page","tblpY":100})");
  Paginator p = paginator(250);
  ASSERT_TRUE(floating_table_hook(t.block(), t.measure(), p, 624).ok());
  const std::string text = pages(p);
  EXPECT_EQ(text.find("isFloating"), std::string::npos) << text;
  EXPECT_EQ(p.pages.size(), 2u) << text;
}

// The failure must leave the paginator as it was, so the pages and the region's y are compared
// with their values from before the call.
TEST(FloatingTableHook, WithoutRowsFails) {
  const Table no_rows = read_table({}, R"(,"floating":{"vertAnchor":"page","tblpY":100})");
  Paginator p = paginator(250);
  filler(p, 10);
  const std::string before = pages(p);
  const auto failed = floating_table_hook(no_rows.block(), no_rows.measure(), p, 624);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), (LayoutFailure{LayoutFailureKind::invalid, "floating table without measurable rows"}));
  EXPECT_EQ(pages(p), before);
  // 50 for the margin and 10 for the filler: the failed call has not moved the region.
  EXPECT_EQ(p.current_region().y, 60);

  // Rows without measured rows fail alike.
  Table unmeasured = read_table({{50, 50}}, R"(,"floating":{"vertAnchor":"page","tblpY":100})");
  // Clears the measured rows alone and leaves the block's row in place, so the two lists differ in
  // length and the block's row has no height to read.
  std::get<TableExtent>(unmeasured.input.measured[0].measure).rows.clear();
  EXPECT_EQ(floating_table_hook(unmeasured.block(), unmeasured.measure(), p, 624).error().message,
            "floating table without measurable rows");
}

// Heights no envelope text can give (not numbers, infinite, negative) end the table without
// looping and without touching memory they do not own.
TEST(TableHook, HeightsOfAnyValue) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Each value defeats a different comparison or sum: NaN compares false with everything, the
  // negative ones would move the position upwards, and 1e308 is finite but adds up to infinity
  // from the second row on.
  for (const double bad : {kNaN, kInf, -kInf, -5.0, 1e308}) {
    // The three rows take different paths: a repeated header that may not be split and is kept
    // with the next row, a row of exact height, and an ordinary row with two lines of 50.
    Table t = read_table({{100, 20, R"(,"cantSplit":true,"isHeader":true)", R"(,"attrs":{"keepNext":true})"},
                          {100, 20, R"(,"heightRule":"exact","height":100)"},
                          {100, 50}});
    auto& measure = std::get<TableExtent>(t.input.measured[0].measure);
    for (auto& row : measure.rows) {
      row.height = bad;
      // Changes the first line and leaves the others as they are, so in the rows with several
      // lines a bad height stands beside usable ones.
      std::get<layout::ParagraphExtent>(row.cells[0].blocks[0]).lines[0].line_height = bad;
    }
    measure.total_height = bad;
    Paginator p = paginator(250);
    filler(p, 100);
    table_hook(t.block(), t.measure(), p);
    size_t fragments = 0;
    for (const auto& page : p.pages) fragments += page.fragments.size();
    // Reaching this line at all shows that the hook returned. The bound then catches a table that
    // was cut into piece after piece before it ended.
    EXPECT_LE(fragments, 8u) << bad;
    // Turns the same table into a floating one and runs it through the same paginator, on top of
    // whatever the first call left. Its position gets the bad value too, so the heights and the
    // anchor are tried together.
    auto& floating = std::get<json::Boxed<TableBlock>>(t.input.measured[0].block)->floating.emplace();
    floating.vert_anchor = "page";
    floating.tblp_y = bad;
    EXPECT_TRUE(floating_table_hook(t.block(), t.measure(), p, 624).ok()) << bad;
  }
}

}  // namespace
}  // namespace qmd::pagination::table_hooks_test
