// The border, width, edge and floating-position records that table cells, tables and drawings
// share, read from buffered values as the blocks that hold them hand them over.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "json/content.hpp"
#include "layout_input/table_borders_io.hpp"
#include "support/layout_reading.hpp"

namespace qmd::layout::table_borders_test {
namespace {

// In the tables below each text is one that must be refused, and `outcome` is the exact error
// expected for it.
struct Case {
  std::string_view text;
  std::string_view outcome;
};

TEST(CellBordersRead, SidesAndSpecs) {
  // The sides stand in the order top, right, bottom, left, both in the record and in its array
  // form.
  EXPECT_EQ(*read_cell_borders(buffered(R"({"top":{"width":0.5,"color":"#ff0000","style":"single"}})")),
            (CellBorders{CellBorderSpec{0.5, std::string("#ff0000"), std::string("single")}, {}, {}, {}}));
  // A null side is absent, while `{}` is a border that is present with nothing set. The two must
  // not be merged, as just the second gives the cell a border record.
  EXPECT_EQ(*read_cell_borders(buffered(R"({"left":null,"right":{}})")),
            (CellBorders{{}, CellBorderSpec{}, {}, {}}));
  EXPECT_EQ(*read_buffered_cell_borders(buffered("null")), std::nullopt);
  EXPECT_EQ(*read_cell_border_spec(buffered(R"({"width":1,"color":"c","size":9})")),
            (CellBorderSpec{1.0, std::string("c"), {}}));
  // A spec given as an array needs its three values, with null for an unset one; two are refused
  // in the cases below.
  EXPECT_EQ(*read_buffered_cell_border_spec(buffered(R"([1,"c","dashed"])")),
            (CellBorderSpec{1.0, std::string("c"), std::string("dashed")}));

  // A fault inside a side is reported in the spec's own words, without saying which side held it.
  // A repeated side is refused even when both values are equal.
  const Case cases[] = {
      {R"({"top":{"width":"1"}})", "invalid type: string \"1\", expected f64"},
      {R"({"top":{},"top":{}})", "duplicate field `top`"},
      {R"({"top":[1,"c"]})", "invalid length 2, expected struct CellBorderSpec with 3 elements"},
      {R"({"top":[1,"c","s",null]})", "invalid length 4, expected 3 elements in sequence"},
      {R"({"top":true})", "invalid type: boolean `true`, expected struct CellBorderSpec"},
      {"[null,null,null]", "invalid length 3, expected struct CellBorders with 4 elements"},
      {R"("all")", "invalid type: string \"all\", expected struct CellBorders"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(read_cell_borders(buffered(c.text))), c.outcome) << c.text;
}

TEST(BoxEdgesRead, EverySideRequired) {
  EXPECT_EQ(*read_box_edges(buffered(R"({"top":4,"right":4,"bottom":4,"left":4})")), (BoxEdges{4, 4, 4, 4}));
  EXPECT_EQ(*read_box_edges(buffered("[1,2,3,4.5]")), (BoxEdges{1, 2, 3, 4.5}));
  EXPECT_EQ(*read_buffered_box_edges(buffered("null")), std::nullopt);
  // Missing sides are reported in field order, so `{"top":1,"bottom":1}` names `right` although
  // `left` is missing too. Null does not stand for a missing number: it is a type error in both
  // the object and the array form.
  const Case cases[] = {
      {"{}", "missing field `top`"},
      {R"({"top":1,"bottom":1})", "missing field `right`"},
      {R"({"top":null,"right":1,"bottom":1,"left":1})", "invalid type: null, expected f64"},
      {"[1,2,3]", "invalid length 3, expected struct BoxEdges with 4 elements"},
      {"[1,2,3,null]", "invalid type: null, expected f64"},
      {"[1,2,3,4,5]", "invalid length 5, expected 4 elements in sequence"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(read_box_edges(buffered(c.text))), c.outcome) << c.text;
}

TEST(PreferredWidthRead, ArrayMayStopShort) {
  EXPECT_EQ(*read_preferred_width(buffered(R"({"value":50,"type":"pct"})")),
            (PreferredWidth{50.0, std::string("pct")}));
  EXPECT_EQ(*read_preferred_width(buffered("{}")), PreferredWidth{});
  // Both fields may be left off the end of the array, so `[]` equals `{}`. Borders and box edges,
  // by contrast, insist on their full length.
  EXPECT_EQ(*read_preferred_width(buffered("[]")), PreferredWidth{});
  EXPECT_EQ(*read_preferred_width(buffered("[50]")), (PreferredWidth{50.0, {}}));
  // Null skips the value to reach the type behind it. The outer `*` opens the optional that the
  // `read_buffered_` form adds.
  EXPECT_EQ(**read_buffered_preferred_width(buffered(R"([null,"auto"])")), (PreferredWidth{{}, std::string("auto")}));
  EXPECT_EQ(*read_buffered_preferred_width(buffered("null")), std::nullopt);
  const Case cases[] = {
      {R"(["x"])", "invalid type: string \"x\", expected f64"},
      {R"([1,"dxa",3])", "invalid length 3, expected 2 elements in sequence"},
      {"5", "invalid type: integer `5`, expected struct PreferredWidth"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(read_preferred_width(buffered(c.text))), c.outcome) << c.text;
}

TEST(FloatingTablePositionRead, FieldsKeysAndRefusals) {
  // Sets four of the ten fields and leaves the rest empty, so the comparison also proves that
  // nothing else was filled in.
  FloatingTablePosition four;
  four.horz_anchor = "margin";
  four.tblp_x_spec = "center";
  four.vert_anchor = "text";
  four.tblp_y = 12.0;
  // The integer 12 is accepted for a double field, and the unknown `x` is skipped along with the
  // object it holds.
  EXPECT_EQ(*read_floating_table_position(buffered(
                R"({"horzAnchor":"margin","tblpXSpec":"center","vertAnchor":"text","tblpY":12,"x":{}})")),
            four);
  EXPECT_EQ(*read_buffered_floating_table_position(buffered("null")), std::nullopt);
  // Nine values are refused although each is null and each field is optional in the object form:
  // this array may not stop short.
  const Case cases[] = {
      {"[null,null,null,null,null,null,null,null,null]",
       "invalid length 9, expected struct FloatingTablePosition with 10 elements"},
      {"[null,null,null,null,null,null,null,null,null,null,null]",
       "invalid length 11, expected 10 elements in sequence"},
      {R"("left")", "invalid type: string \"left\", expected struct FloatingTablePosition"},
      {R"({"tblpX":1,"tblpX":1})", "duplicate field `tblpX`"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(read_floating_table_position(buffered(c.text))), c.outcome) << c.text;
  }

  // These stand in field order, the order that the array form and the matcher's indexes share.
  const std::string_view keys[] = {"horzAnchor", "tblpX", "tblpXSpec", "vertAnchor", "tblpY", "tblpYSpec",
                                   "topFromText", "rightFromText", "bottomFromText", "leftFromText"};
  for (size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(match_floating_table_position_field(keys[i]), i);
  // Near misses: an empty key, wrong case, one letter short and one letter long. Each must give
  // 10, the field count, rather than match by prefix.
  for (std::string_view other : {"", "tblpx", "tblpXSpe", "leftFromTextX"}) {
    EXPECT_EQ(match_floating_table_position_field(other), 10u) << other;
  }
}

}  // namespace
}  // namespace qmd::layout::table_borders_test
