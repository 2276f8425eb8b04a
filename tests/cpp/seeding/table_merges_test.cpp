// Which cells of a table continue a vertical merge, the row spans of the merge origins and the
// cells that get a story.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "seeding/table_merges.hpp"
#include "table_test_json.hpp"

namespace qmd::seeding::table_merges_test {
namespace {

// "r" restart, "c" continue, "-" no mark, "C" the mark "Continue"; a digit after a mark is its
// gridSpan.
std::string cell_json(std::string_view cell) {
  std::string formatting;
  const char mark = cell.empty() ? '-' : cell[0];
  if (mark == 'r') formatting = R"("vMerge":"restart")";
  if (mark == 'c') formatting = R"("vMerge":"continue")";
  if (mark == 'C') formatting = R"("vMerge":"Continue")";
  // The rest of the cell goes into the JSON as it stands, so a case can give a span of any type:
  // "r2.7" is the number 2.7, "--1" is no mark with span -1, and a quoted 2 is a text.
  if (cell.size() > 1) formatting += std::string(formatting.empty() ? "" : ",") + "\"gridSpan\":" + std::string(cell.substr(1));
  return "{\"formatting\":{" + formatting + "}}";
}

// Rows separated by "|", cells by spaces; "x" is a row that is not an object.
json::Value table_of(std::string_view layout) {
  std::string rows;
  size_t pos = 0;
  // Running while the position equals the length lets an empty layout, or one ending in a bar,
  // give a last row without cells. After the last row the position is one past the length, which
  // ends the loop.
  while (pos <= layout.size()) {
    size_t bar = layout.find('|', pos);
    if (bar == std::string_view::npos) bar = layout.size();
    const std::string_view row = layout.substr(pos, bar - pos);
    if (!rows.empty()) rows += ",";
    if (row == "x") {
      rows += "7";
    } else {
      std::string cells;
      size_t c = 0;
      while (c < row.size()) {
        size_t space = row.find(' ', c);
        if (space == std::string_view::npos) space = row.size();
        if (!cells.empty()) cells += ",";
        cells += cell_json(row.substr(c, space - c));
        c = space + 1;
      }
      rows += "{\"cells\":[" + cells + "]}";
    }
    pos = bar + 1;
  }
  return parsed("{\"rows\":[" + rows + "]}");
}

// Entries as "row,column:span" with a "*" for a continuation.
std::string entries(const VerticalMergeMap& map) {
  // The second number of a key is the grid column, not the cell's index: after a cell spanning two
  // columns, the next cell has column 2.
  std::string out;
  for (const auto& [key, e] : map) {
    if (!out.empty()) out += " ";
    out += std::to_string(key.first) + "," + std::to_string(key.second) + ":" + std::to_string(e.row_span) +
           (e.continuation ? "*" : "");
  }
  return out;
}

// The numbers are indices of cells in their source row, so a row "[1]" means that cell 0 continues
// a merge and has no story.
std::string story_lists(const std::vector<std::vector<uint64_t>>& lists) {
  std::string out;
  for (const auto& row : lists) {
    out += "[";
    for (size_t i = 0; i < row.size(); ++i) out += (i ? "," : "") + std::to_string(row[i]);
    out += "]";
  }
  return out;
}

TEST(VerticalMerges, MapAndStoryCellsFollowTheMarks) {
  struct Case {
    const char* name;
    const char* layout;
    const char* map;
    const char* stories;
  };
  // A row made up of continuations alone ends the merges, and its cells count as ordinary ones
  // with stories. In "r2 -|c c -" only the first "c" meets the start of the merge at column 0; the
  // second, at column 1, finds none. In "--1 r -" the first cell takes no column, so the restart
  // also lies at column 0 and the map shows one entry for both, though all three cells keep their
  // stories.
  const Case cases[] = {
      {"two columns, restart then two continues", "r -|c -|c -", "0,0:3 0,1:1 1,0:1* 1,1:1 2,0:1* 2,1:1",
       "[0,1][1][1]"},
      {"one column: whole-row continuation closes the column", "r|c|c", "0,0:1 1,0:1 2,0:1", "[0][0][0]"},
      {"continue with nothing open", "c -|- -|c -", "0,0:1 0,1:1 1,0:1 1,1:1 2,0:1 2,1:1", "[0,1][0,1][0,1]"},
      {"whole-row continuation of two merges", "r r|c c|c c", "0,0:1 0,1:1 1,0:1 1,1:1 2,0:1 2,1:1",
       "[0,1][0,1][0,1]"},
      {"restart below restart starts anew", "r -|r -|c -", "0,0:1 0,1:1 1,0:2 1,1:1 2,0:1* 2,1:1", "[0,1][0,1][1]"},
      {"restart spanning two columns", "r2 -|c c -", "0,0:2 0,2:1 1,0:1* 1,1:1 1,2:1", "[0,1][1,2]"},
      {"a span of 2.7 counts as 2", "r2.7 -|c c -", "0,0:2 0,2:1 1,0:1* 1,1:1 1,2:1", "[0,1][1,2]"},
      {"a span of -1 counts as 0", "--1 r -|c -", "0,0:2 0,1:1 1,0:1* 1,1:1", "[0,1,2][1]"},
      {"a text span counts as 1", "-\"2\" r|- c", "0,0:1 0,1:2 1,0:1 1,1:1*", "[0,1][0]"},
      {"Continue in other case closes the column", "r -|C -|c -", "0,0:1 0,1:1 1,0:1 1,1:1 2,0:1 2,1:1",
       "[0,1][0,1][0,1]"},
      {"a row that is not an object keeps its place", "r -|x|c -", "0,0:2 0,1:1 2,0:1* 2,1:1", "[0,1][][1]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const json::Value table = table_of(c.layout);
    EXPECT_EQ(entries(vertical_merge_map(table)), c.map);
    EXPECT_EQ(story_lists(story_cell_indices(table)), c.stories);
  }
}

TEST(VerticalMerges, TablesWithoutRowsGiveNothing) {
  for (const char* text : {"null", "[]", "{}", "{\"rows\":{}}", "{\"rows\":[]}"}) {
    EXPECT_TRUE(vertical_merge_map(parsed(text)).empty()) << text;
    EXPECT_TRUE(story_cell_indices(parsed(text)).empty()) << text;
  }
  // Rows without an array of cells still hold their place with an empty list, so list positions
  // match row positions.
  EXPECT_EQ(story_lists(story_cell_indices(parsed(R"({"rows":[{},{"cells":5}]})"))), "[][]");
}

TEST(VerticalMerges, SpansSaturateInsteadOfWrapping) {
  struct Case {
    const char* span;
    uint64_t expected;
  };
  // Numbers are cut towards zero and held between 0 and the largest 64-bit value; what is not a
  // number counts as 1. Unlike the table layouts, a span of 0 stays 0 here.
  const Case cases[] = {{"65535", 65535},  {"0", 0},  {"-3", 0},   {"2.7", 2},     {"-0.5", 0},
                        {"1e300", UINT64_MAX}, {"18446744073709551615", UINT64_MAX}, {"true", 1}, {"null", 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(cell_grid_span(parsed(std::string("{\"formatting\":{\"gridSpan\":") + c.span + "}}")), c.expected)
        << c.span;
  }
  // Two cells of the largest span: the second starts at the largest column, not at a wrapped one.
  const json::Value table = parsed(
      R"({"rows":[{"cells":[{"formatting":{"gridSpan":1e300}},{"formatting":{"gridSpan":1e300,"vMerge":"restart"}},{}]}]})");
  // Three cells give two entries: the third cell's start saturates at the same largest column as
  // the second's, so they share a key.
  EXPECT_EQ(entries(vertical_merge_map(table)), "0,0:1 0,18446744073709551615:1");
}

}  // namespace
}  // namespace qmd::seeding::table_merges_test
