// Generated envelopes of every block kind (paragraphs with keep, widow and spacing settings,
// tables with spans, header rows and rows kept whole, in-flow and anchored objects, page, column
// and section breaks, sections of one to three columns with every break kind and page-number
// restarts) laid out: every result satisfies the layout invariants.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "layout_input/layout_envelope_io.hpp"
#include "pagination/layout_document.hpp"
#include "support/layout_invariants.hpp"

namespace qmd::pagination::layout_properties_test {
namespace {

// Builds random layout input as JSON text from a seed and checks the pages laid out from it.
// envelope() joins up to 39 entries with an options object; entry() picks a block kind by weight
// and pairs the block with its measure, through paragraph(), table() or object() where the kind
// needs one, and table() fills its cells with paragraph(). All draws advance one shared state, so
// adding, dropping or moving a draw changes what follows it for a given seed. The test reads and
// lays out one envelope per seed, then runs the invariant check on the result.
class Generator {
 public:
  // Unsigned arithmetic wraps, so no seed overflows. Seed 0 starts from 1 and seed 1 from
  // 2654435762, which keeps neighbouring seeds far apart.
  explicit Generator(uint64_t seed) : state_(seed * 2654435761u + 1) {}

  std::string envelope() {
    std::string measured;
    const uint64_t count = below(40);
    for (uint64_t i = 0; i < count; ++i) measured += (i ? "," : "") + entry();
    // The page is 400 to 1099 high; a section break may later replace this size with its own.
    std::string options = R"({"pageSize":{"w":816,"h":)" + std::to_string(400 + below(700)) + "}";
    if (chance(3)) options += R"(,"columns":)" + columns();
    if (chance(3)) options += R"(,"bodyBreakType":")" + kind() + R"(")";
    if (chance(3)) {
      options += R"(,"sectionPageRestarts":[)";
      for (int k = 0; k < 3; ++k) {
        // An entry is null one time in three; otherwise it starts at 0 to 3, so a restart at 0 is
        // among the cases.
        options += std::string(k ? "," : "") +
                   (chance(3) ? "null"
                              : R"({"start":)" + std::to_string(below(4)) + R"(,"alignParity":)" +
                                    (chance(2) ? "true" : "false") + "}");
      }
      options += "]";
    }
    if (chance(4)) options += R"(,"footnoteReservedHeights":{"2":)" + std::to_string(below(200)) + "}";
    return R"({"measured":[)" + measured + R"(],"options":)" + options + "}}";
  }

 private:
  uint64_t next() {
    // A linear congruential step modulo 2^64. Its low bits repeat with short periods, and below()
    // takes a remainder that would expose them, so the shift keeps just the upper 31 bits.
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return state_ >> 33;
  }
  // n must not be 0, since the remainder would be undefined. Results run from 0 to n - 1.
  uint64_t below(uint64_t n) { return next() % n; }
  bool chance(uint64_t one_in) { return below(one_in) == 0; }
  // Lengths are whole or end in .5, both exact in binary, so adding them up loses nothing. px(40)
  // ranges from 0 to 39.5.
  std::string px(uint64_t max) { return std::to_string(below(max)) + (chance(3) ? ".5" : ""); }

  std::string kind() {
    const char* kinds[] = {"continuous", "nextPage", "evenPage", "oddPage", "nextColumn"};
    return kinds[below(5)];
  }
  std::string columns() { return R"({"count":)" + std::to_string(1 + below(3)) + R"(,"gap":)" + px(40) + "}"; }

  // A paragraph block and its measure; `lines` may be 0.
  std::pair<std::string, std::string> paragraph(uint64_t lines, uint64_t max_height) {
    std::string runs = R"([{"kind":"text","text":"abcdef","pmStart":)" + std::to_string(pm_) + "}";
    // The six letters take positions pm_ to pm_ + 5, so the tab follows at pm_ + 6. The step of 8
    // below puts the next paragraph past both.
    if (chance(4)) runs += R"(,{"kind":"tab","pmStart":)" + std::to_string(pm_ + 6) + "}";
    runs += "]";
    pm_ += 8;
    // All paragraphs share one style, because contextual spacing acts between neighbours of the
    // same style.
    std::string attrs = R"({"styleId":"S")";
    if (chance(4)) attrs += R"(,"keepNext":true)";
    if (chance(8)) attrs += R"(,"keepLines":true)";
    if (chance(4)) attrs += R"(,"widowControl":false)";
    if (chance(12)) attrs += R"(,"pageBreakBefore":true)";
    if (chance(3)) attrs += R"(,"contextualSpacing":true)";
    if (chance(2)) attrs += R"(,"spacing":{"before":)" + px(20) + R"(,"after":)" + px(20) + "}";
    attrs += "}";
    std::string rows;
    double total = 0;
    for (uint64_t k = 0; k < lines; ++k) {
      const std::string h = px(max_height);
      // Parsed back from the text written into the line, so the total matches the line heights.
      // floatSkipBefore is not part of it.
      total += std::stod(h);
      rows += (k ? "," : "") + std::string(R"({"headRun":0,"headChar":)") + std::to_string(below(7)) +
              R"(,"tailRun":)" + std::to_string(below(3)) + R"(,"tailChar":)" + std::to_string(below(7)) +
              R"(,"width":1,"ascent":1,"descent":1,"lineHeight":)" + h +
              (chance(10) ? R"(,"floatSkipBefore":)" + px(10) : "") + "}";
    }
    // pm_ has already moved on: the first paragraph gets id p8 with pmStart 0, the next p16 with
    // pmStart 8. Ids therefore stay distinct, inside table cells too.
    return {R"({"kind":"paragraph","id":"p)" + std::to_string(pm_) + R"(","runs":)" + runs + R"(,"attrs":)" + attrs +
                R"(,"pmStart":)" + std::to_string(pm_ - 8) + "}",
            R"({"kind":"paragraph","lines":[)" + rows + R"(],"totalHeight":)" + std::to_string(total) + "}"};
  }

  std::pair<std::string, std::string> table() {
    const uint64_t rows = below(7);
    // May exceed the number of rows, which makes the whole table header rows.
    const uint64_t headers = below(3);
    std::string block_rows, extent_rows;
    double total = 0;
    for (uint64_t r = 0; r < rows; ++r) {
      std::string cells, extents;
      double height = 0;
      // The limit is drawn again on each pass. The first cell is certain, a second follows two
      // times in three and a third one time in three after that; at c = 3 the limit of at most 3
      // ends the loop.
      for (uint64_t c = 0; c < 1 + below(3); ++c) {
        const auto [p, m] = paragraph(below(6), 40);
        // The same span text goes into the cell and its measure, so the two agree. A rowSpan may
        // also fall on the last row.
        const std::string span = chance(6) ? R"(,"colSpan":2)" : chance(8) ? R"(,"rowSpan":2)" : "";
        cells += (c ? "," : "") + std::string(R"({"id":1,"blocks":[)") + p + "]" + span + "}";
        // Drawn apart from the cell's paragraph: five lines of up to 39.5 can be taller than the
        // cell, whose height is at most 119.
        const double h = static_cast<double>(below(120));
        height = std::max(height, h);
        extents += (c ? "," : "") + std::string(R"({"blocks":[)") + m + R"(],"width":100,"height":)" +
                   std::to_string(h) + span + "}";
      }
      block_rows += (r ? "," : "") + std::string(R"({"id":1,"cells":[)") + cells + "]" +
                    (r < headers ? R"(,"isHeader":true)" : "") + (chance(5) ? R"(,"cantSplit":true)" : "") + "}";
      extent_rows += (r ? "," : "") + std::string(R"({"cells":[)") + extents + R"(],"height":)" +
                     std::to_string(height) + "}";
      total += height;
    }
    std::string floating;
    if (rows > 0 && chance(5)) {
      floating = chance(2) ? R"(,"floating":{"vertAnchor":"page","tblpY":)" + px(600) + "}"
                           : R"(,"floating":{"tblpXSpec":"center"})";
    }
    return {R"({"kind":"table","id":"t","rows":[)" + block_rows + "]" + floating + "}",
            R"({"kind":"table","rows":[)" + extent_rows + R"(],"columnWidths":[],"totalWidth":)" + px(700) +
                R"(,"totalHeight":)" + std::to_string(total) + "}"};
  }

  std::string object(const char* kind, const std::string& members) {
    // Drawn once and written to both block and measure, so their sizes match. One height in ten is
    // drawn from below 1200, which can exceed even the tallest page.
    const std::string size = R"("width":)" + px(300) + R"(,"height":)" + px(chance(10) ? 1200 : 300);
    std::string extra;
    if (std::string(kind) == "image") extra = R"(,"src":"a")";
    if (std::string(kind) == "chart") extra = R"(,"chart":null)";
    if (std::string(kind) == "shape") extra = R"(,"shapeType":"rect","geometryPath":[],"children":[])";
    if (std::string(kind) == "textBox") extra = R"(,"content":[])";
    return R"({"block":{"kind":")" + std::string(kind) + R"(","id":"o",)" + size + extra + members +
           R"(},"measure":{"kind":")" + kind + R"(",)" + size +
           (std::string(kind) == "textBox" ? R"(,"innerMeasures":[])" : "") + "}}";
  }

  std::string entry() {
    // The thresholds are cumulative: 55 in 100 are paragraphs, 12 tables, and the final 6, from 94
    // up, section breaks.
    const uint64_t draw = below(100);
    if (draw < 55) {
      const auto [b, m] = paragraph(below(14), chance(10) ? 400 : 40);
      return R"({"block":)" + b + R"(,"measure":)" + m + "}";
    }
    if (draw < 67) {
      const auto [b, m] = table();
      return R"({"block":)" + b + R"(,"measure":)" + m + "}";
    }
    if (draw < 72) return object("image", "");
    if (draw < 77) {
      return object("image", R"(,"anchor":{"isAnchored":true,"offsetH":)" + px(500) +
                                 (chance(2) ? R"(,"position":{"vertical":{"relativeTo":"page","posOffset":10}})"
                                            : "") +
                                 "}");
    }
    if (draw < 80) return object("shape", chance(2) ? R"(,"position":{})" : "");
    if (draw < 83) return object("chart", "");
    if (draw < 86) return object("textBox", chance(2) ? R"(,"wrapType":"square")" : "");
    if (draw < 90) return R"({"block":{"kind":"pageBreak","id":1},"measure":{"kind":"pageBreak"}})";
    if (draw < 94) return R"({"block":{"kind":"columnBreak","id":1},"measure":{"kind":"columnBreak"}})";
    std::string members = R"(,"type":")" + kind() + R"(")";
    if (chance(2)) members += R"(,"columns":)" + columns();
    if (chance(4)) members += R"(,"pageSize":{"w":612,"h":792})";
    // The negative top margin counts by its size, so 50 and 60 still leave 290 on the lowest page
    // of 400.
    if (chance(4)) members += R"(,"margins":{"top":-50,"right":40,"bottom":60,"left":40})";
    return R"({"block":{"kind":"sectionBreak","id":1)" + members + R"(},"measure":{"kind":"sectionBreak"}})";
  }

  uint64_t state_;
  // Runs through the whole envelope and is never reset, so positions rise from block to block.
  uint64_t pm_ = 0;
};

TEST(LayoutProperties, GeneratedEnvelopesKeepTheInvariants) {
  size_t pages = 0;
  for (uint64_t seed = 0; seed < 400; ++seed) {
    // A fresh generator per seed lets a failing envelope be rebuilt from its seed alone.
    const std::string text = Generator(seed).envelope();
    auto input = layout::read_layout_input(text);
    ASSERT_TRUE(input.ok()) << input.error().to_string() << "\n" << text;
    // The input is moved away here, so the check below reaches the measured blocks through the
    // result.
    auto laid = layout_document(std::move(input).value());
    ASSERT_TRUE(laid.ok()) << laid.error().message << "\n" << text;
    EXPECT_EQ(layout_invariants::layout_violation(*laid->measured, laid->result), "") << "seed " << seed << "\n"
                                                                                       << text;
    pages += laid->result.pages.size();
  }
  // The envelopes lay out on many pages, not one each.
  EXPECT_GT(pages, 800u);
}

}  // namespace
}  // namespace qmd::pagination::layout_properties_test
