// The paragraph properties a table style gives a cell: which conditional regions apply under
// the table look and band sizes, and the order in which they are laid over one another.
#include <gtest/gtest.h>

#include <string>

#include "seeding/paragraph_formatting.hpp"
#include "seeding/table_seeding.hpp"
#include "table_test_json.hpp"

namespace qmd::seeding::conditional_formatting_test {
namespace {

using json::Value;

// Each region sets its own name and "last", so the result shows every region that applied and
// which one was laid last.
std::string style_with_regions(const std::string& tbl_pr = "{}") {
  std::string regions;
  for (const char* name : {"band1Horz", "band2Horz", "band1Vert", "band2Vert", "firstCol", "lastCol", "firstRow",
                           "lastRow", "nwCell", "neCell", "swCell", "seCell"}) {
    if (!regions.empty()) regions += ",";
    regions += std::string("{\"type\":\"") + name + "\",\"pPr\":{\"" + name + "\":1,\"last\":\"" + name + "\"}}";
  }
  return "{\"pPr\":{\"base\":1},\"tblPr\":" + tbl_pr + ",\"tblStylePr\":[" + regions + "]}";
}

// The applied regions in key order, then "> last".
std::string regions_of(const std::optional<Value>& props) {
  if (!props) return "absent";
  if (!props->is_object()) return json::value_to_text(*props);
  std::string out;
  std::string last;
  for (const auto& m : props->as_object()) {
    if (m.key == "base") continue;
    if (m.key == "last") {
      last = m.value.as_string();
      continue;
    }
    out += m.key + " ";
  }
  return out + "> " + last;
}

// A table of `rows` rows of `columns` cells of span 1, with the formatting given.
std::string table_text(int rows, int columns, const std::string& formatting = "{}", const std::string& first_row_formatting = "{}") {
  std::string cells;
  for (int c = 0; c < columns; ++c) cells += std::string(c ? "," : "") + "{}";
  std::string out = "{\"formatting\":" + formatting + ",\"rows\":[";
  for (int r = 0; r < rows; ++r) {
    out += std::string(r ? "," : "") + "{\"formatting\":" + (r == 0 ? first_row_formatting : "{}") + ",\"cells\":[" +
           cells + "]}";
  }
  return out + "]}";
}

struct Cell {
  uint64_t row, start, next;
  const char* regions;
};

void expect_cells(const std::string& table_json, const std::string& style_json, uint64_t columns,
                  std::initializer_list<Cell> cells) {
  const Value table = parsed(table_json);
  const Value style = parsed(style_json);
  for (const Cell& c : cells) {
    EXPECT_EQ(regions_of(conditional_paragraph_properties(table, &style, c.row, c.start, c.next, columns)), c.regions)
        << "row " << c.row << " column " << c.start << " of " << table_json;
  }
}

TEST(ConditionalParagraphProperties, WithoutRegionsTheStyleGivesItsOwnProperties) {
  const Value table = parsed(table_text(2, 2));
  EXPECT_FALSE(conditional_paragraph_properties(table, nullptr, 0, 0, 1, 2));
  const Value not_object = parsed("\"TableGrid\"");
  EXPECT_FALSE(conditional_paragraph_properties(table, &not_object, 0, 0, 1, 2));
  for (const char* style : {R"({"pPr":{"jc":"center"}})", R"({"pPr":{"jc":"center"},"tblStylePr":[]})",
                            R"({"pPr":{"jc":"center"},"tblStylePr":[{"type":"firstRow"},7]})"}) {
    const Value s = parsed(style);
    EXPECT_EQ(text_of(conditional_paragraph_properties(table, &s, 0, 0, 1, 2)), R"({"jc":"center"})") << style;
  }
}

TEST(ConditionalParagraphProperties, LookDecidesTheRegions) {
  // No look anywhere, and the look 04A0 without flags, read as header row and first column.
  for (const char* look : {"{}", R"({"look":{"value":"04A0"}})"}) {
    expect_cells(table_text(4, 3, look), style_with_regions(), 3,
                 {{0, 0, 1, "firstCol firstRow nwCell > nwCell"},
                  {0, 1, 2, "firstRow > firstRow"},
                  {0, 2, 3, "firstRow > firstRow"},
                  {1, 0, 1, "band1Horz firstCol > firstCol"},
                  {1, 1, 2, "band1Horz > band1Horz"},
                  {2, 1, 2, "band2Horz > band2Horz"},
                  {3, 2, 3, "band1Horz > band1Horz"}});
  }
  // 0060 with firstRow false: only the last-row flag is set.
  expect_cells(table_text(3, 2, R"({"look":{"value":"0060","firstRow":false}})"), style_with_regions(), 2,
               {{0, 0, 1, "band1Horz band1Vert > band1Vert"},
                {1, 1, 2, "band2Horz band2Vert > band2Vert"},
                {2, 0, 1, "band1Vert lastRow > lastRow"}});
  // A value that is no hex number reads as 0: every flag clear, both bands on.
  for (const char* look : {R"({"look":{"value":"zz"}})", R"({"look":{"value":"+"}})", R"({"look":{"value":""}})",
                           R"({"look":{"value":"123456789"}})", R"({"look":{"value":20}})"}) {
    expect_cells(table_text(2, 2, look), style_with_regions(), 2,
                 {{0, 0, 1, "band1Horz band1Vert > band1Vert"}, {1, 1, 2, "band2Horz band2Vert > band2Vert"}});
  }
  // A look that is not an object clears every flag too; "+20" is the first-row bit.
  expect_cells(table_text(2, 1, R"({"look":"04A0"})"), style_with_regions(), 1, {{0, 0, 1, "band1Horz band1Vert > band1Vert"}});
  expect_cells(table_text(2, 1, R"({"look":{"value":"+20"}})"), style_with_regions(), 1,
               {{0, 0, 1, "band1Vert firstRow > firstRow"}});
  // The table's look wins over the style's; without one the style's counts.
  expect_cells(table_text(2, 1), style_with_regions(R"({"look":{"value":"0040"}})"), 1,
               {{0, 0, 1, "band1Horz band1Vert > band1Vert"}, {1, 0, 1, "band1Vert lastRow > lastRow"}});
  expect_cells(table_text(2, 1, R"({"look":{"value":"0000"}})"), style_with_regions(R"({"look":{"value":"0040"}})"), 1,
               {{1, 0, 1, "band1Vert band2Horz > band1Vert"}});
}

TEST(ConditionalParagraphProperties, BandSizes) {
  const std::string flags_off = R"("look":{"value":"0400")";
  // Row bands of 2 with the header row: rows 1-2 band 1, rows 3-4 band 2, row 5 band 1.
  expect_cells(table_text(7, 1, "{" + flags_off + ",\"firstRow\":true},\"styleRowBandSize\":2}"), style_with_regions(), 1,
               {{0, 0, 1, "firstRow > firstRow"},
                {1, 0, 1, "band1Horz > band1Horz"},
                {2, 0, 1, "band1Horz > band1Horz"},
                {3, 0, 1, "band2Horz > band2Horz"},
                {4, 0, 1, "band2Horz > band2Horz"},
                {5, 0, 1, "band1Horz > band1Horz"}});
  // Without the header row, rows 0-1 are band 1; the style's band size counts when the table has none.
  expect_cells(table_text(4, 1, "{" + flags_off + "}}"), style_with_regions(R"({"styleRowBandSize":2})"), 1,
               {{0, 0, 1, "band1Horz > band1Horz"}, {1, 0, 1, "band1Horz > band1Horz"}, {2, 0, 1, "band2Horz > band2Horz"}});
  // Band size 0 gives no band; a band size that is not a number counts as 1.
  expect_cells(table_text(3, 1, "{" + flags_off + "},\"styleRowBandSize\":0}"), style_with_regions(), 1,
               {{1, 0, 1, "> "}});
  expect_cells(table_text(3, 1, "{" + flags_off + "},\"styleRowBandSize\":\"2\"}"), style_with_regions(), 1,
               {{1, 0, 1, "band2Horz > band2Horz"}});
  // Column bands of 2 after the first column.
  expect_cells(table_text(1, 6, R"({"look":{"value":"0280"},"styleColBandSize":2})"), style_with_regions(), 6,
               {{0, 0, 1, "firstCol > firstCol"},
                {0, 1, 2, "band1Vert > band1Vert"},
                {0, 2, 3, "band1Vert > band1Vert"},
                {0, 3, 4, "band2Vert > band2Vert"},
                {0, 5, 6, "band1Vert > band1Vert"}});
}

TEST(ConditionalParagraphProperties, CellPositionAndRegionOrder) {
  // gridBefore 1 in a table of 4 columns shifts the three cells to columns 1 to 3.
  const std::string edges = R"({"look":{"firstColumn":true,"lastColumn":true,"noHBand":true,"noVBand":true}})";
  expect_cells(table_text(1, 3, edges, R"({"gridBefore":1})"), style_with_regions(), 4,
               {{0, 0, 1, "> "}, {0, 2, 3, "lastCol > lastCol"}});
  // One row with header and total row flags: the corners come last, the later ones winning.
  expect_cells(table_text(1, 2, R"({"look":{"value":"00E0"}})"), style_with_regions(), 2,
               {{0, 0, 1, "firstCol firstRow lastRow nwCell swCell > swCell"}});
  // Only the first element of a type counts; an undefined region changes nothing.
  const Value table = parsed(table_text(2, 1));
  const Value style = parsed(
      R"({"pPr":{"jc":"left","indentFirstLine":100,"hangingIndent":true},"tblStylePr":[{"type":"firstRow","pPr":{"jc":"center","indentFirstLine":200}},{"type":"firstRow","pPr":{"jc":"right"}},{"type":"nwCell"}]})");
  EXPECT_EQ(text_of(conditional_paragraph_properties(table, &style, 0, 0, 1, 1)),
            R"({"indentFirstLine":200,"jc":"center"})");
}

TEST(ConditionalParagraphProperties, LevelIndentationIsAShallowOverlay) {
  struct Case {
    const char* base;
    const char* overlay;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"indentFirstLine":1,"hangingIndent":true,"numPr":{"a":1}})", R"({"indentFirstLine":2})",
       R"({"indentFirstLine":2,"numPr":{"a":1}})"},
      {R"({"indentFirstLine":1,"hangingIndent":true})", R"({"indentFirstLine":2,"hangingIndent":false})",
       R"({"hangingIndent":false,"indentFirstLine":2})"},
      {R"({"indentFirstLine":1,"hangingIndent":true})", R"({"indentFirstLine":null})",
       R"({"hangingIndent":true,"indentFirstLine":null})"},
      {R"({"numPr":{"a":1}})", R"({"numPr":{"b":2}})", R"({"numPr":{"b":2}})"},
      {nullptr, R"({"jc":"left"})", R"({"jc":"left"})"},
      {"5", R"({"jc":"left"})", R"({"jc":"left"})"},
      {"5", "[]", "5"},
      {nullptr, "7", "absent"},
  };
  for (const Case& c : cases) {
    std::optional<Value> base;
    if (c.base != nullptr) base = parsed(c.base);
    const Value overlay = parsed(c.overlay);
    EXPECT_EQ(text_of(level_indentation(base ? &*base : nullptr, &overlay)), c.expected) << c.base << " " << c.overlay;
  }
}

}  // namespace
}  // namespace qmd::seeding::conditional_formatting_test
