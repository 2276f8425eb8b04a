// The Paginator's pages, columns and regions: sequences of operations and the state they leave.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "pagination/paginator.hpp"

namespace qmd::pagination::paginator_test {
namespace {

// Drives a Paginator through short sequences of operations and compares the state they leave with
// worked-out text. A table row supplies a setup, the operations and the expected string; the loop
// builds a new Paginator for it with make() and appends state() to what the operations returned.
// Separate tests cover rejected page setups, column walks that must end quickly, lengths that are
// not numbers, and column layouts shared between pages. Most numbers follow from the default page,
// whose content runs from 96 to 960 down and is 624 wide.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The count is a double so that tests can pass 0, -2, 1.5, 1e12 and infinity as well as whole
// counts.
SharedColumnLayout columns(double count, double gap) {
  return std::make_shared<const ColumnLayout>(ColumnLayout{count, gap});
}

// Without a layout there is one column of 816 - 96 - 96 = 624, and a height of 1056 - 96 - 96 =
// 864.
SectionSetup default_setup(SharedColumnLayout layout = nullptr) {
  return {PageMargins{96, 96, 96, 96, 96, 96}, std::move(layout), Size{816, 1056}};
}

// Uses EXPECT because the ASSERT macros return without a value and cannot be used in a function
// that returns one. On failure the caller gets a default Paginator and the test goes on, already
// marked failed.
Paginator make(const SectionSetup& setup, FootnoteReservations notes = std::nullopt) {
  auto p = Paginator::create(setup, notes);
  EXPECT_TRUE(p.ok());
  return p.ok() ? std::move(p).value() : Paginator{};
}

// Its own size plays no part here: the height is passed to place_fragment() separately, and
// state() prints just the place.
layout::ImageFragment fragment() { return layout::ImageFragment{}; }

// Pages with their fragments' places, and the current region.
std::string state(const Paginator& p) {
  // A stream prints 96 where std::to_string gives 96.000000, which is why expected strings mix
  // both forms.
  std::ostringstream out;
  for (const auto& page : p.pages) {
    out << "p" << page.number << "[";
    for (const auto& f : page.fragments) out << "(" << f.place().x << "," << f.place().y << ")";
    out << "] ";
  }
  // Before the first page there is no region, and back() on an empty vector is undefined.
  if (p.regions.empty()) return out.str() + "no region";
  const Region& r = p.regions.back();
  out << "y=" << r.y << " top=" << r.top << " bottom=" << r.bottom << " col=" << r.column;
  return out.str();
}

struct Row {
  const char* name;
  SectionSetup setup;
  // Runs the operations; returns what they returned, as text.
  std::function<std::string(Paginator&)> ops;
  std::string expected;
  // The default lets rows without reserved notes leave this field out.
  FootnoteReservations notes = std::nullopt;
};

TEST(Paginator, OperationSequences) {
  const Row rows[] = {
      {"first region of the default page", default_setup(),
       [](Paginator& p) { return std::to_string(p.new_page()); }, "0|p1[] y=96 top=96 bottom=960 col=0"},
      {"two columns of gap 48: width 288, second column at 432", default_setup(columns(2, 48)),
       [](Paginator& p) {
         // No new_page() is needed first: placing a fragment opens page 1 by itself.
         p.place_fragment(fragment(), 10, 0, 0);
         // The return value tells a fresh page (true) from a move to the next column (false).
         const bool fresh = p.column_break();
         p.place_fragment(fragment(), 10, 0, 0);
         return std::to_string(p.column_width) + (fresh ? " fresh" : " next column");
       },
       "288.000000 next column|p1[(96,96)(432,96)] y=106 top=96 bottom=960 col=1"},
      {"notes reserved on page 2 only; a leading zero matches nothing", default_setup(),
       [](Paginator& p) {
         p.new_page();
         p.new_page();
         p.new_page();
         std::string out;
         for (const auto& page : p.pages) {
           // A dash marks a page with no reservation at all. Page 2 ends at 960 - 120 = 840, while
           // key "03" does not reach page 3.
           out += page.footnote_reserved_height ? std::to_string(int(*page.footnote_reserved_height)) : "-";
         }
         return out + " " + std::to_string(p.regions[0].bottom) + " " + std::to_string(p.regions[1].bottom);
       },
       "-120- 960.000000 840.000000|p1[] p2[] p3[] y=96 top=96 bottom=960 col=0",
       std::map<std::string, double>{{"2", 120}, {"03", 50}}},
      {"spacing collapses to the larger side", default_setup(),
       [](Paginator& p) {
         p.place_fragment(fragment(), 50, 0, 20);
         // The first fragment ends at 146 and its 20 after moves y to 166. The 12 before is
         // already covered by that 20, so the second lands at 166, not 178.
         p.place_fragment(fragment(), 100, 12, 0);
         return std::string();
       },
       "|p1[(96,96)(96,166)] y=266 top=96 bottom=960 col=0"},
      {"taller than a column: stays at the top of an empty column", default_setup(columns(2, 48)),
       [](Paginator& p) {
         // Moving on would not help, as no column holds 2000. The fragment stays below its 12 of
         // space and y runs past the bottom to 2108.
         p.place_fragment(fragment(), 2000, 12, 0);
         return std::string();
       },
       "|p1[(96,108)] y=2108 top=96 bottom=960 col=0"},
      {"taller than a column below content: next column without a second test",
       default_setup(columns(2, 48)),
       [](Paginator& p) {
         p.place_fragment(fragment(), 10, 0, 0);
         p.place_fragment(fragment(), 2000, 12, 0);
         return std::string();
       },
       "|p1[(96,96)(432,96)] y=2096 top=96 bottom=960 col=1"},
      {"overflow into a new page drops the space before", default_setup(),
       [](Paginator& p) {
         p.place_fragment(fragment(), 800, 0, 20);
         // y stands at 96 + 800 + 20 = 916, and 100 more would pass 960. On page 2 the fragment
         // starts at 96, without its 12 before.
         p.place_fragment(fragment(), 100, 12, 0);
         return std::string();
       },
       "|p1[(96,96)] p2[(96,96)] y=196 top=96 bottom=960 col=0"},
      {"after a page break, 12 before less the 20 after leaves 0", default_setup(),
       [](Paginator& p) {
         p.place_fragment(fragment(), 100, 0, 20);
         p.page_break();
         p.place_fragment(fragment(), 100, 12, 0);
         return std::string();
       },
       "|p1[(96,96)] p2[(96,96)] y=196 top=96 bottom=960 col=0"},
      {"breaks on an empty page open none; the section break gives its number", default_setup(),
       [](Paginator& p) {
         p.new_page();
         p.page_break();
         return std::to_string(p.section_break());
       },
       "1|p1[] y=96 top=96 bottom=960 col=0"},
      {"a section break below content opens the next page", default_setup(),
       [](Paginator& p) {
         p.place_fragment(fragment(), 10, 0, 0);
         return std::to_string(p.section_break());
       },
       "2|p1[(96,96)] p2[] y=96 top=96 bottom=960 col=0"},
      {"column break in the last column opens a page", default_setup(columns(2, 48)),
       [](Paginator& p) {
         p.place_fragment(fragment(), 10, 0, 0);
         const bool a = p.column_break();
         const bool b = p.column_break();
         return std::string(a ? "T" : "F") + (b ? "T" : "F");
       },
       "FT|p1[(96,96)] p2[] y=96 top=96 bottom=960 col=0"},
      {"column break in column 0 of an empty page changes nothing", default_setup(columns(2, 48)),
       [](Paginator& p) {
         const bool fresh = p.column_break();
         // No suppression is left behind, so a following fragment would keep its space before.
         return std::string(fresh ? "T " : "F ") + std::to_string(p.before_suppression);
       },
       "T 0.000000|p1[] y=96 top=96 bottom=960 col=0"},
      {"a setup applied now re-stamps an empty page", default_setup(),
       [](Paginator& p) {
         p.new_page();
         // Set before the setup is applied, because the empty page is stamped with the current
         // section index along with size and margins.
         p.section_index = 1;
         auto r = p.set_section_page_setup({-72, 50, 72, 50}, true, 612, 792);
         const auto& page = p.pages.back();
         return std::string(r.ok() ? "ok " : "failed ") + std::to_string(page.size.w) + " " +
                std::to_string(page.margins.top) + " s" + std::to_string(page.section);
       },
       "ok 612.000000 72.000000 s1|p1[] y=72 top=72 bottom=720 col=0"},
      {"a setup applied now leaves a page with content as it was", default_setup(),
       [](Paginator& p) {
         p.place_fragment(fragment(), 10, 0, 0);
         // The page keeps its recorded size and margins, yet the column geometry changes at once:
         // the width becomes 612 - 50 - 50 = 512 and the next fragment lands at x = 50.
         auto r = p.set_section_page_setup({72, 50, 72, 50}, true, 612, 792);
         p.place_fragment(fragment(), 10, 0, 0);
         const auto& page = p.pages.back();
         return std::string(r.ok() ? "ok " : "failed ") + std::to_string(page.size.w) + " " +
                std::to_string(page.margins.left) + " " + std::to_string(p.column_width);
       },
       "ok 816.000000 96.000000 512.000000|p1[(96,96)(50,106)] y=116 top=96 bottom=960 col=0"},
      {"heights NaN and -5 count as 0", default_setup(),
       [](Paginator& p) {
         // Leaves 960 - 956 = 4. Requests that count as 0 stay in region 0; a request for 5 opens
         // region 1.
         p.place_fragment(fragment(), 860, 0, 0);
         const size_t a = p.ensure_space(kNaN);
         const size_t b = p.ensure_space(-5);
         const size_t c = p.ensure_space(5);
         return std::to_string(a) + std::to_string(b) + std::to_string(c);
       },
       "001|p1[(96,96)] p2[] y=96 top=96 bottom=960 col=0"},
      {"counts 0 and -2 are one column at the left margin", default_setup(columns(0, 48)),
       [](Paginator& p) {
         p.place_fragment(fragment(), 10, 0, 0);
         const bool fresh = p.column_break();
         return std::to_string(p.column_width) + (fresh ? " fresh" : " next");
       },
       "624.000000 fresh|p1[(96,96)] p2[] y=96 top=96 bottom=960 col=0"},
      {"count -2", default_setup(columns(-2, 48)),
       [](Paginator& p) {
         p.place_fragment(fragment(), 2000, 0, 0);
         // With a single column, the overfull first page leads straight to page 2.
         p.place_fragment(fragment(), 10, 0, 0);
         return std::to_string(p.column_width);
       },
       "624.000000|p1[(96,96)] p2[(96,96)] y=106 top=96 bottom=960 col=0"},
      {"count 1.5 allows a second column", default_setup(columns(1.5, 0)),
       [](Paginator& p) {
         p.place_fragment(fragment(), 10, 0, 0);
         // Column index 1 is still below 1.5, so the first break moves there; the second opens a
         // page. The width is 624 / 1.5 = 416.
         const bool a = p.column_break();
         const bool b = p.column_break();
         return std::to_string(p.column_width) + (a ? " T" : " F") + (b ? "T" : "F");
       },
       "416.000000 FT|p1[(96,96)] p2[] y=96 top=96 bottom=960 col=0"},
  };
  for (const Row& row : rows) {
    Paginator p = make(row.setup, row.notes);
    // Must run in its own statement: the operands of + have no fixed order, so state(p) could
    // otherwise be read before the operations.
    const std::string returned = row.ops(p);
    EXPECT_EQ(returned + "|" + state(p), row.expected) << row.name;
  }
}

TEST(Paginator, FailuresLeaveNoContentArea) {
  SectionSetup flat = default_setup();
  // 192 - 96 - 96 leaves exactly 0, which is refused just like a negative height.
  flat.page_size.h = 192;
  auto created = Paginator::create(flat, std::nullopt);
  ASSERT_FALSE(created.ok());
  EXPECT_EQ(created.error(), (LayoutFailure{LayoutFailureKind::invalid,
                                            "Paginator: page size and margins yield no content area"}));
  flat.margins.top = -600;  // held absolute: 600 + 96 leaves nothing of 600
  flat.page_size.h = 600;
  EXPECT_FALSE(Paginator::create(flat, std::nullopt).ok());

  Paginator p = make(default_setup());
  p.place_fragment(fragment(), 10, 0, 0);
  const std::string before = state(p);
  // Margins count by size here too: 500 + 556 uses up all of 1056. Applying at once makes the call
  // test this and fail.
  auto set = p.set_section_page_setup({500, 0, -556, 0}, true, 816, 1056);
  ASSERT_FALSE(set.ok());
  EXPECT_EQ(set.error(), (LayoutFailure{LayoutFailureKind::invalid,
                                        "Paginator: section page size and margins yield no content area"}));
  // A refused setup must change nothing, neither the placed content nor the current page size.
  EXPECT_EQ(state(p), before);
  EXPECT_EQ(p.page_size, (Size{816, 1056}));
  // Deferred, nothing is tested until the next page installs it.
  EXPECT_TRUE(p.set_section_page_setup({500, 0, -556, 0}, false, 816, 1056).ok());
}

// With the column top below the region top, as a continuous break leaves it, a block that fits an
// empty column but not below the column top moves to a new page at once, however many columns.
TEST(Paginator, ColumnWalkEndsInOneStep) {
  auto walk = [](double count) {
    Paginator p = make(default_setup(columns(count, 0)));
    p.place_fragment(fragment(), 500, 0, 8);
    // From 596 there is room for 364, too little for 400, though an empty column of 864 would hold
    // it. Further columns on this page would start at 596 too, so trying them one by one is
    // useless and, with 1e12 of them, would not finish.
    p.column_top = p.column_floor = 596;
    const size_t region = p.ensure_space(400);
    return std::to_string(region) + " " + std::to_string(p.before_suppression) + " " +
           std::to_string(p.column_top) + " " + std::to_string(p.column_floor) + " " + state(p);
  };
  const std::string three = walk(3);
  // The infinite suppression drops whatever space before the next block has, and both column marks
  // return to the new page's top of 96.
  EXPECT_EQ(three, "1 inf 96.000000 96.000000 p1[(96,96)] p2[] y=96 top=96 bottom=960 col=0");
  EXPECT_EQ(walk(1e12), three);
  EXPECT_EQ(walk(std::numeric_limits<double>::infinity()), three);
}

// Lengths that are not numbers still end every walk.
TEST(Paginator, NotANumberPageEndsTheWalk) {
  SectionSetup setup = default_setup(columns(1e12, 0));
  // Ordered comparisons with NaN are false, so the bottom gives no usable limit. make() still
  // expects this setup to be accepted.
  setup.page_size.h = kNaN;
  Paginator p = make(setup);
  p.place_fragment(fragment(), 10, 0, 0);
  p.place_fragment(fragment(), 10, 0, 0);
  // An upper bound rather than an exact count: what matters is that placing ends without walking
  // through 1e12 columns.
  EXPECT_LE(p.pages.size(), 3u);
}

// A page's column layout is the section's own, not a copy per page.
TEST(Paginator, PagesShareTheSectionColumns) {
  Paginator p = make(default_setup(columns(2, 10)));
  p.new_page();
  p.new_page();
  // Two null pointers would compare equal below, so the layout must be shown to exist first.
  ASSERT_TRUE(p.pages[0].columns);
  EXPECT_EQ(p.pages[0].columns.get(), p.pages[1].columns.get());
  // Pending columns take effect with the next page, and a single column is recorded there as no
  // layout at all.
  p.set_pending_columns(columns(1, 0));
  p.new_page();
  EXPECT_FALSE(p.pages[2].columns);
  EXPECT_EQ(p.column_width, 624);
}

}  // namespace
}  // namespace qmd::pagination::paginator_test
