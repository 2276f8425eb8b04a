// The paragraph block of the builder's input: the layout input's key table, its object and array
// forms, its held identifier and the content controls around it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_input/paragraph_block_json.hpp"
#include "read_rows.hpp"

namespace qmd::build_input::paragraph_block_test {
namespace {

using testing::direct;
using testing::expect_rows;
using testing::in_union;
using Blocks = std::vector<ParagraphBlockIn>;

// Rows pass through direct: the text is parsed, its integral numbers are normalised, the block is
// read from the value and the written-back text is compared as a string. The written key order
// (sdtGroups, id, paraId, runs, attrs, pmStart, pmEnd) is also the order of positions in the array
// form, so moving a field changes both the expected texts and the meaning of an array.
TEST(ParagraphBlock, KeysFormsAndRefusals) {
  // Only the identifier is required. An absent sdtGroups or runs becomes an empty list but null is
  // refused, while paraId, attrs, pmStart and pmEnd take null as absent. "[]" fails at length 1
  // because position 0 falls back to an empty list and position 1, the identifier, is missing. A
  // pmEnd of 4.0 reads as 4 since normalising comes first, and 9223372036854775808 is one past the
  // largest i64.
  expect_rows(direct<ParagraphBlockIn>, {
      {R"({"id":1})", R"(ok {"sdtGroups":[],"id":1,"runs":[]})"},
      {R"({"pmEnd":4.0,"runs":[{"kind":"lineBreak"}],"id":"p","paraId":"1A2B","pmStart":-3})",
       R"(ok {"sdtGroups":[],"id":"p","paraId":"1A2B","runs":[{"kind":"lineBreak"}],"pmStart":-3,"pmEnd":4})"},
      // The identifier is held as given, null apart from absent.
      {R"({"id":null})", R"(ok {"sdtGroups":[],"id":null,"runs":[]})"},
      {R"({"id":2.5,"Runs":null,"sdtgroups":1,"innerText":[]})", R"(ok {"sdtGroups":[],"id":2.5,"runs":[]})"},
      {R"({"id":{"b":[1],"a":true}})", R"(ok {"sdtGroups":[],"id":{"a":true,"b":[1]},"runs":[]})"},
      {R"({"runs":[]})", "error: missing field `id`"},
      {R"({"id":1,"paraId":null,"attrs":null,"pmStart":null,"pmEnd":null})", R"(ok {"sdtGroups":[],"id":1,"runs":[]})"},
      {R"({"id":1,"runs":null})", "error: invalid type: null, expected a sequence"},
      {R"({"id":1,"sdtGroups":null})", "error: invalid type: null, expected a sequence"},
      {R"({"id":1,"pmStart":2.5})", "error: invalid type: floating point `2.5`, expected i64"},
      {R"({"id":1,"pmEnd":9223372036854775808})", "error: invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"id":1,"paraId":7})", "error: invalid type: integer `7`, expected a string"},
      {R"({"id":1,"attrs":{"alignment":"left"}})",
       R"(ok {"sdtGroups":[],"id":1,"runs":[],"attrs":{"horizontalRules":[],"alignment":"left"}})"},
      {"[]", "error: invalid length 1, expected struct ParagraphBlockIn with 7 elements"},
      {"[[]]", "error: invalid length 1, expected struct ParagraphBlockIn with 7 elements"},
      {R"([[],"p"])", R"(ok {"sdtGroups":[],"id":"p","runs":[]})"},
      {R"([[["g","richText"]],7,"9F",[["lineBreak",1,2]],[],1,2])",
       R"(ok {"sdtGroups":[{"id":"g","sdtType":"richText"}],"id":7,"paraId":"9F","runs":[{"kind":"lineBreak","pmStart":1,"pmEnd":2}],"attrs":{"horizontalRules":[]},"pmStart":1,"pmEnd":2})"},
      {"[[],1,null,[],null,null,null,null]", "error: invalid length 8, expected fewer elements in array"},
      {R"("p")", R"(error: invalid type: string "p", expected struct ParagraphBlockIn)"},
      {"null", "error: invalid type: null, expected struct ParagraphBlockIn"},
  });
  // The eight-element array refused by direct above is refused here with the same count but other
  // wording, so each road needs its own expected text.
  EXPECT_EQ(in_union<ParagraphBlockIn>("[[],1,null,[],null,null,null,null]"),
            "error: invalid length 8, expected 7 elements in sequence");
}

// One bad member refuses the whole list: in [{"id":1},"p"] the first block reads well, yet the
// outcome is just the error for the second.
TEST(ParagraphBlock, ListsGroupsAndRunsInside) {
  // A key the group does not know, such as pos, is dropped. Refusals carry the innermost failure,
  // so a 2.5 inside commentIds is reported as a bad i64 with no word of the run or block around
  // it.
  expect_rows(direct<Blocks>, {
      {"[]", "ok []"},
      // Outermost first: the second group is the innermost.
      {R"([{"id":1,"sdtGroups":[{"id":"outer","sdtType":"group"},{"id":"inner","sdtType":"richText","pos":3}]}])",
       R"(ok [{"sdtGroups":[{"id":"outer","sdtType":"group"},{"id":"inner","sdtType":"richText"}],"id":1,"runs":[]}])"},
      {R"([{"id":1,"sdtGroups":[{"id":null}]}])", "error: invalid type: null, expected a string"},
      {R"([{"id":1,"sdtGroups":[1]}])", "error: invalid type: integer `1`, expected struct SdtGroupIn"},
      {R"([{"id":1},"p"])", R"(error: invalid type: string "p", expected struct ParagraphBlockIn)"},
      {R"([{"id":1,"runs":[{"kind":"text","text":"a","bold":true,"commentIds":[1,2.5]}]}])",
       "error: invalid type: floating point `2.5`, expected i64"},
      {R"([{"id":1,"runs":[{"kind":"text","text":"a","bold":true}]},{"id":2,"attrs":{"listMarkerRevision":{"ins":{}}}}])",
       "error: invalid type: map, expected unit"},
      {"null", "error: invalid type: null, expected a sequence"},
  });
  // Inside a block's content the writer's {"ins": {}} names the kind.
  EXPECT_EQ(in_union<Blocks>(R"([{"id":2,"attrs":{"listMarkerRevision":{"ins":{}}}}])"),
            R"(ok [{"sdtGroups":[],"id":2,"runs":[],"attrs":{"horizontalRules":[],"listMarkerRevision":"ins"}}])");
}

// Rows of the block's earlier description that still hold; where it differs the outcome here is
// this reader's (noted on the row).
TEST(ParagraphBlock, EarlierDescriptionRows) {
  // Unknown keys are skipped whatever they hold, as kind and foo show, and a number given as text
  // is refused, not converted.
  expect_rows(direct<ParagraphBlockIn>, {
      {R"({"id":"p1"})", R"(ok {"sdtGroups":[],"id":"p1","runs":[]})"},
      {R"({"sdtGroups":[],"paraId":"a","runs":[],"attrs":{},"pmStart":1,"pmEnd":2})", "error: missing field `id`"},
      {R"({"id":7,"runs":[],"attrs":null,"paraId":null})", R"(ok {"sdtGroups":[],"id":7,"runs":[]})"},
      {R"({"id":1,"pmStart":-5})", R"(ok {"sdtGroups":[],"id":1,"runs":[],"pmStart":-5})"},
      {R"({"id":1,"pmStart":"5"})", R"(error: invalid type: string "5", expected i64)"},
      {R"({"kind":"paragraph","foo":[{}],"id":1})", R"(ok {"sdtGroups":[],"id":1,"runs":[]})"},
      {R"({"id":1,"runs":[{"kind":"text","text":1}]})", "error: invalid type: integer `1`, expected a string"},
      // The earlier description reads objects only; the array form reads here.
      {R"([[],"p1"])", R"(ok {"sdtGroups":[],"id":"p1","runs":[]})"},
  });
  // The text is parsed straight to content because a value could not carry the second runs. Both
  // lists are empty and equal, so the refusal rests on the key alone.
  auto content = json::parse_content(R"({"id":1,"runs":[],"runs":[]})");
  ASSERT_TRUE(content.ok());
  auto read = json::read_json_content<ParagraphBlockIn>(*content);
  // This has to stop the test on failure, since the next line asks for an error that a successful
  // read does not hold.
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().message, "duplicate field `runs`");
}

}  // namespace
}  // namespace qmd::build_input::paragraph_block_test
