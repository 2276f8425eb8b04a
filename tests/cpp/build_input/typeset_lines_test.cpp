// Measured lines: the records of a paragraph measure, where a line falls in its runs' texts by
// UTF-16 offsets, and the order in which the painter places a line's measured pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "build_input/run_records_json.hpp"
#include "build_input/typeset_lines_json.hpp"
#include "build_input/utf16_text.hpp"
#include "read_rows.hpp"

namespace qmd::build_input::typeset_lines_test {
namespace {

using testing::direct;
using testing::expect_rows;
using testing::in_union;

// Serves in two roles below: as the open end of a range that runs to the end of its run, and as
// the ceiling for order keys too large for 64 bits.
constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

// What a line with no members given reads as. The three optional offsets don't appear, since they
// are absent and not zero. The leading "ok " is three characters long, which the paragraph rows
// cut off with substr(3) to nest the same line in a longer text; changing the prefix means
// changing that number.
const std::string kEmptyLine =
    R"(ok {"headRun":0,"headChar":0,"tailRun":0,"tailChar":0,"width":0.0,"ascent":0.0,"lineHeight":0.0,)"
    R"("syntheticFallback":false,"runAdvances":[],"clusterAdvances":[],"bidiSlices":[]})";

// Checks the defaults of paragraph and line measures and which members take null. leftOffset,
// rightOffset and floatSkipBefore do, and then stay absent; the widths, run indexes, lists and
// syntheticFallback refuse it, though each of them may be left out.
TEST(TypesetLines, MeasuresAndLines) {
  // In the row with "lines":[[]] the empty array is a valid line, so the error comes from the
  // totalHeight given as a string.
  expect_rows(in_union<ParagraphExtentIn>, {
      {"{}", R"(ok {"lines":[],"totalHeight":0.0})"},
      {"[[],48.5]", R"(ok {"lines":[],"totalHeight":48.5})"},
      {R"({"lines":[{}],"totalHeight":12})", R"(ok {"lines":[)" + kEmptyLine.substr(3) + R"(],"totalHeight":12.0})"},
      {R"({"lines":null})", "error: invalid type: null, expected a sequence"},
      {R"({"lines":[[]],"totalHeight":"12"})", R"(error: invalid type: string "12", expected f64)"},
      {"[[],1,2]", "error: invalid length 3, expected 2 elements in sequence"},
      {R"("lines")", R"(error: invalid type: string "lines", expected struct ParagraphExtentIn)"},
  });
  // Fourteen positions make up the array form: headRun, headChar, tailRun, tailChar, three f64
  // measures, syntheticFallback, the three optional offsets and the three lists. It may stop
  // anywhere, so "[0,0,2,7]" sets just the two ends of the line and "[]" equals "{}". Offsets span
  // the whole 64-bit range, and a tailChar of 18446744073709551615 comes back exactly, which a
  // detour through double would not allow.
  expect_rows(in_union<LineIn>, {
      {"{}", kEmptyLine},
      {"[]", kEmptyLine},
      // The layout input's row carries two keys no painter reads.
      {R"({"descent":4,"segments":[{"headRun":"x"}]})", kEmptyLine},
      {R"({"leftOffset":null,"rightOffset":null,"floatSkipBefore":null})", kEmptyLine},
      {R"({"leftOffset":3,"floatSkipBefore":0.5})",
       R"(ok {"headRun":0,"headChar":0,"tailRun":0,"tailChar":0,"width":0.0,"ascent":0.0,"lineHeight":0.0,)"
       R"("syntheticFallback":false,"leftOffset":3.0,"floatSkipBefore":0.5,"runAdvances":[],"clusterAdvances":[],)"
       R"("bidiSlices":[]})"},
      {R"({"syntheticFallback":null})", "error: invalid type: null, expected a boolean"},
      {R"({"runAdvances":null})", "error: invalid type: null, expected a sequence"},
      {R"({"width":null})", "error: invalid type: null, expected f64"},
      {R"({"headRun":-1})", "error: invalid value: integer `-1`, expected usize"},
      {R"({"headChar":2.5})", "error: invalid type: floating point `2.5`, expected usize"},
      {R"({"tailRun":"2"})", R"(error: invalid type: string "2", expected usize)"},
      {R"({"tailChar":true})", "error: invalid type: boolean `true`, expected usize"},
      {R"({"headRun":null})", "error: invalid type: null, expected usize"},
      {R"({"tailChar":18446744073709551615,"width":120})",
       R"(ok {"headRun":0,"headChar":0,"tailRun":0,"tailChar":18446744073709551615,"width":120.0,"ascent":0.0,)"
       R"("lineHeight":0.0,"syntheticFallback":false,"runAdvances":[],"clusterAdvances":[],"bidiSlices":[]})"},
      {"[0,0,2,7]",
       R"(ok {"headRun":0,"headChar":0,"tailRun":2,"tailChar":7,"width":0.0,"ascent":0.0,"lineHeight":0.0,)"
       R"("syntheticFallback":false,"runAdvances":[],"clusterAdvances":[],"bidiSlices":[]})"},
      {"[0,0,0,0,0,0,0,false,null,null,null,[],[],[],0]", "error: invalid length 15, expected 14 elements in sequence"},
      {"7", "error: invalid type: integer `7`, expected struct LineIn"},
  });
  // Inside an inline shape the painter reads again, straight from its value.
  EXPECT_EQ(direct<LineIn>("[0,0,0,0,0,0,0,false,null,null,null,[],[],[],0]"),
            "error: invalid length 15, expected fewer elements in array");
  // The same text given to in_union above fails with "expected 2 elements in sequence". Both ways
  // of reading refuse the surplus element; the wording alone differs, so each path needs its own
  // expected text.
  EXPECT_EQ(direct<ParagraphExtentIn>("[[],1,2]"), "error: invalid length 3, expected fewer elements in array");
}

// Members left out of an advance or a slice stay absent instead of becoming zero.
// MeasuredPieceOrder relies on this: an entry without its advance has to be told apart from one
// with an advance of 0.
TEST(TypesetLines, AdvancesAndSlices) {
  // A null counts as absent, so "logicalOrder":null leaves just the advance. The positions are
  // runIndex, startChar, endChar, advance and logicalOrder, and the list may end before the last
  // of them.
  expect_rows(in_union<TypesetRunAdvanceIn>, {
      {"{}", "ok {}"},
      {"[]", "ok {}"},
      {"[1,0,4,23.5]", R"(ok {"runIndex":1,"startChar":0,"endChar":4,"advance":23.5})"},
      {"[1,0,4,23.5,null,0]", "error: invalid length 6, expected 5 elements in sequence"},
      {R"({"logicalOrder":null,"advance":12})", R"(ok {"advance":12.0})"},
      {R"({"runIndex":-1})", "error: invalid value: integer `-1`, expected usize"},
      {R"({"startChar":3.5})", "error: invalid type: floating point `3.5`, expected usize"},
      {R"({"logicalOrder":-1})", "error: invalid value: integer `-1`, expected u64"},
      {R"({"advance":"12"})", R"(error: invalid type: string "12", expected f64)"},
      {"true", "error: invalid type: boolean `true`, expected struct TypesetRunAdvanceIn"},
  });
  // Here the fifth position is xOffset, with bidiLevel sixth and logicalOrder seventh. Levels take
  // the full u8 range from 0 to 255, with no narrower check on what makes a sensible level.
  expect_rows(in_union<TypesetClusterAdvanceIn>, {
      {R"({"bidiLevel":255,"xOffset":-2})", R"(ok {"xOffset":-2.0,"bidiLevel":255})"},
      {R"({"bidiLevel":256})", "error: invalid value: integer `256`, expected u8"},
      // A slice's key means nothing on a cluster.
      {R"({"visualOrder":"x","runIndex":0})", R"(ok {"runIndex":0})"},
      {"[0,0,1,5.5,10.25,1,3]",
       R"(ok {"runIndex":0,"startChar":0,"endChar":1,"advance":5.5,"xOffset":10.25,"bidiLevel":1,"logicalOrder":3})"},
      {"[0,0,1,5.5,10.25,1,3,0]", "error: invalid length 8, expected 7 elements in sequence"},
  });
  // A slice has seven positions like a cluster, but they differ from the fifth on: bidiLevel,
  // visualOrder, logicalOrder. The same array would therefore read differently as a cluster. An
  // xOffset is skipped whatever its type.
  expect_rows(in_union<TypesetBidiSliceIn>, {
      {R"({"xOffset":[1],"visualOrder":2})", R"(ok {"visualOrder":2})"},
      {"[0,0,1,5.5,1,2,3]",
       R"(ok {"runIndex":0,"startChar":0,"endChar":1,"advance":5.5,"bidiLevel":1,"visualOrder":2,"logicalOrder":3})"},
      {R"({"bidiLevel":-1})", "error: invalid value: integer `-1`, expected u8"},
  });
}

// Offsets become whole thousandths, so that pieces sort by integers: 10.0004 gives 10000.4 and
// rounds to 10000, 10.0006 gives 10000.6 and rounds to 10001. Negative offsets and NaN go to 0,
// and what exceeds 64 bits goes to kMax.
TEST(TypesetLines, ClusterOrderKeys) {
  // The last row scales to 2^64, one more than kMax. Casting a double that large to uint64_t is
  // undefined in C++, so the limit has to be applied before the cast and has to include that exact
  // value.
  const struct {
    double x_offset;
    uint64_t key;
  } rows[] = {
      {10.0004, 10000}, {10.0006, 10001}, {0.0625, 63},  // 62.5: a half rounds away from zero
      {0, 0}, {-0.0, 0}, {-3, 0}, {std::nan(""), 0},
      {1e15, 1000000000000000000ull}, {1e300, kMax}, {std::numeric_limits<double>::infinity(), kMax},
      {18446744073709551.616, kMax},
  };
  for (const auto& row : rows) EXPECT_EQ(cluster_order_key(row.x_offset), row.key) << row.x_offset;
}

// A line's pieces written as run:start-end@key/level/logical, in placing order; "estimated" when
// the painter must order the line itself.
std::string pieces(std::string_view line_text, const std::vector<RunIn>& runs, uint8_t base_level = 0) {
  auto line = json::read_json_content<LineIn>(json::value_to_content(testing::normalised(line_text)));
  if (!line.ok()) return "unread: " + line.error().to_string();
  // Starts with a stale piece on purpose. A run that succeeds has to replace it, or it would show
  // up in the text, and one that gives up has to leave the list empty.
  std::vector<LinePiece> out{LinePiece{}};
  if (!measured_line_pieces(*line, runs, base_level, out)) return out.empty() ? "estimated" : "estimated, not emptied";
  std::string shown;
  for (const LinePiece& p : out) {
    if (!shown.empty()) shown += ' ';
    // A missing logical order is written as "-", so it can't be mistaken for an order of 0.
    shown += std::to_string(p.run_index) + ':' + std::to_string(p.start_char) + '-' + std::to_string(p.end_char) + '@' +
             std::to_string(p.order_key) + '/' + std::to_string(p.bidi_level) + '/' +
             (p.logical_order ? std::to_string(*p.logical_order) : "-");
  }
  return shown;
}

// Three sources are tried in turn: bidi slices, then clusters, then run advances. A source that is
// present but incomplete ends in "estimated" and does not fall through to the next, as the slice
// rows with full clusters beside them show.
TEST(TypesetLines, MeasuredPieceOrder) {
  // Run 0 carries a level and a logical order of its own, run 1 has neither, and run 2 is a tab.
  // The paragraph level passed below is 1, unlike the 3 and 5 of the runs, so the shown level
  // tells where it came from.
  TextRunIn formatted;
  formatted.text = "abcdef";
  formatted.properties.bidi_level = 3;
  formatted.properties.logical_order = 9;
  TabRunIn tab;
  tab.properties.bidi_level = 5;
  tab.properties.logical_order = 8;  // only a text run lends its logical order
  const std::vector<RunIn> runs = {formatted, TextRunIn{}, tab};
  // The first two entries get the keys 10001 and 10000 from their offsets. The third has no offset
  // and takes its index, 2, so it is placed ahead of both. None has the fifth and sixth members
  // filled in the way that would borrow run 0's level 3: without a level of its own, a cluster
  // shows the paragraph's 1.
  const std::string clusters = R"("clusterAdvances":[[0,0,1,4,10.0006],[0,1,2,4,10.0004,1],[1,0,1,4]])";
  // List order decides here, giving the keys 0, 1 and 2. The entry for run 0 has a logical order
  // of 7, which wins over the run's 9.
  const std::string runs_advanced = R"("runAdvances":[[1,0,1,4],[0,0,2,4,7],[2,0,0,48]])";
  const auto line = [](const std::string& lists) { return "{" + lists + "}"; };
  expect_rows([&](std::string_view text) { return pieces(text, runs, 1); }, {
      {"{}", "estimated"},
      // Slices win wherever they are complete, ordered by visualOrder, ties in list order.
      {line(R"("bidiSlices":[[0,0,1,2,1,2],[0,1,2,2,null,0],[0,2,3,2,2,1],[1,0,1,2,0,0]],)" + clusters),
       "0:1-2@0/1/9 1:0-1@0/0/- 0:2-3@1/2/9 0:0-1@2/1/9"},
      {line(R"("bidiSlices":[[0,0,1,2],[0,1,2]],)" + clusters), "estimated"},
      {line(R"("bidiSlices":[{"runIndex":0,"startChar":0,"endChar":1}],)" + clusters), "estimated"},
      // Clusters by xOffset, those without one by their place in the list.
      {line(clusters + "," + runs_advanced), "1:0-1@2/1/- 0:1-2@10000/1/9 0:0-1@10001/1/9"},
      {line(R"("clusterAdvances":[[3,0,1,4]],)" + runs_advanced), "estimated"},
      // Run advances in list order, each at its run's own level, else the paragraph's.
      {line(runs_advanced), "1:0-1@0/1/- 0:0-2@1/3/7 2:0-0@2/5/-"},
      {line(R"("runAdvances":[[3,0,1,4]])"), "estimated"},
      {line(R"("runAdvances":[[0,0,1]])"), "estimated"},
  });
  // With no runs, each runIndex is out of range, and the line is left to the painter's own
  // ordering.
  EXPECT_EQ(pieces(line(runs_advanced), {}), "estimated");
}

// A character of two units is taken whole or not at all: 1..2 and 2..3 each cover half of the
// emoji and give nothing, and 0..2 gives just "a". Ends past the text are cut to it, and a start
// past its end gives an empty slice.
TEST(Utf16Addressing, RangesTakeWholeCharacters) {
  // The literal is split before "b" because b is a hex digit and would otherwise be read as part
  // of the \x80 escape.
  const std::string text = "a\xF0\x9F\x98\x80"  "b";  // a, U+1F600 (two units), b
  const struct {
    uint64_t start, end;
    std::string_view slice;
  } rows[] = {
      {1, 3, "\xF0\x9F\x98\x80"}, {1, 2, ""}, {2, 3, ""}, {2, 4, "b"}, {0, 2, "a"}, {0, 4, text},
      {0, kMax, text}, {3, kMax, "b"}, {4, 4, ""}, {3, 1, ""}, {kMax, kMax, ""}, {kMax, 0, ""}, {9, 12, ""},
  };
  const Utf16Text indexed(text);
  EXPECT_EQ(indexed.units(), 4u);
  for (const auto& row : rows) {
    EXPECT_EQ(utf16_slice(text, row.start, row.end), row.slice) << row.start << ".." << row.end;
    EXPECT_EQ(indexed.slice(row.start, row.end), row.slice) << row.start << ".." << row.end;
  }
  // A byte that begins no character counts one unit, as the counters count it.
  EXPECT_EQ(utf16_slice("x\xFFy", 1, 2), "\xFF");
  // Units are not bytes: the accented letter takes two bytes but one unit, so 1..2 is the "t" at
  // byte 2.
  EXPECT_EQ(utf16_slice("\xC3\xA9t\xC3\xA9", 1, 2), "t");
}

// The marks of a long text find the same ranges as a walk from its start.
TEST(Utf16Addressing, LongTextsCutAsWalked) {
  std::string text;
  // Each round of three adds 2 + 1 + 1 units, so 100 rounds give 400; the broken tail below brings
  // the total to 403.
  for (int i = 0; i < 300; ++i) text += i % 3 == 0 ? "\xF0\x9F\x98\x80" : (i % 3 == 1 ? "\xD7\x90" : "q");
  text += "\xFF\xE2\x82";  // a byte that begins nothing, then a sequence cut short: three units
  const Utf16Text indexed(text);
  const uint64_t units = indexed.units();
  ASSERT_EQ(units, 403u);
  // Uneven steps sample the pairs instead of trying them all. Starts run 0, 1, 3, 4, 6 and so on,
  // and ends reach past the text: from start 4 they step by five up to 404, one beyond the last
  // unit.
  for (uint64_t start = 0; start <= units + 1; start += 1 + start % 3) {
    for (uint64_t end = start; end <= units + 1; end += 1 + end % 5) {
      ASSERT_EQ(indexed.slice(start, end), utf16_slice(text, start, end)) << start << ".." << end;
    }
  }
  std::string long_text;
  // One unit and two units alternate, so 400 characters make 600 units, and units 2, 65 and 599
  // are second halves of a pair.
  for (int i = 0; i < 400; ++i) long_text += i % 2 ? "\xF0\x9F\x98\x80" : "\xD7\x90";
  const Utf16Text long_indexed(long_text);
  for (uint64_t start : {0ull, 1ull, 2ull, 63ull, 64ull, 65ull, 255ull, 256ull, 599ull, 600ull}) {
    // A braced list in a range-for needs a single element type. kMax is uint64_t, which is not
    // unsigned long long on all platforms, so the other values are converted explicitly.
    for (uint64_t end : {uint64_t{0}, uint64_t{3}, uint64_t{64}, uint64_t{66}, uint64_t{129}, uint64_t{300}, uint64_t{599}, uint64_t{600}, uint64_t{601}, kMax}) {
      ASSERT_EQ(long_indexed.slice(start, end), utf16_slice(long_text, start, end)) << start << ".." << end;
    }
  }
}

// The tail run is included in the count, so head 0 and tail 2 give three runs. A tail past the
// last run is cut back to it, while a head past it, or after the tail, gives 0+0.
TEST(Utf16Addressing, LineRunsAndBounds) {
  const auto runs_of = [](uint64_t head, uint64_t tail, size_t count) {
    LineIn line;
    line.head_run = head;
    line.tail_run = tail;
    const LineRuns r = line_runs(line, count);
    return std::to_string(r.first) + "+" + std::to_string(r.count);
  };
  EXPECT_EQ(runs_of(0, 2, 3), "0+3");
  EXPECT_EQ(runs_of(1, 1, 3), "1+1");
  EXPECT_EQ(runs_of(2, 1, 3), "0+0");
  EXPECT_EQ(runs_of(3, 5, 3), "0+0");
  // Working out tail + 1 first would wrap to 0 here, so the tail has to be cut to the run count
  // before the length is taken.
  EXPECT_EQ(runs_of(1, kMax, 3), "1+2");
  EXPECT_EQ(runs_of(kMax, kMax, 3), "0+0");
  EXPECT_EQ(runs_of(0, 0, 0), "0+0");

  // A line from run 1, unit 2 to run 3, unit 5. The head run is open at its end, a run in between
  // is taken whole, and the tail run starts at 0.
  LineIn line;
  line.head_run = 1;
  line.head_char = 2;
  line.tail_run = 3;
  line.tail_char = 5;
  const auto range = [&](size_t run) {
    const Utf16Range r = line_range_in_run(line, run);
    return std::to_string(r.start) + ".." + std::to_string(r.end);
  };
  EXPECT_EQ(range(1), "2..18446744073709551615");
  EXPECT_EQ(range(2), "0..18446744073709551615");
  EXPECT_EQ(range(3), "0..5");
  // When the line starts and ends in one run, both offsets apply to it.
  line.tail_run = 1;
  EXPECT_EQ(range(1), "2..5");
  // A head offset at the top of the range selects nothing of its run.
  line.head_char = kMax;
  EXPECT_EQ(utf16_slice("abc", line_range_in_run(line, 1).start, line_range_in_run(line, 1).end), "");
}

}  // namespace
}  // namespace qmd::build_input::typeset_lines_test
