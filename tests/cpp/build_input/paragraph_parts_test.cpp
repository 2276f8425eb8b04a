// A paragraph's small records: tracked-change records and kinds, spacing, indentation, tab stops,
// border lines, and the horizontal rule the builder's input shares with the layout input.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "build_input/paragraph_parts_json.hpp"
#include "build_input/revision_records_json.hpp"
#include "layout_input/paragraph_borders_io.hpp"
#include "layout_input/paragraph_borders_json.hpp"
#include "read_rows.hpp"

namespace qmd::build_input::paragraph_parts_test {
namespace {

using testing::direct;
using testing::expect_rows;
using testing::in_union;

// The optional wrapper keeps two outcomes apart: null gives no record ("ok null"), while {} gives
// a record with nothing set ("ok {}").
TEST(Revisions, InfoRecord) {
  // The 4.0 has become 4 before the content is built, so it fits the integer member; 1.5 has no
  // integral form and is refused.
  expect_rows(in_union<std::optional<RevisionInfoIn>>, {
      {R"([4.0,"a","d"])", R"(ok {"revisionId":4,"author":"a","date":"d"})"},
      {R"([4,"a","d","x"])", "error: invalid length 4, expected 3 elements in sequence"},
      {"null", "ok null"},
      {"{}", "ok {}"},
      {R"({"revisionId":1.5})", "error: invalid type: floating point `1.5`, expected i64"},
      {R"({"author":false})", "error: invalid type: boolean `false`, expected a string"},
      {R"("a")", R"(error: invalid type: string "a", expected struct RevisionInfoIn)"},
  });
}

// A kind is written either as its bare name or as a map whose single key is the name and whose
// value is a unit. Both spellings are written back as the bare name.
TEST(Revisions, KindsByNameOrSingleKeyMap) {
  // {"name": {}} names the kind only inside a block's content; straight from a value it is no unit.
  const std::vector<testing::Row> merged = {
      {R"("merge")", R"(ok "merge")"},
      {R"({"merge":null})", R"(ok "merge")"},
  };
  // These two rows hold on both roads, so one list serves both calls; where the roads part, the
  // expectations stand separately below.
  expect_rows(in_union<CellRevisionKindIn>, merged);
  expect_rows(direct<CellRevisionKindIn>, merged);
  EXPECT_EQ(in_union<CellRevisionKindIn>(R"({"merge":{}})"), R"(ok "merge")");
  // Same text as the line above, opposite outcome: from a value only null is the unit, and an
  // empty map is refused.
  EXPECT_EQ(direct<CellRevisionKindIn>(R"({"merge":{}})"), "error: invalid type: map, expected unit");
  // Content accepts just the empty map as a unit, so {"a":1} under ins is still refused. Names
  // match by exact case, and a map with no key or with two keys gets the same single-key message.
  // A bare null is refused because nothing optional surrounds the kind here.
  expect_rows(in_union<CellRevisionKindIn>, {
      {R"("Ins")", "error: unknown variant `Ins`, expected one of `ins`, `del`, `merge`"},
      {R"({"ins":null,"del":null})", "error: invalid value: map, expected map with a single key"},
      {"{}", "error: invalid value: map, expected map with a single key"},
      {R"({"ins":1})", "error: invalid type: integer `1`, expected unit"},
      {R"({"ins":{"a":1}})", "error: invalid type: map, expected unit"},
      {"null", "error: invalid type: null, expected string or map"},
      {"true", "error: invalid type: boolean `true`, expected string or map"},
      {"2", "error: invalid type: integer `2`, expected string or map"},
      {R"(["ins"])", "error: invalid type: sequence, expected string or map"},
  });
  // This kind has two names, not three, so merge is unknown here although the cell kind above
  // takes it. The list of names is worded "`ins` or `del`" for two and "one of" for three. Null
  // passes only through the optional wrapper.
  expect_rows(in_union<std::optional<RevisionKindIn>>, {
      {"null", "ok null"},
      {R"("del")", R"(ok "del")"},
      {R"({"del":{}})", R"(ok "del")"},
      {R"("merge")", "error: unknown variant `merge`, expected `ins` or `del`"},
      {R"("moveFrom")", "error: unknown variant `moveFrom`, expected `ins` or `del`"},
  });
}

// The members of these records are all optional, so an empty array or object gives a record with
// nothing set, not an error.
TEST(ParagraphParts, SpacingIndentAndTabStops) {
  // Only before and after are kept; line, lineRule and beforeLines are skipped as unknown keys. In
  // the array form null holds a place open: [null,3] leaves before unset and gives after 3.0.
  // Whole numbers are written back with a decimal point because the members are f64.
  expect_rows(in_union<std::optional<SpacingIn>>, {
      {R"({"before":12,"after":6.5,"line":1.15,"lineRule":"auto","beforeLines":1})", R"(ok {"before":12.0,"after":6.5})"},
      {"[]", "ok {}"},
      {"[null,3]", R"(ok {"after":3.0})"},
      {"[1,2,3]", "error: invalid length 3, expected 2 elements in sequence"},
      {R"({"before":"12"})", R"(error: invalid type: string "12", expected f64)"},
      {"null", "ok null"},
      {"1", "error: invalid type: integer `1`, expected struct SpacingIn"},
  });
  // The third position is firstLine, so [10,null,-4] sets left to 10.0 and firstLine to -4.0.
  // Negative indents are kept as they stand.
  expect_rows(in_union<IndentIn>, {
      {R"([10,null,-4])", R"(ok {"left":10.0,"firstLine":-4.0})"},
      {R"({"hanging":null,"firstLine":2})", R"(ok {"firstLine":2.0})"},
      {"[1,2,3,4,5]", "error: invalid length 5, expected 4 elements in sequence"},
      {R"({"left":true})", "error: invalid type: boolean `true`, expected f64"},
  });
  // A null list and an empty list stay distinct here. One list may mix object and array forms, and
  // [] as an element is a tab stop with nothing set, whereas null is no tab stop at all.
  expect_rows(in_union<std::optional<std::vector<TabStopIn>>>, {
      {R"([{"val":"right","pos":9360,"leader":"dot"},["clear"],[]])",
       R"(ok [{"val":"right","pos":9360.0,"leader":"dot"},{"val":"clear"},{}])"},
      {"null", "ok null"},
      {"[]", "ok []"},
      {"{}", "error: invalid type: map, expected a sequence"},
      {"[null]", "error: invalid type: null, expected struct TabStopIn"},
      {R"(["left"])", R"(error: invalid type: string "left", expected struct TabStopIn)"},
      {R"([{"val":1}])", "error: invalid type: integer `1`, expected a string"},
      {R"([["left",1,"dot",4]])", "error: invalid length 4, expected 3 elements in sequence"},
  });
}

// An edge that is present but empty differs from an absent one: {} under left is written back as
// "left":{}, while a null top disappears.
TEST(ParagraphParts, BorderEdgesAndParagraphBorders) {
  // The array form begins with color, style and width and allows four positions, so five nulls are
  // refused on length alone. A width of 0 and a style of "none" are kept as given, not turned into
  // an absent edge.
  expect_rows(in_union<BorderEdgeIn>, {
      {"{}", "ok {}"},
      {R"({"style":"none","width":0,"shadow":true})", R"(ok {"style":"none","width":0.0})"},
      {R"(["#000000","double",1.5])", R"(ok {"color":"#000000","style":"double","width":1.5})"},
      {"[]", "ok {}"},
      {R"({"width":2})", R"(ok {"width":2.0})"},
      {R"({"width":"2"})", R"(error: invalid type: string "2", expected f64)"},
      {R"({"color":["red"]})", "error: invalid type: sequence, expected a string"},
      {"[null,null,null,null,null]", "error: invalid length 5, expected 4 elements in sequence"},
      {"true", "error: invalid type: boolean `true`, expected struct BorderEdgeIn"},
  });
  // In the row with six positions the third is left and the sixth is bar, and the edge there uses
  // its own array form: ["red"] gives a bar with color red.
  expect_rows(in_union<std::optional<ParaBordersIn>>, {
      {R"({"top":null,"bottom":{"width":1},"frame":true})", R"(ok {"bottom":{"width":1.0}})"},
      {R"([null,null,{},null,null,["red"]])", R"(ok {"left":{},"bar":{"color":"red"}})"},
      {"[null,null,null,null,null,null,null]", "error: invalid length 7, expected 6 elements in sequence"},
      {R"({"between":"single"})", R"(error: invalid type: string "single", expected struct BorderEdgeIn)"},
      {R"("single")", R"(error: invalid type: string "single", expected struct ParaBordersIn)"},
      {"null", "ok null"},
  });
  // The repeated key carries the same value twice and is still refused, so equal duplicates are
  // not merged. Parsing straight to content is what lets both copies reach the reader.
  auto content = json::parse_content(R"({"color":"red","color":"red"})");
  ASSERT_TRUE(content.ok());
  auto read = json::read_json_content<BorderEdgeIn>(*content);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().message, "duplicate field `color`");
}

// These rows read paragraph attributes as they arrive inside a block. Only horizontalRules is
// written when nothing was given; the other members appear when the input set them, including to
// false or to an empty list.
TEST(ParagraphAttributes, KeysFormsAndRefusals) {
  // The long array holds one list and 22 nulls, 23 elements against a limit of 22. Unknown keys
  // are not judged by type, so widowControl with 1 passes, whereas listMarkerBold with "yes" is
  // refused. An alignment is kept as free text, so "both" survives unchanged.
  expect_rows(in_union<ParaAttrsIn>, {
      {"{}", R"(ok {"horizontalRules":[]})"},
      {"[]", R"(ok {"horizontalRules":[]})"},
      {R"([[],"center"])", R"(ok {"horizontalRules":[],"alignment":"center"})"},
      {"[[],null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null]",
       "error: invalid length 23, expected 22 elements in sequence"},
      {R"({"horizontalRules":null})", "error: invalid type: null, expected a sequence"},
      {R"({"tabs":null,"autoSpaceDE":null,"bidi":false})", R"(ok {"horizontalRules":[],"bidi":false})"},
      {R"({"tabs":[]})", R"(ok {"horizontalRules":[],"tabs":[]})"},
      {R"({"listMarkerFontSize":12,"defaultFontSize":-3,"alignment":"both"})",
       R"(ok {"horizontalRules":[],"alignment":"both","listMarkerFontSize":12.0,"defaultFontSize":-3.0})"},
      {R"({"numPr":{"ilvl":0},"styleId":"H1","keepNext":true,"spacingExplicit":{},"snapToGrid":false,"widowControl":1})",
       R"(ok {"horizontalRules":[]})"},
      {R"({"listMarkerRevision":"moveFrom"})", "error: unknown variant `moveFrom`, expected `ins` or `del`"},
      {R"({"listMarkerRevision":null})", R"(ok {"horizontalRules":[]})"},
      {R"({"listMarkerRevision":{"ins":{}}})", R"(ok {"horizontalRules":[],"listMarkerRevision":"ins"})"},
      {R"({"pPrIns":[1,"a"],"pPrDel":{"author":"b"}})",
       R"(ok {"horizontalRules":[],"pPrIns":{"revisionId":1,"author":"a"},"pPrDel":{"author":"b"}})"},
      {R"({"listMarkerBold":"yes"})", R"(error: invalid type: string "yes", expected a boolean)"},
      {R"({"borders":{"top":1}})", "error: invalid type: integer `1`, expected struct BorderEdgeIn"},
      {R"("p")", R"(error: invalid type: string "p", expected struct ParaAttrsIn)"},
  });
  // A paragraph read straight from its value (an inline shape's) takes only null as the unit.
  EXPECT_EQ(direct<ParaAttrsIn>(R"({"listMarkerRevision":{"ins":{}}})"), "error: invalid type: map, expected unit");
}

// The id and sdtType of a group fall back to empty texts and are written even then, so [{},[]]
// yields two identical groups. The fallback covers absence only; an explicit null is refused.
TEST(ContentControlGroups, DefaultedTextsAndOrder) {
  // Groups come back in input order. The second row keeps checked but drops controlId, pos,
  // controlState and properties, which the record does not know.
  expect_rows(in_union<std::vector<SdtGroupIn>>, {
      {"[{},[]]", R"(ok [{"id":"","sdtType":""},{"id":"","sdtType":""}])"},
      {R"([["g1","richText"],{"id":"g2","sdtType":"checkbox","checked":true,"controlId":4,"pos":9,"controlState":{},"properties":{}}])",
       R"(ok [{"id":"g1","sdtType":"richText"},{"id":"g2","sdtType":"checkbox","checked":true}])"},
      {R"([{"id":null}])", "error: invalid type: null, expected a string"},
      {R"([{"lock":1}])", "error: invalid type: integer `1`, expected a string"},
      {R"([["g","t",null,null,null,null,null,null,null]])", "error: invalid length 9, expected 8 elements in sequence"},
      {R"(["g"])", R"(error: invalid type: string "g", expected struct SdtGroupIn)"},
      {"null", "error: invalid type: null, expected a sequence"},
  });
}

// One record, one form: the layout input reads it from its text, the builder from the value the
// encoder normalised, and both give the same rules.
TEST(HorizontalRules, SharedRecordOnBothRoads) {
  // The pieces are adjacent literals joined into one JSON list. Its three rules cover explicit
  // nulls for both widths, absent widths with an unknown key x, and the array form.
  const std::string rules =
      R"([{"width":null,"widthPercent":null,"height":2,"alignment":"left","noShade":true,"color":"#a0a0a0","pmStart":3,"pmEnd":4},)"
      R"({"height":1.5,"alignment":"Left","noShade":false,"color":"red","pmStart":7.0,"pmEnd":8,"x":[1]},)"
      R"([120.5,50,1,"center",true,"#000",9,10]])";
  auto text = json::parse_content(rules);
  ASSERT_TRUE(text.ok());
  // This road reads the content as parsed, with no normalising step in between, so it meets the
  // 7.0 of the second rule as written; the builder's road below meets it as 7.
  auto from_layout = layout::read_horizontal_rule_list(*text);
  auto from_build = json::read_json_value<std::vector<layout::HorizontalRule>>(testing::normalised(rules));
  // Both results are dereferenced below, so a failed read has to end the test here; the streamed
  // text shows which refusal it was.
  ASSERT_TRUE(from_layout.ok()) << from_layout.error().to_string();
  ASSERT_TRUE(from_build.ok()) << from_build.error().to_string();
  // Equality alone would also hold if both roads made the same mistake, so the checks that follow
  // pin the list's size and two members to known values.
  EXPECT_EQ(*from_layout, *from_build);
  // A fatal check, because the lines below index elements 0 and 2.
  ASSERT_EQ(from_build->size(), 3u);
  EXPECT_FALSE((*from_build)[0].width.has_value());
  // The third rule is given by position: 120.5 is its width and the next element, 50, its
  // width_percent.
  EXPECT_EQ((*from_build)[2].width_percent, 50.0);

  // Only the two widths may be absent. Seven elements are refused because pmEnd, the eighth, is
  // missing, and with both alignment and color gone the error names alignment, which comes first
  // in the record's order.
  expect_rows(in_union<std::vector<layout::HorizontalRule>>, {
      {"[[1,null,2,\"left\",true,\"red\",3]]", "error: invalid length 7, expected struct HorizontalRule with 8 elements"},
      {R"([{"alignment":"left","noShade":true,"color":"red","pmStart":1,"pmEnd":2}])", "error: missing field `height`"},
      {R"([{"height":1,"noShade":true,"pmStart":1,"pmEnd":2}])", "error: missing field `alignment`"},
      {R"([{"height":null,"alignment":"left","noShade":true,"color":"red","pmStart":1,"pmEnd":2}])",
       "error: invalid type: null, expected f64"},
      {R"([{"height":1,"alignment":"left","noShade":1,"color":"red","pmStart":1,"pmEnd":2}])",
       "error: invalid type: integer `1`, expected a boolean"},
      {"[null]", "error: invalid type: null, expected struct HorizontalRule"},
      {"null", "error: invalid type: null, expected a sequence"},
      {"[]", "ok []"},
  });
}

}  // namespace
}  // namespace qmd::build_input::paragraph_parts_test
