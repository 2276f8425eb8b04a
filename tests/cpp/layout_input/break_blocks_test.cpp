// Block identities, content-control groups and the three break blocks, read from buffered
// values as the block union hands them over, and the group writers.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "json/content.hpp"
#include "layout_input/block_parts_io.hpp"
#include "layout_input/break_blocks_io.hpp"
#include "support/layout_reading.hpp"

namespace qmd::layout::break_blocks_test {
namespace {

// One input that must be refused and the exact message expected for it. Both are views, so rows
// have to point at literals that outlive the table.
struct Refusal {
  std::string_view text;
  std::string_view message;
};

// The single message for an id that is neither a number nor a string; the column break cases
// expect it for a null id too.
constexpr std::string_view kNoVariant = "data did not match any variant of untagged enum BlockId";

TEST(BlockIdRead, NumbersAndTextsOnly) {
  // All three spellings become the double 3, so they name the same block. The quoted "3" below
  // stays text and is a different id.
  for (std::string_view three : {"3", "3.0", "3e0"}) EXPECT_EQ(*read_block_id(buffered(three)), BlockId(3.0)) << three;
  EXPECT_EQ(*read_block_id(buffered(R"("3")")), BlockId(std::string("3")));
  EXPECT_EQ(*read_block_id(buffered(R"("")")), BlockId(std::string()));
  for (std::string_view other : {"null", "true", "[]", "{}"}) {
    EXPECT_EQ(outcome(read_block_id(buffered(other))), kNoVariant) << other;
  }
  std::string out;
  write_block_id(out, BlockId(7.0));
  out += ",";
  write_block_id(out, BlockId(std::string("p\"1")));
  // Numeric ids are held as doubles, so 7 is written as 7.0, and a quote inside a text id is
  // escaped.
  EXPECT_EQ(out, R"(7.0,"p\"1")");
}

TEST(SdtGroupRead, FieldsAndRefusals) {
  // Only id and sdtType are required, members may come in any order, and the unknown "placeholder"
  // is skipped.
  auto only_required = read_sdt_group_list(buffered(R"([{"sdtType":"richText","id":"g1","placeholder":1}])"));
  ASSERT_TRUE(only_required.ok());
  EXPECT_EQ(*only_required, (std::vector<SdtGroup>{SdtGroup{"g1", "richText"}}));
  // The array form gives all twelve fields by position, with null standing for an unset one.
  // Repeated keys inside properties are allowed: "a" is first 2, then 3, and 3 is kept.
  auto full = read_sdt_group_list(buffered(
      R"([["g","t","tag","alias","sdtLocked",true,false,null,-7,7,null,{"b":1,"a":2,"a":3}]])"));
  ASSERT_TRUE(full.ok()) << outcome(full);
  const SdtGroup& g = full->at(0);
  EXPECT_EQ(g.lock, "sdtLocked");
  EXPECT_EQ(g.checked, true);
  EXPECT_FALSE(g.repeating_item);
  EXPECT_EQ(g.control_id, -7);
  EXPECT_FALSE(g.control_state);
  std::string out;
  // Unset fields are left out of the written object, so repeating_item and control_state do not
  // appear, while the false for "bound" does. The properties come out sorted by key.
  write_sdt_group(out, g);
  EXPECT_EQ(out, R"({"id":"g","sdtType":"t","tag":"tag","alias":"alias","lock":"sdtLocked","checked":true,)"
                 R"("bound":false,"controlId":-7,"pos":7,"properties":{"a":3,"b":1}})");

  // An i64 field takes integers only, so 7.0 is refused though it is whole, and
  // 9223372036854775808 is one above the largest i64. A repeated field is refused even if the
  // second value is null, unlike repeated keys inside properties. Too short an array names the
  // struct and its 12 elements, while too long a one gets a different wording.
  const Refusal cases[] = {
      {"[{}]", "missing field `id`"},
      {R"([{"id":"g"}])", "missing field `sdtType`"},
      {R"([{"id":"g","sdtType":"t","controlId":7.0}])", "invalid type: floating point `7.0`, expected i64"},
      {R"([{"id":"g","sdtType":"t","controlId":9223372036854775808}])",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"([{"id":"g","sdtType":"t","checked":"true"}])", "invalid type: string \"true\", expected a boolean"},
      {R"([{"id":"g","sdtType":"t","tag":"a","tag":null}])", "duplicate field `tag`"},
      {R"([{"id":"g","sdtType":"t"},7])", "invalid type: integer `7`, expected struct SdtGroup"},
      {"[null]", "invalid type: null, expected struct SdtGroup"},
      {R"([["g","t"]])", "invalid length 2, expected struct SdtGroup with 12 elements"},
      {R"([["g","t",null,null,null,null,null,null,null,null,null,null,null]])",
       "invalid length 13, expected 12 elements in sequence"},
      {"{}", "invalid type: map, expected a sequence"},
  };
  for (const Refusal& c : cases) EXPECT_EQ(outcome(read_sdt_group_list(buffered(c.text))), c.message) << c.text;
  // null and an empty list stay apart: null means no list was given, [] means a list with no
  // groups.
  EXPECT_EQ(*read_buffered_sdt_group_list(buffered("null")), std::nullopt);
  EXPECT_EQ(*read_buffered_sdt_group_list(buffered("[]")), std::vector<SdtGroup>{});
}

TEST(SdtGroupWrite, Field) {
  std::string out;
  write_sdt_groups_field(out, std::vector<SdtGroup>{});
  EXPECT_EQ(out, R"("sdtGroups":[])");
  out.clear();
  write_sdt_groups_field(out, std::vector<SdtGroup>{SdtGroup{"a", "b"}, SdtGroup{"c", "d"}});
  EXPECT_EQ(out, R"("sdtGroups":[{"id":"a","sdtType":"b"},{"id":"c","sdtType":"d"}])");
  out.clear();
  // The field writer keeps that difference: an absent list is written as null and not left out,
  // and an empty one as [].
  write_sdt_groups_field(out, std::nullopt);
  EXPECT_EQ(out, R"("sdtGroups":null)");
}

TEST(BreakBlockRead, PageAndColumnBreaks) {
  // Members the block does not know, here "other" with nested content, are skipped without an
  // error.
  auto page = read_page_break_block(buffered(R"({"id":"p1","other":[{"x":1}]})"));
  ASSERT_TRUE(page.ok());
  EXPECT_EQ(*page, (PageBreakBlock{std::nullopt, BlockId(std::string("p1")), std::nullopt, std::nullopt}));
  // By position the fields are the groups, the id, pmStart and pmEnd, so the leading null stands
  // for the groups.
  auto column = read_column_break_block(buffered(R"([null,"c",3,9])"));
  ASSERT_TRUE(column.ok());
  EXPECT_EQ(*column, (ColumnBreakBlock{std::nullopt, BlockId(std::string("c")), 3.0, 9.0}));
  // An integer and a whole float give the same double position.
  EXPECT_EQ(read_page_break_block(buffered(R"({"id":1,"pmStart":12})"))->pm_start,
            read_page_break_block(buffered(R"({"id":1,"pmStart":12.0})"))->pm_start);
  EXPECT_EQ(read_page_break_block(buffered(R"({"id":1,"sdtGroups":[]})"))->sdt_groups, std::vector<SdtGroup>{});
  // A missing id and a null id fail differently: the first is a missing field, the second a value
  // no id form accepts. Numbers in quotes are not converted.
  const Refusal cases[] = {
      {"{}", "missing field `id`"},
      {R"({"id":null})", kNoVariant},
      {R"({"id":1,"pmStart":"3"})", "invalid type: string \"3\", expected f64"},
      {R"({"id":1,"pmEnd":1,"pmEnd":1})", "duplicate field `pmEnd`"},
      {R"([null,"c"])", "invalid length 2, expected struct ColumnBreakBlock with 4 elements"},
      {R"([null,"c",3,9,0])", "invalid length 5, expected 4 elements in sequence"},
  };
  for (const Refusal& c : cases) EXPECT_EQ(outcome(read_column_break_block(buffered(c.text))), c.message) << c.text;
}

TEST(BreakBlockRead, SectionBreaks) {
  auto plain = read_section_break_block(buffered(R"({"id":4})"));
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(*plain, SectionBreakBlock{.id = BlockId(4.0)});
  // The kind may be a map whose single key names it. Sizes and margins may be arrays, but the
  // margins array needs all six places, with null for the two optional ones. Orientation is free
  // text, so "sideways" is kept.
  auto full = read_section_break_block(buffered(
      R"({"id":"s","type":{"oddPage":{}},"pageSize":[612,792],"orientation":"sideways",)"
      R"("margins":[1,2,3,4,null,null],"columns":{"count":2,"gap":10}})"));
  ASSERT_TRUE(full.ok()) << outcome(full);
  EXPECT_EQ(full->type, SectionBreakKind::odd_page);
  EXPECT_EQ(full->page_size, (Size{612, 792}));
  EXPECT_EQ(full->orientation, "sideways");
  EXPECT_EQ(full->columns->gap, 10.0);
  // Kind names match by exact case, so "OddPage" is refused. A map kind needs exactly one key, and
  // the empty map gets its own message.
  const Refusal cases[] = {
      {R"({"id":1,"type":1})", "invalid type: integer `1`, expected string or map"},
      {R"({"id":1,"type":{}})", "invalid value: map, expected map with a single key"},
      {R"({"id":1,"type":"OddPage"})",
       "unknown variant `OddPage`, expected one of `continuous`, `nextPage`, `evenPage`, `oddPage`, `nextColumn`"},
      {R"({"id":1,"pageSize":{"w":1}})", "missing field `h`"},
      {R"({"id":1,"margins":[1,2,3,4]})", "invalid length 4, expected struct PageMargins with 6 elements"},
      {R"({"id":1,"orientation":7})", "invalid type: integer `7`, expected a string"},
      {R"([null,1,null,null,null,null])", "invalid length 6, expected struct SectionBreakBlock with 7 elements"},
  };
  for (const Refusal& c : cases) EXPECT_EQ(outcome(read_section_break_block(buffered(c.text))), c.message) << c.text;
}

// The same break records as a second description of them lists its cases.
TEST(BreakBlockRead, SecondListOfCases) {
  // The value under the kind's key may be null as well as an empty map.
  EXPECT_EQ(read_section_break_block(buffered(R"({"id":1,"type":{"nextPage":null}})"))->type,
            SectionBreakKind::next_page);
  EXPECT_FALSE(read_section_break_block(buffered(R"({"id":1,"type":null,"pageSize":null})"))->type);
  EXPECT_EQ(read_section_break_block(buffered(R"({"id":1,"orientation":""})"))->orientation, "");
  // Written as an object, margins may leave the two optional members out, where the array form
  // would be refused as too short. The values land in the order top, right, bottom, left.
  EXPECT_EQ(read_section_break_block(buffered(R"({"id":1,"margins":{"top":1,"right":2,"bottom":3,"left":4}})"))
                ->margins,
            (PageMargins{1, 2, 3, 4, std::nullopt, std::nullopt}));
  // Members that belong to section breaks are unknown to a page break, so they are skipped along
  // with their values.
  EXPECT_TRUE(read_page_break_block(buffered(R"({"id":1,"type":"oddPage","pageSize":7,"columns":[]})")).ok());
  EXPECT_EQ(read_section_break_block(buffered(R"([null,"s",null,null,null,null,null])"))->id,
            BlockId(std::string("s")));
  const std::pair<std::string_view, std::string_view> section_cases[] = {
      {R"({"id":1,"margins":{"top":1,"right":2,"bottom":3}})", "missing field `left`"},
      {R"({"id":1,"columns":{"count":1}})", "missing field `gap`"},
      {R"({"id":1,"orientation":1})", "invalid type: integer `1`, expected a string"},
      {R"({"id":1,"type":null,"type":"oddPage"})", "duplicate field `type`"},
      {R"([null,"s",null,null,null,null])", "invalid length 6, expected struct SectionBreakBlock with 7 elements"},
  };
  for (const auto& [text, message] : section_cases) {
    EXPECT_EQ(outcome(read_section_break_block(buffered(text))), message) << text;
  }
  // Page and column breaks have the same four places, but each message must name its own struct.
  EXPECT_EQ(outcome(read_page_break_block(buffered(R"([null,"p",1])"))),
            "invalid length 3, expected struct PageBreakBlock with 4 elements");
  EXPECT_EQ(outcome(read_page_break_block(buffered(R"({"id":1,"pmStart":"12"})"))),
            "invalid type: string \"12\", expected f64");
}

}  // namespace
}  // namespace qmd::layout::break_blocks_test
