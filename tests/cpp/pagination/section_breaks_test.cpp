// Section breaks in the flow: how each kind starts the next section, parity alignment of page
// restarts, the new columns below the finished ones, and the balancing of the new section. The
// blocks run through a small flow: section breaks through the step, page and column breaks
// through the Paginator, every line of a paragraph and every image as one fragment.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "layout_input/layout_result_io.hpp"
#include "pagination/measured_fixtures.hpp"
#include "pagination/section_breaks.hpp"

namespace qmd::pagination::section_breaks_test {
namespace {

using namespace fixtures;
using layout::write_layout_result;

// The state of one finished run. The input stays here beside the pages because run() lays out from
// references into it, and failure stays empty unless a section break could not start its section,
// in which case the pages are those laid out up to that break.
struct Flow {
  layout::Input input;
  FlowPlan plan;
  Paginator paginator;
  uint64_t section = 0;
  std::optional<LayoutFailure> failure;
};

// A default image fragment is enough, since state() prints just the x and y that the paginator
// gives it. The height argument is what moves the region's y down.
void place(Paginator& p, double height) { p.place_fragment(layout::ImageFragment{}, height, 0, 0); }

// Plays the caller's part around the functions under test: scan the sections, build the plan,
// create the paginator from the first setup, balance the first section, then walk the blocks in
// order. The options text is a JSON object, or empty for none.
Flow run(const std::vector<std::string>& entries, const std::string& options = "") {
  Flow f;
  f.input = read_input(entries, options);
  const layout::LayoutOptions& o = f.input.options;
  const std::vector<layout::MeasuredBlock>& blocks = f.input.measured;
  // The document page that the expected texts build on: 816 x 1056 with margins of 96 leaves a
  // content area 624 wide and 864 high, from y 96 to 960.
  SectionScan scan = prescan_sections(blocks, Size{816, 1056}, PageMargins{96, 96, 96, 96, 96, 96}, o.final_page_size,
                                      o.final_margins, o.columns, o.body_break_type);
  // The scan's vectors are moved into the plan, so from here on the setups, break indices and
  // kinds are read from f.plan.
  f.plan = {std::move(scan.setups), std::move(scan.section_breaks), std::move(scan.break_kinds),
            o.section_page_restarts.value_or(std::vector<std::optional<SectionPageRestart>>{}), {}, {}};
  // A copy of section 0's setup, kept for the whole walk: the paginator is created from it, and
  // each section break gets it beside the plan.
  const SectionSetup first = f.plan.section_setups[0];
  auto created = Paginator::create(first, o.footnote_reserved_heights);
  EXPECT_TRUE(created.ok());
  f.paginator = std::move(created).value();
  Paginator& p = f.paginator;
  // Section 0 has no break in front of it, so its balancing is asked for here, before any of its
  // content is placed. Later sections get theirs inside flow_section_break.
  balance_section_columns(blocks, f.plan, first, 0, 0, p);
  for (size_t i = 0; i < blocks.size(); ++i) {
    const layout::LayoutBlock& block = blocks[i].block;
    if (std::holds_alternative<layout::SectionBreakBlock>(block)) {
      // The call takes the index of the break block itself and the section now ending, and gives
      // back the index of the section it started. That index must be carried to the next break,
      // hence the assignment to f.section below.
      auto next = flow_section_break(i, f.plan, p, blocks, first, f.section);
      if (!next.ok()) {
        // The walk ends at the first failure, because the blocks after it would otherwise flow
        // into a section that never started.
        f.failure = next.error();
        break;
      }
      f.section = *next;
    } else if (std::holds_alternative<layout::PageBreakBlock>(block)) {
      p.page_break();
    } else if (std::holds_alternative<layout::ColumnBreakBlock>(block)) {
      p.column_break();
    } else if (const auto* lines = std::get_if<layout::ParagraphExtent>(&blocks[i].measure)) {
      // Placing line by line lets a paragraph run over a column or page end, which the balancing
      // cases need. A block with a measure other than a paragraph or an image places nothing.
      for (const layout::TypesetRow& line : lines->lines) place(p, line.line_height);
    } else if (const auto* image = std::get_if<layout::ImageExtent>(&blocks[i].measure)) {
      place(p, image->height);
    }
  }
  return f;
}

// Each page: number, size, top and left margins, written column count and gap, filler mark,
// section, fragments; then the current region, the column top and width, the section index,
// the parity flag and the pending columns.
std::string state(const Flow& f) {
  const Paginator& p = f.paginator;
  // The stream's default of six significant digits shapes the expected texts: a column width of
  // 692 / 3 prints as 230.667 and a count of 1e12 as 1e+12.
  std::ostringstream out;
  for (const LayoutPage& page : p.pages) {
    out << "p" << page.number << "[" << page.size.w << "x" << page.size.h << " m" << page.margins.top << "/"
        << page.margins.left;
    if (page.columns) out << " c" << page.columns->count << "/" << page.columns->gap;
    if (page.parity_filler) out << " filler";
    out << " s" << page.section << ":";
    for (const auto& fragment : page.fragments) out << " (" << fragment.place().x << "," << fragment.place().y << ")";
    out << "] ";
  }
  // Taking back() of an empty region list would be undefined, so a flow that opened no page ends
  // its text here.
  if (p.regions.empty()) return out.str() + "no region";
  const Region& r = p.regions.back();
  out << "| y=" << r.y << " top=" << r.top << " bottom=" << r.bottom << " col=" << r.column
      << " column_top=" << p.column_top << " width=" << p.column_width << " section=" << p.section_index
      << (p.parity_mismatch ? " mismatch" : "");
  // Three states are told apart: no text when no change waits, "none" when the waiting change is
  // to no column set, and otherwise the waiting set's gap. A gap of 0 therefore prints as
  // "pending=0", which is not the same as "none".
  if (p.pending_columns) {
    out << " pending=" << (*p.pending_columns ? std::to_string(int((*p.pending_columns)->gap)) : "none");
  }
  return out.str();
}

// Starts with a comma because it is appended to the members of a section break. With a gap of 48
// each column is (624 - 48) / 2 = 288 wide, so the second one starts at x 96 + 288 + 48 = 432.
const std::string kTwoColumns = R"(,"columns":{"count":2,"gap":48})";

// With a single break, bodyBreakType decides how the section after it starts. In the three-column
// case the continuous type stands on the break that ends that section, yet its lines start at y
// 196 on page 1: a section's kind is stated where the section ends, not where it begins.
TEST(SectionBreaks, StartingTheNextSection) {
  const std::string i100 = image(100);
  struct Case {
    const char* name;
    // In the first case the columns of section 0 end at 396 and 196, so the new ones start at 396,
    // each (624 - 24) / 3 = 200 wide. An image of 500 ends at 896, the next 500 takes the second
    // column, and the 100 px image would reach 996, past 960, so it takes the third. The last 500
    // finds no room below it and opens page 2, where the margins of 50 take hold and the region
    // ends at 1006.
    std::vector<std::string> entries;
    // Page restarts are listed by section, so the null stands for section 0 and the second entry
    // for the section after the break. A start of 2^64 - 1 would round to the even number 2^64 in
    // a double, so that case needs the start kept as an exact integer.
    std::string options;
    std::string expected;
  };
  // Balanced sections show in the fragments or in the bottom. Six lines of 20 over three columns
  // make 120 / 3 = 40, two lines each, at x 96, 304 and 512. A lone 100 px image cannot be divided
  // between two columns, so the bottom comes to 96 + 100 = 196. In the last case four lines stay
  // stacked in the first column and the bottom stays 960, where balancing would have put two in
  // each.
  const Case cases[] = {
      {"continuous, same size: the page kept, the columns at once below the lowest content, the margins "
       "from the next page",
       {image(300), column_break(), i100, section_break(kTwoColumns), image(500), image(500), i100, image(500)},
       R"({"finalMargins":{"top":50,"right":50,"bottom":50,"left":50},"columns":{"count":3,"gap":12},)"
       R"("bodyBreakType":"continuous"})",
       "p1[816x1056 m96/96 c3/12 s0: (96,96) (432,96) (96,396) (308,396) (520,396)] "
       "p2[816x1056 m50/50 c3/12 s1: (50,50)] "
       "| y=550 top=50 bottom=1006 col=0 column_top=50 width=230.667 section=1"},
      {"continuous as the first block: the first page opened and stamped for the new section, its margins "
       "deferred",
       {section_break(), i100},
       R"({"finalMargins":{"top":50,"right":50,"bottom":50,"left":50},"bodyBreakType":"continuous"})",
       "p1[816x1056 m96/96 s1: (96,96)] | y=196 top=96 bottom=960 col=0 column_top=96 width=624 section=1"},
      {"continuous to another size opens a page", {i100, section_break(), i100},
       R"({"finalPageSize":{"w":612,"h":792},"bodyBreakType":"continuous"})",
       "p1[816x1056 m96/96 s0: (96,96)] p2[612x792 m96/96 s1: (96,96)] "
       "| y=196 top=96 bottom=696 col=0 column_top=96 width=420 section=1"},
      {"816.4 is the same size as 816", {i100, section_break(), i100},
       R"({"finalPageSize":{"w":816.4,"h":1056},"bodyBreakType":"continuous"})",
       "p1[816x1056 m96/96 s0: (96,96) (96,196)] "
       "| y=296 top=96 bottom=960 col=0 column_top=196 width=624 section=1"},
      {"even page after page 5 opened: page 5 a filler, the section on page 6",
       {i100, page_break(), i100, page_break(), i100, page_break(), i100, section_break(), i100},
       R"({"bodyBreakType":"evenPage"})",
       "p1[816x1056 m96/96 s0: (96,96)] p2[816x1056 m96/96 s0: (96,96)] p3[816x1056 m96/96 s0: (96,96)] "
       "p4[816x1056 m96/96 s0: (96,96)] p5[816x1056 m96/96 filler s0:] p6[816x1056 m96/96 s1: (96,96)] "
       "| y=196 top=96 bottom=960 col=0 column_top=96 width=624 section=1"},
      {"even page after page 4 opened starts there",
       {i100, page_break(), i100, page_break(), i100, section_break(), i100}, R"({"bodyBreakType":"evenPage"})",
       "p1[816x1056 m96/96 s0: (96,96)] p2[816x1056 m96/96 s0: (96,96)] p3[816x1056 m96/96 s0: (96,96)] "
       "p4[816x1056 m96/96 s1: (96,96)] "
       "| y=196 top=96 bottom=960 col=0 column_top=96 width=624 section=1"},
      {"odd page at the top of an empty page 3 opens none",
       {i100, page_break(), i100, page_break(), section_break(), i100}, R"({"bodyBreakType":"oddPage"})",
       "p1[816x1056 m96/96 s0: (96,96)] p2[816x1056 m96/96 s0: (96,96)] p3[816x1056 m96/96 s1: (96,96)] "
       "| y=196 top=96 bottom=960 col=0 column_top=96 width=624 section=1"},
      {"next page into an aligned restart of start 1 becomes odd page", {i100, section_break(), i100},
       R"({"bodyBreakType":"nextPage","sectionPageRestarts":[null,{"start":1,"alignParity":true}]})",
       "p1[816x1056 m96/96 s0: (96,96)] p2[816x1056 m96/96 filler s0:] p3[816x1056 m96/96 s1: (96,96)] "
       "| y=196 top=96 bottom=960 col=0 column_top=96 width=624 section=1"},
      {"without alignParity it stays next page, the parity now mismatched", {i100, section_break(), i100},
       R"({"bodyBreakType":"nextPage","sectionPageRestarts":[null,{"start":1,"alignParity":false}]})",
       "p1[816x1056 m96/96 s0: (96,96)] p2[816x1056 m96/96 s1: (96,96)] "
       "| y=196 top=96 bottom=960 col=0 column_top=96 width=624 section=1 mismatch"},
      {"a start of 2^64 - 1 is odd", {i100, section_break(), i100},
       R"({"bodyBreakType":"nextPage","sectionPageRestarts":[null,{"start":18446744073709551615,"alignParity":true}]})",
       "p1[816x1056 m96/96 s0: (96,96)] p2[816x1056 m96/96 filler s0:] p3[816x1056 m96/96 s1: (96,96)] "
       "| y=196 top=96 bottom=960 col=0 column_top=96 width=624 section=1"},
      {"next column between two-column sections: the second column, the new columns pending",
       {i100, section_break(kTwoColumns), i100}, R"({"columns":{"count":2,"gap":10},"bodyBreakType":"nextColumn"})",
       "p1[816x1056 m96/96 c2/48 s0: (96,96) (432,96)] "
       "| y=196 top=96 bottom=960 col=1 column_top=96 width=288 section=1 pending=10"},
      {"next column in the last column: a page with the new columns, balanced",
       {i100, column_break(), i100, section_break(kTwoColumns), i100},
       R"({"columns":{"count":2,"gap":10},"bodyBreakType":"nextColumn"})",
       "p1[816x1056 m96/96 c2/48 s0: (96,96) (432,96)] p2[816x1056 m96/96 c2/10 s1: (96,96)] "
       "| y=196 top=96 bottom=196 col=0 column_top=96 width=307 section=1"},
      {"three columns after a continuous break, balanced up to the next section break",
       {i100, section_break(), repeat(paragraph(1, 20), 6),
        section_break(R"(,"type":"continuous","columns":{"count":3,"gap":0})"), image(500)},
       R"({"bodyBreakType":"nextPage"})",
       "p1[816x1056 m96/96 c3/0 s0: (96,96) (96,196) (96,216) (304,196) (304,216) (512,196) (512,216)] "
       "p2[816x1056 m96/96 s2: (96,96)] "
       "| y=596 top=96 bottom=960 col=0 column_top=96 width=624 section=2"},
      {"a first section ending in a next-column break is not balanced",
       {repeat(paragraph(1, 20), 4), section_break(R"(,"type":"nextColumn","columns":{"count":2,"gap":0})"), i100},
       R"({"columns":{"count":2,"gap":0}})",
       "p1[816x1056 m96/96 c2/0 s0: (96,96) (96,116) (96,136) (96,156) (408,96)] "
       "| y=196 top=96 bottom=960 col=1 column_top=96 width=312 section=1 pending=0"},
  };
  for (const Case& c : cases) {
    const Flow f = run(c.entries, c.options);
    // Checked beside the state because a run that failed still has pages to print, and the state
    // text does not show the failure.
    EXPECT_FALSE(f.failure) << c.name;
    EXPECT_EQ(state(f), c.expected) << c.name;
  }
}

// The filler is written as such, and only it.
TEST(SectionBreaks, FillerInTheWrittenResult) {
  const std::string i100 = image(100);
  // Not const, since the pages are moved out into the written result below. The four images and
  // three page breaks fill pages 1 to 4, so the break opens page 5, which is odd and becomes the
  // filler before the even page 6.
  Flow f = run({i100, page_break(), i100, page_break(), i100, page_break(), i100, section_break(), i100},
               R"({"bodyBreakType":"evenPage"})");
  const std::string text =
      write_layout_result({Size{816, 1056}, std::move(f.paginator.pages), std::nullopt, std::nullopt});
  const size_t filler = text.find(R"("parityFiller":true)");
  // The searches below start from this position, so the test cannot go on without it.
  ASSERT_NE(filler, std::string::npos);
  EXPECT_EQ(text.find(R"("parityFiller")", filler + 1), std::string::npos);
  // Searching backwards from the mark ties it to page 5, which must be written with no fragments.
  // If that text were absent, rfind would give npos, the largest value, and the comparison would
  // fail.
  EXPECT_LT(text.rfind(R"({"number":5,"fragments":[])", filler), filler);
  EXPECT_GT(text.find(R"({"number":6,)", filler), filler);
}

// A next-column break that cannot stay on the page's column set starts the section as a
// next-page break does.
TEST(SectionBreaks, NextColumnLikeNextPage) {
  struct Case {
    const char* name;
    std::string ending;  // the first section's columns
    std::string next;    // the options' columns, for the last section
  };
  // Each case takes away one thing the next column needs: the same column count, more than one
  // column, or the same page size. In the last one the column sets are equal, 2 with a gap of 48,
  // and the width of 600 alone decides.
  const Case cases[] = {
      {"from one column to two", "", R"("columns":{"count":2,"gap":10},)"},
      {"from two columns to three", kTwoColumns, R"("columns":{"count":3,"gap":10},)"},
      {"from one column to one", "", ""},
      {"from two columns to two on another page size", kTwoColumns,
       R"("columns":{"count":2,"gap":48},"finalPageSize":{"w":600,"h":1056},)"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> entries = {image(100), section_break(c.ending), image(100)};
    // The pieces end in commas so that bodyBreakType can close the object. Margins of 10, 20, 30
    // and 40 differ from the document's 96, so the comparison also covers when the new margins
    // take hold.
    const std::string options = "{" + c.next + R"("finalMargins":{"top":10,"right":20,"bottom":30,"left":40},)";
    const Flow column = run(entries, options + R"("bodyBreakType":"nextColumn"})");
    // Checked by itself because two runs that both stayed on page 1 would also compare equal
    // below.
    EXPECT_EQ(column.paginator.pages.size(), 2u) << c.name;
    EXPECT_EQ(state(column), state(run(entries, options + R"("bodyBreakType":"nextPage"})"))) << c.name;
  }
}

// A setup is tested when a page is opened with it. The three kinds in the loop open one at the
// break and so report the failure there.
TEST(SectionBreaks, SetupWithoutContentArea) {
  const std::vector<std::string> entries = {image(100), section_break(), image(100)};
  // The sizes of the top and bottom margins, 500 + 556, make up the whole page height of 1056 and
  // leave nothing for content. The negative sign does not win space back: read with its sign, the
  // bottom margin would leave 1056 - 500 + 556 = 1112.
  const std::string margins = R"("finalMargins":{"top":500,"right":0,"bottom":-556,"left":0})";
  for (const char* kind : {"nextPage", "evenPage", "oddPage"}) {
    const Flow f = run(entries, "{" + margins + R"(,"bodyBreakType":")" + kind + "\"}");
    // The failure is dereferenced next, so its absence must end the test here.
    ASSERT_TRUE(f.failure) << kind;
    EXPECT_EQ(*f.failure, (LayoutFailure{LayoutFailureKind::invalid,
                                         "Paginator: section page size and margins yield no content area"}))
        << kind;
  }
  // Deferred to the next page, the setup is not tested at the break.
  EXPECT_FALSE(run(entries, "{" + margins + R"(,"bodyBreakType":"continuous"})").failure);
}

// Page sizes are compared after rounding to whole pixels, with halves going up: 816.5 counts as
// 817 and 815.5 as 816. Below zero the half still goes up, so -0.5 equals 0, where rounding away
// from zero would give -1.
TEST(SectionBreaks, RoundedPageSizes) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double a;
    double b;
    bool same;
  };
  // The values without a usable whole number matter too: infinity equals itself but not 1e308, NaN
  // equals nothing, and 1e300 compares equal although it is far beyond any integer type.
  const Case cases[] = {
      {816.4, 816, true},   {816.5, 817, true},  {816.5, 816, false}, {815.5, 816, true},
      {816.49999, 816, true}, {-0.5, 0, true},   {-0.6, -1, true},    {0.4, -0.0, true},
      {kInf, kInf, true},   {kInf, 1e308, false}, {kNaN, kNaN, false}, {1e300, 1e300, true},
  };
  for (const Case& c : cases) {
    // Each pair is tried as widths and then as heights with the other side equal, so a comparison
    // that looked at one dimension alone would fail.
    EXPECT_EQ(same_page_size({c.a, 1056}, {c.b, 1056}), c.same) << c.a << " against " << c.b;
    EXPECT_EQ(same_page_size({816, c.a}, {816, c.b}), c.same) << c.a << " against " << c.b << " (heights)";
  }
}

// Below a continuous break's column top, a block that fits an empty column but not the rest of
// the page goes to the next page at once, however many columns the caller asked for.
TEST(SectionBreaks, HugeColumnCountBelowContent) {
  // Lays out the same blocks under a given column count and returns the written text with the
  // counts masked. The 500 px image ends at 596, which leaves 364 up to 960. The next image of 400
  // does not fit there but does fit a whole column of 864, so it goes to page 2.
  auto written = [](const std::string& count) {
    Flow f = run({image(500), section_break(), image(400), image(10)},
                 R"({"columns":{"count":)" + count + R"(,"gap":0},"bodyBreakType":"continuous"})");
    // The column top is back at the page's top margin, not at the 596 set by the break, which
    // shows that the short columns were left behind.
    EXPECT_EQ(f.paginator.column_top, 96) << count;
    EXPECT_EQ(f.paginator.pages.size(), 2u) << count;
    std::string text =
        write_layout_result({Size{816, 1056}, std::move(f.paginator.pages), std::nullopt, std::nullopt});
    // Everything but the column count.
    for (size_t at = 0; (at = text.find(R"("count":)", at)) != std::string::npos;) {
      const size_t end = text.find(',', at);
      text.replace(at, end - at, R"("count":N)");
      at = end;
    }
    return text;
  };
  const std::string three = written("3");
  // Pins where the reference run puts the image, so that the two comparisons below cannot agree on
  // a wrong layout.
  EXPECT_NE(three.find(R"({"number":2,"fragments":[{"kind":"image","blockId":0.0,"x":96.0,"y":96.0,)"),
            std::string::npos);
  // Trying the columns one after another would take 10^12 steps here, so the move to the next page
  // has to be decided without visiting them. The count below is also too large for a 64-bit
  // integer.
  EXPECT_EQ(written("1e12"), three);
  EXPECT_EQ(written("1180591620717411303424"), three);  // 2^70
}

// Column counts of any value lay out as one column at most, or as the fraction they are, and
// finish.
TEST(SectionBreaks, ColumnCountsOfEveryValue) {
  struct Case {
    const char* count;
    std::string expected;
  };
  // Three images of 200 follow one of 300, so columns start at 396. Counts of 0 and -2 act as one
  // column: the third image would end at 996 and goes to page 2. For 1.5 the width is (624 - 0.5 *
  // 48) / 1.5 = 400, the second column starts at 96 + 400 + 48 = 544, and balancing gives 600 /
  // 1.5 = 400 below 396, a bottom of 796. For 1e12, width plus gap is almost 0, so the columns all
  // print at x 96, and the bottom is one image below 396.
  const Case cases[] = {
      {"0", "p1[816x1056 m96/96 s0: (96,96) (96,396) (96,596)] p2[816x1056 m96/96 s1: (96,96)] "
            "| y=296 top=96 bottom=960 col=0 column_top=96 width=624 section=1"},
      {"-2", "p1[816x1056 m96/96 s0: (96,96) (96,396) (96,596)] p2[816x1056 m96/96 s1: (96,96)] "
             "| y=296 top=96 bottom=960 col=0 column_top=96 width=624 section=1"},
      {"1.5", "p1[816x1056 m96/96 c1.5/48 s0: (96,96) (96,396) (96,596) (544,396)] "
              "| y=596 top=96 bottom=796 col=1 column_top=396 width=400 section=1"},
      // The width is the gap's negative (no operation tests widths); the first column and the
      // balanced bottom stand.
      {"1e12", "p1[816x1056 m96/96 c1e+12/48 s0: (96,96) (96,396) (96,396) (96,396)] "
               "| y=596 top=96 bottom=596 col=2 column_top=396 width=-48 section=1"},
  };
  for (const Case& c : cases) {
    const std::string options =
        R"({"columns":{"count":)" + std::string(c.count) + R"(,"gap":48},"bodyBreakType":"continuous"})";
    const Flow f = run({image(300), section_break(), image(200), image(200), image(200)}, options);
    EXPECT_FALSE(f.failure) << c.count;
    EXPECT_EQ(state(f), c.expected) << c.count;
  }
}

}  // namespace
}  // namespace qmd::pagination::section_breaks_test
