// The drawing side of the builder's input: path commands, transforms, fills and strokes, anchor
// positions, shape, image and text-box blocks and their measures, read on the block list's road
// (content a union took apart) and, for a shape, on the inline shape's road (a detached value).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>

#include "build_input/drawing_blocks_json.hpp"
#include "json/content.hpp"
#include "layout_input/image_block_io.hpp"
#include "read_rows.hpp"

namespace qmd::build_input::drawing_blocks_test {
namespace {

using display::ShapePathCommand;
using testing::direct;
using testing::expect_rows;
using testing::in_union;

// Both roads, when they agree; "block: …, inline: …" when they do not.
template <class T>
std::string both_roads(std::string_view text) {
  // Both reads run for every row, and one string comes back only when they agree to the last
  // character, message text included. A row where the roads part must therefore spell out both
  // halves: the tag 5 expects "block: error: invalid value: …, inline: error: invalid type: …". A
  // change that brings the two roads together also fails such a row, because the prefixes
  // disappear.
  const std::string block = in_union<T>(text);
  const std::string inline_read = direct<T>(text);
  return block == inline_read ? block : "block: " + block + ", inline: " + inline_read;
}

// The tail shared by the two unknown-variant rows. The rows wrap their first half in std::string
// because two plain character pointers cannot be added.
const char* const kFiveKinds = "one of `move`, `line`, `quad`, `cubic`, `close`";

// A command is read from an object with its tag under `type`, or from an array with the tag first.
// Lengths in the array errors count what follows the tag: `["quad",0,1,1]` is refused as length 3
// where four are needed, and `["close",3]` as length 1 where none is allowed. Too few elements
// name the variant, while too many are reported only as a sequence.
TEST(ShapePaths, CommandsOnBothRoads) {
  // An object may carry keys the command does not use, so `close` with an `x` reads and loses it,
  // but an array may not carry a surplus element. Coordinates have no default: a missing one, a
  // null, a boolean and the string "1" are all refused. Integer tags count from zero in the order
  // of the five kinds, so inside a union 3 is `cubic`, 4 is `close` and 5 is past the end; the
  // inline road refuses the integer before any range is considered.
  expect_rows(both_roads<ShapePathCommand>, {
      {R"({"x":0.5,"y":0,"type":"move"})", R"(ok {"type":"move","x":0.5,"y":0})"},
      {R"({"type":"close","x":3})", R"(ok {"type":"close"})"},
      {R"(["close"])", R"(ok {"type":"close"})"},
      {R"(["close",3])", "error: invalid length 1, expected 0 elements in sequence"},
      {R"(["cubic",0,0,1,0,1,1])", R"(ok {"type":"cubic","cp1x":0,"cp1y":0,"cp2x":1,"cp2y":0,"x":1,"y":1})"},
      {R"({"type":"Move","x":0,"y":0})", std::string("error: unknown variant `Move`, expected ") + kFiveKinds},
      {R"({"type":"arc"})", std::string("error: unknown variant `arc`, expected ") + kFiveKinds},
      {R"({"type":"line","x":1})", "error: missing field `y`"},
      {R"({"type":"cubic","cp1x":0,"cp1y":0,"cp2x":1,"x":1,"y":1})", "error: missing field `cp2y`"},
      {R"({"type":"line","x":1,"y":true})", "error: invalid type: boolean `true`, expected a JSON number"},
      {R"({"type":"line","x":1,"y":null})", "error: invalid type: null, expected a JSON number"},
      {R"(["quad",0,1,1])", "error: invalid length 3, expected struct variant ShapePathCommand::Quad with 4 elements"},
      {R"(["move",0])", "error: invalid length 1, expected struct variant ShapePathCommand::Move with 2 elements"},
      {R"(["move",0,0,0])", "error: invalid length 3, expected 2 elements in sequence"},
      {"[]", "error: missing field `type`"},
      {R"({"x":1,"y":2})", "error: missing field `type`"},
      {R"({"type":null})", "error: invalid type: null, expected variant identifier"},
      {R"({"type":"line","x":"1","y":2})", R"(error: invalid type: string "1", expected a JSON number)"},
      {R"("move")", R"(error: invalid type: string "move", expected internally tagged enum ShapePathCommand)"},
      // Numbers keep their forms: unsigned, negative and with a fraction.
      {R"({"type":"line","x":18446744073709551615,"y":-1})", R"(ok {"type":"line","x":18446744073709551615,"y":-1})"},
      {R"({"type":"line","x":0.25,"y":2.0})", R"(ok {"type":"line","x":0.25,"y":2})"},
      // An integer tag selects by position only inside a union's content.
      {R"({"type":3,"cp1x":0,"cp1y":0,"cp2x":1,"cp2y":0,"x":1,"y":1})",
       R"(block: ok {"type":"cubic","cp1x":0,"cp1y":0,"cp2x":1,"cp2y":0,"x":1,"y":1}, )"
       "inline: error: invalid type: integer `3`, expected variant identifier"},
      {R"([4])", R"(block: ok {"type":"close"}, inline: error: invalid type: integer `4`, expected variant identifier)"},
      {R"({"type":5})",
       "block: error: invalid value: integer `5`, expected variant index 0 <= i < 5, "
       "inline: error: invalid type: integer `5`, expected variant identifier"},
  });
}

// These three records have no required member, so `{}` reads for each. What differs is how an
// absent member comes out: optional ones are left out of the written form, list members are
// written as an empty array.
TEST(ShapePaths, TransformsFillsAndStrokes) {
  // The array order is rotation, flipH, flipV, and a short array leaves the rest absent. Null
  // means absent too, which is why the row with two nulls writes only `flipH`. Types are strict in
  // both directions: true is no rotation and 1 is no flag. An array that is too long is refused on
  // both roads but in different words, so that row needs both halves.
  expect_rows(both_roads<ShapeTransformIn>, {
      {"{}", "ok {}"},
      {"[]", "ok {}"},
      {"[90,true]", R"(ok {"rotation":90.0,"flipH":true})"},
      {R"({"rotation":null,"flipV":null,"flipH":false})", R"(ok {"flipH":false})"},
      {R"({"rotation":true})", "error: invalid type: boolean `true`, expected f64"},
      {R"({"flipH":1})", "error: invalid type: integer `1`, expected a boolean"},
      {"[1,true,false,null]",
       "block: error: invalid length 4, expected 3 elements in sequence, "
       "inline: error: invalid length 4, expected fewer elements in array"},
      {R"("turn")", R"(error: invalid type: string "turn", expected struct ShapeTransformIn)"},
  });
  // `gradientStops` may be missing but not null, and its entries are kept as raw JSON, so a
  // number, a string and a null survive side by side. `type` is a free string here, not a closed
  // list. In the last row the fifth place holds `[]` because a null there would be refused first,
  // and the row is meant to reach the length check: 17 elements against 16.
  expect_rows(in_union<ShapeFillIn>, {
      {"{}", R"(ok {"gradientStops":[]})"},
      {R"(["solid"])", R"(ok {"type":"solid","gradientStops":[]})"},
      {R"({"type":"pattern-of-my-own","color":null,"pictureTile":null})", R"(ok {"type":"pattern-of-my-own","gradientStops":[]})"},
      {R"({"gradientStops":[{"position":0},1,"s",null]})", R"(ok {"gradientStops":[{"position":0},1,"s",null]})"},
      {R"({"gradientStops":null})", "error: invalid type: null, expected a sequence"},
      {R"({"themeRefIndex":3,"pictureTile":[1,{"a":"b"}],"pictureSrcRect":"r"})",
       R"(ok {"gradientStops":[],"pictureSrcRect":"r","pictureTile":[1,{"a":"b"}],"themeRefIndex":3})"},
      {R"({"themeRefIndex":-1})", "error: invalid value: integer `-1`, expected u64"},
      {R"({"themeRefIndex":1.5})", "error: invalid type: floating point `1.5`, expected u64"},
      // The document model's keys and a key in another case name no member.
      {R"({"kind":"gradient","angle":45,"stops":[1],"Color":"red"})", R"(ok {"gradientStops":[]})"},
      {R"({"gradientAngle":"45"})", R"(error: invalid type: string "45", expected f64)"},
      {R"("solid")", R"(error: invalid type: string "solid", expected struct ShapeFillIn)"},
      {"[null,null,null,null,[],null,null,null,null,null,null,null,null,null,null,null,null]",
       "error: invalid length 17, expected 16 elements in sequence"},
  });
  // Unlike gradient stops, dash entries are converted: 2 comes back as 2.0 and "x" is refused. The
  // line ends stay raw JSON. In the array form the colour comes first, so `[1,2]` fails on a
  // string being expected, and `customDash` is ninth, which is why the overlong row has `[]` after
  // eight nulls.
  expect_rows(in_union<ShapeStrokeIn>, {
      {"{}", R"(ok {"customDash":[]})"},
      {R"({"width":2,"customDash":[2,1.5],"headEnd":{"type":"arrow"},"tailEnd":null})",
       R"(ok {"width":2.0,"customDash":[2.0,1.5],"headEnd":{"type":"arrow"}})"},
      {R"({"customDash":null})", "error: invalid type: null, expected a sequence"},
      {R"({"customDash":[1,"x"]})", R"(error: invalid type: string "x", expected f64)"},
      {"[1,2]", "error: invalid type: integer `1`, expected a string"},
      {"5", "error: invalid type: integer `5`, expected struct ShapeStrokeIn"},
      {"[null,null,null,null,null,null,null,null,[],null,null,null]",
       "error: invalid length 12, expected 11 elements in sequence"},
  });
}

// The layout input's anchor position, read on the builder's road after the numbers are
// normalised; the layout input reads the same record from its text without that step.
TEST(AnchorPositions, SharedRecordOnTheBuildRoad) {
  using layout::AxisPosition;
  using layout::ImageRunPosition;
  // The array form asks for more than the object form. `{}` reads, yet `[null]` is refused as
  // length 1, while an array that reaches the second place reads even though that place is null
  // and the other four are missing. `relativeTo` takes any string and `simplePos` any JSON.
  // `relativeHeight` must be a whole number from zero up: 3.0 passes only because normalising
  // turns it into 3 first, and 1.5 stays a fraction and fails.
  expect_rows(both_roads<ImageRunPosition>, {
      {"{}", "ok {}"},
      {R"({"horizontal":null,"simplePos":null})", "ok {}"},
      {R"({"horizontal":{"relativeTo":"page","posOffset":12},"relativeHeight":251658240,"behindDoc":false})",
       R"(ok {"horizontal":{"posOffset":12.0,"relativeTo":"page"},"relativeHeight":251658240,"behindDoc":false})"},
      {R"([{"align":"center","posOffset":null,"relativeTo":"margin"},null])",
       R"(ok {"horizontal":{"align":"center","relativeTo":"margin"}})"},
      {"[null]", "error: invalid length 1, expected struct ImageRunPosition with 6 elements"},
      {R"({"useSimplePos":true,"simplePos":"corner","x":1,"position":{}})", R"(ok {"useSimplePos":true,"simplePos":"corner"})"},
      {R"({"horizontal":{"relativeTo":"anywhere"}})", R"(ok {"horizontal":{"relativeTo":"anywhere"}})"},
      {R"({"relativeHeight":-1})", "error: invalid value: integer `-1`, expected u64"},
      {R"({"relativeHeight":1.5})", "error: invalid type: floating point `1.5`, expected u64"},
      {R"({"relativeHeight":"1"})", R"(error: invalid type: string "1", expected u64)"},
      {R"({"useSimplePos":"yes"})", R"(error: invalid type: string "yes", expected a boolean)"},
      {R"({"horizontal":{"relativeTo":3}})", "error: invalid type: integer `3`, expected a string"},
      {R"({"relativeHeight":3.0})", R"(ok {"relativeHeight":3})"},
      {R"("page")", R"(error: invalid type: string "page", expected struct ImageRunPosition)"},
  });
  // An axis array needs all three places, in the order align, posOffset, relativeTo; a null does
  // not make up for a missing third. The same text `["center",0,"margin"]` read as AnchorAxisIn
  // below puts "center" in relativeTo and "margin" in align. Both are plain strings, so swapping
  // the two types would give no error, only exchanged values.
  expect_rows(both_roads<AxisPosition>, {
      {R"(["center",null])", "error: invalid length 2, expected struct AxisPosition with 3 elements"},
      {R"(["center",0,"margin"])", R"(ok {"align":"center","posOffset":0.0,"relativeTo":"margin"})"},
  });
  // The builder's own reading of an axis takes its array in another order.
  EXPECT_EQ(in_union<AnchorAxisIn>(R"(["center",0,"margin"])"),
            R"(ok {"relativeTo":"center","posOffset":0.0,"align":"margin"})");
  // The layout input's road does not normalise: 3.0 stays a real there.
  auto content = json::parse_content(R"({"relativeHeight":3.0})");
  // The text must parse before the next read, so that the failure expected there can only come
  // from the record reader.
  ASSERT_TRUE(content.ok());
  auto from_layout = layout::read_image_run_position(*content);
  // The message is taken from the result's error, so a read that succeeds has to stop the test
  // here.
  ASSERT_FALSE(from_layout.ok());
  EXPECT_EQ(from_layout.error().message, "invalid type: floating point `3.0`, expected u64");
  // Where it reads, it reads what the builder's road reads.
  const char* const position = R"({"vertical":{"align":"bottom","posOffset":-2.5},"relativeHeight":7,"simplePos":[1,2]})";
  auto layout_read = layout::read_image_run_position(*json::parse_content(position));
  auto build_read = json::read_json_value<ImageRunPosition>(testing::normalised(position));
  // Both results are dereferenced in the comparison that follows, so either failure ends the test
  // first.
  ASSERT_TRUE(layout_read.ok() && build_read.ok());
  // Records are compared, not texts. The position has no whole number written with a fraction,
  // such as 3.0, which is the form on which the two roads part above; its -2.5, its 7 and the raw
  // array mean the same on both.
  EXPECT_EQ(*layout_read, *build_read);
}

// The written form of a shape with nothing set after its id. It starts in the middle of an object
// and brings the closing brace, so a row puts `{"sdtGroups":[],"id":…,` in front of it. It fits
// only while every later member is absent or at its default; rows that set `width`, `docStart` or
// the like spell the object out, because members are written in their declared order.
const std::string kBareShape =
    R"("geometryPath":[],"width":0.0,"height":0.0,"innerText":[],"innerMeasures":[],"children":[],"effects":[]})";

// `id` is the one required member, and required means present, not filled: null, 7 and a string
// are all kept as they came. The remaining members fall into two groups that treat null
// differently. Optional ones such as `fill` or `x` take it as absent, while those with a default,
// such as `width`, `children` and `innerText`, refuse it.
TEST(ShapeBlocks, MembersDefaultsAndArrays) {
  // In the array form the first place has a default and the second is the id. That is why `[]` and
  // `[[]]` both report length 1: the empty array gets past the first place by its default and
  // stops at the missing id. The last row has 31 elements for 30 members, with lists and zeros
  // wherever a null would be refused, so that only the length can fail. Unused keys such as `kind`
  // and `wrapText` are dropped without an error.
  expect_rows(both_roads<ShapeBlockIn>, {
      {R"({"id":"s"})", R"(ok {"sdtGroups":[],"id":"s",)" + kBareShape},
      {R"({"id":null})", R"(ok {"sdtGroups":[],"id":null,)" + kBareShape},
      {R"({"id":7,"wrapText":"both","wrapDistances":{"top":1},"kind":"shape"})", R"(ok {"sdtGroups":[],"id":7,)" + kBareShape},
      {"{}", "error: missing field `id`"},
      {R"([[],"s1"])", R"(ok {"sdtGroups":[],"id":"s1",)" + kBareShape},
      {"[]", "error: invalid length 1, expected struct ShapeBlockIn with 30 elements"},
      {"[[]]", "error: invalid length 1, expected struct ShapeBlockIn with 30 elements"},
      {R"({"id":1,"width":null})", "error: invalid type: null, expected f64"},
      {R"({"id":1,"children":null})", "error: invalid type: null, expected a sequence"},
      {R"({"id":1,"innerText":null})", "error: invalid type: null, expected a sequence"},
      {R"({"id":1,"geometryPath":{}})", "error: invalid type: map, expected a sequence"},
      {R"({"id":1,"x":null,"fill":null,"stroke":null,"transform":null,"position":null,"scene":null})",
       R"(ok {"sdtGroups":[],"id":1,)" + kBareShape},
      {R"({"id":1,"width":100,"docStart":3})",
       R"(ok {"sdtGroups":[],"id":1,"geometryPath":[],"width":100.0,"height":0.0,"innerText":[],"innerMeasures":[],)"
       R"("children":[],"effects":[],"docStart":3})"},
      {R"({"id":1,"docStart":3.5})", "error: invalid type: floating point `3.5`, expected i64"},
      {R"({"id":1,"relativeHeight":-1})", "error: invalid value: integer `-1`, expected u64"},
      {R"({"id":1,"fill":"red"})", R"(error: invalid type: string "red", expected struct ShapeFillIn)"},
      {R"({"id":1,"effects":[null,{"glow":2}],"effectExtent":[1],"textBodyProperties":{"anchor":"ctr"},"hidden":true})",
       R"(ok {"sdtGroups":[],"id":1,"geometryPath":[],"width":0.0,"height":0.0,"innerText":[],"innerMeasures":[],)"
       R"("children":[],"effects":[null,{"glow":2}],"effectExtent":[1],"textBodyProperties":{"anchor":"ctr"},"hidden":true})"},
      // The block's stacking order and behind-text flag are its own, apart from its position's.
      {R"({"id":1,"relativeHeight":5,"behindDoc":true,"position":{"relativeHeight":9,"behindDoc":false}})",
       R"(ok {"sdtGroups":[],"id":1,"geometryPath":[],"width":0.0,"height":0.0,"innerText":[],"innerMeasures":[],)"
       R"("children":[],"effects":[],"relativeHeight":5,"position":{"relativeHeight":9,"behindDoc":false},"behindDoc":true})"},
      {"[[],1,null,[],null,null,null,0,0,null,null,[],[],[],null,[],null,null,null,null,null,null,null,null,null,null,null,null,null,null,0]",
       "block: error: invalid length 31, expected 30 elements in sequence, "
       "inline: error: invalid length 31, expected fewer elements in array"},
  });
}

// One shape that carries a value in many of its members at once, so that nested records are seen
// to be read into the right places and not just accepted.
TEST(ShapeBlocks, GroupsTextAndOutlines) {
  // Object and array forms are mixed on purpose: a path command of each form, the stroke and the
  // transform as arrays, the fill as an object. The two children differ in that only the first has
  // a position.
  const char* const group =
      R"({"id":"g","width":200,"height":100,"geometryPath":[{"type":"move","x":0,"y":0},["line",1,0.5],["close"]],)"
      R"("fill":{"type":"solid","color":"#ff0000"},"stroke":["#000000",0.75],"transform":[90,false,true],)"
      R"("innerText":[{"id":"p1","runs":[{"kind":"text","text":"Hi"}]}],"innerMeasures":[{"lines":[[0,0,0,2,12]],"totalHeight":14}],)"
      R"("children":[{"id":"m1","x":10,"y":20,"width":50,"height":50},{"id":"m2","width":5,"height":5}]})";
  // The assertions are the same for both roads, so one body serves both and a difference shows up
  // as a failure in just one pass.
  for (const bool inline_road : {false, true}) {
    // A failing assertion has the same place in the source in both passes, so the trace is what
    // tells which road failed. It lasts until the end of the pass.
    SCOPED_TRACE(inline_road ? "inline" : "block");
    // Both roads start from the same normalised value. The inline reader takes that value
    // directly, while the block reader gets it converted to content, the form in which a union
    // hands it over.
    auto shape = inline_road ? read_inline_shape_in(testing::normalised(group))
                             : read_shape_block_in(json::value_to_content(testing::normalised(group)));
    ASSERT_TRUE(shape.ok()) << shape.error().to_string();
    // The size is settled before the second command is looked at. That command was given as
    // `["line",1,0.5]`, between an object and another array.
    ASSERT_EQ(shape->geometry_path.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<display::ShapeLine>(shape->geometry_path[1]));
    // All three are dereferenced below, so the test must stop here if one is absent.
    ASSERT_TRUE(shape->fill && shape->stroke && shape->transform);
    EXPECT_EQ(shape->stroke->width, 0.75);
    // The third place of `[90,false,true]`. The second is false, so exchanging the two flips would
    // be noticed.
    EXPECT_EQ(shape->transform->flip_v, true);
    ASSERT_EQ(shape->inner_text.size(), 1u);
    ASSERT_EQ(shape->inner_measures.size(), 1u);
    // The line was given as `[0,0,0,2,12]`, and its fourth place is the one expected here. The
    // other places hold 0 or 12, so a shift by one would change the result.
    EXPECT_EQ(shape->inner_measures[0].lines[0].tail_char.value, 2u);
    ASSERT_EQ(shape->children.size(), 2u);
    EXPECT_EQ(shape->children[0].x, 10.0);
    EXPECT_EQ(shape->children[0].y, 20.0);
    EXPECT_EQ(shape->children[0].width, 50.0);
    // The second child gave no `x`. It stays absent and does not become 0.0, so a reader of the
    // record can tell an unplaced child from one placed at the origin.
    EXPECT_FALSE(shape->children[1].x.has_value());
  }
  // A failure anywhere inside fails the whole block, on either road.
  expect_rows(both_roads<ShapeBlockIn>, {
      {R"({"id":1,"children":[{"id":2,"children":[{"width":3}]}]})", "error: missing field `id`"},
      {R"({"id":1,"innerMeasures":[{"lines":[{"headRun":-2}]}]})", "error: invalid value: integer `-2`, expected usize"},
      {R"({"id":1,"innerText":[{"id":2,"runs":[{"kind":"text","bold":"x"}]}]})",
       R"(error: invalid type: string "x", expected a boolean)"},
      {R"({"id":1,"geometryPath":[["line",1,2],["quad",0]]})",
       "error: invalid length 1, expected struct variant ShapePathCommand::Quad with 4 elements"},
  });
}

// The inline shape an image run keeps: read from a copy of the value, the value left as it was.
TEST(ShapeBlocks, InlineShapeReadFromACopy) {
  // The tag is the integer 1, which would select `line` inside a union's content but is refused on
  // this road. The `kind` key is what an image run keeps beside the shape's own members, and it
  // does not disturb the read.
  const json::Value kept = testing::normalised(R"({"kind":"shape","id":"s","geometryPath":[{"type":1,"x":0,"y":0}]})");
  // A separate copy to compare with after the read.
  const json::Value before = kept;
  auto refused = read_inline_shape_in(kept);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "invalid type: integer `1`, expected variant identifier");
  // Checked after a failed read, which stopped inside the path. The caller must still hold the
  // whole value, `kind` and integer tag included, even when no shape came of it.
  EXPECT_EQ(kept, before);
  // Three other refusals: a fraction where a whole position is needed, a missing id, and a value
  // that is no object or array. Only the failure is asserted here, since the messages are covered
  // by the rows above.
  EXPECT_FALSE(read_inline_shape_in(testing::normalised(R"({"id":"s","docStart":3.5})")).ok());
  EXPECT_FALSE(read_inline_shape_in(testing::normalised(R"({"geometryPath":[]})")).ok());
  EXPECT_FALSE(read_inline_shape_in(testing::normalised(R"("not a shape")")).ok());
}

// Groups nest as deep as the reader's bound allows, and are copied and destroyed at that depth;
// one deeper is refused on both roads.
TEST(ShapeBlocks, GroupsNestedToTheBound) {
  // Built by code: a text this deep is refused by the parser before any record reader sees it.
  const auto nested = [](int depth) {
    // The innermost shape has just an id, the one member a shape cannot do without.
    json::Object leaf;
    leaf.put("id", json::Value(uint64_t{0}));
    json::Value shape(std::move(leaf));
    // Each pass wraps the shape in one more group and adds two levels of nesting, the group's
    // object and its `children` array. With the leaf's own object, a depth of 500 makes 1,001
    // levels.
    for (int i = 0; i < depth; ++i) {
      json::Object group;
      group.put("id", json::Value(uint64_t{1}));
      // The shape is moved from here and gets its new value on the next line, so nothing may use
      // it in between.
      group.put("children", json::Value(json::Array{std::move(shape)}));
      shape = json::Value(std::move(group));
    }
    return shape;
  };
  // 1,001 levels stay under the reader's 1,024, and the 1,041 of the value built further down
  // exceed it. Both keep some distance from the limit, so this test does not pin the exact level
  // at which reading stops.
  const json::Value within = nested(500);
  auto deep = read_inline_shape_in(within);
  ASSERT_TRUE(deep.ok()) << deep.error().to_string();
  // Copying, comparing and, at the end of the test, destroying the record all go down through the
  // same 500 groups, so each has to cope with that depth as well as the read.
  const ShapeBlockIn copy = *deep;
  EXPECT_EQ(copy, *deep);
  EXPECT_TRUE(read_shape_block_in(json::value_to_content(within)).ok());
  const json::Value past = nested(520);
  // A read that wrongly succeeds gives "read", so the comparison fails with a plain text and the
  // error of a successful result is never asked for.
  const auto outcome = [](const Result<ShapeBlockIn, json::ReadError>& read) {
    return read.ok() ? std::string("read") : read.error().message;
  };
  EXPECT_EQ(outcome(read_inline_shape_in(past)), "recursion limit exceeded");
  EXPECT_EQ(outcome(read_shape_block_in(json::value_to_content(past))), "recursion limit exceeded");
}

// Read, written, parsed and read again: the same record, every coordinate in its number form.
TEST(ShapeBlocks, WrittenAndReadAgain) {
  // The first text puts a different number in each of the six places of a cubic, among them the
  // largest unsigned and the smallest signed 64-bit integers. The second covers members kept as
  // raw JSON, with nulls inside them. The third covers groups in groups and a value set only at
  // the innermost level.
  for (const char* text : {
           R"({"id":"s","geometryPath":[["cubic",18446744073709551615,-1,0.25,1e300,-9223372036854775808,0.1]]})",
           R"({"id":[1,{"a":null}],"fill":{"gradientStops":[null,{"p":-0.5}]},"position":{"simplePos":{"x":1.5}}})",
           R"({"id":1,"children":[{"id":2,"children":[{"id":3,"transform":{"rotation":-45.5}}]}]})",
       }) {
    auto first = json::read_json_value<ShapeBlockIn>(testing::normalised(text));
    ASSERT_TRUE(first.ok()) << text;
    // What was written goes through normalising again, so a default width written as 0.0 may
    // return as a whole number. The record still matches, because members expecting f64 take
    // integers too, as 100 for a width shows above.
    auto again = json::read_json_value<ShapeBlockIn>(testing::normalised(json::to_json_text(*first)));
    ASSERT_TRUE(again.ok()) << text;
    EXPECT_EQ(*first, *again) << text;
  }
  auto shape = json::read_json_value<ShapeBlockIn>(
      testing::normalised(R"({"id":0,"geometryPath":[["line",18446744073709551615,-1],["move",0.25,2.0]]})"));
  ASSERT_TRUE(shape.ok());
  using Form = display::DisplayNumber::Form;
  // Fetching the commands by type also checks the order of the path: the wrong alternative would
  // throw and fail the test.
  const auto& line = std::get<display::ShapeLine>(shape->geometry_path[0]);
  const auto& move = std::get<display::ShapeMove>(shape->geometry_path[1]);
  // This integer is 2 to the 64th minus 1, which neither a signed 64-bit integer nor a double can
  // hold exactly, so its form has to be kept for it to be written back unchanged.
  EXPECT_EQ(line.x.form(), Form::unsigned_integer);
  EXPECT_EQ(line.y.form(), Form::negative_integer);
  EXPECT_EQ(move.x.form(), Form::floating);
  EXPECT_EQ(move.y.form(), Form::unsigned_integer);  // 2.0 was normalised before the read
}

// Same pattern as the shape: the id must be present but may be null, and members with a default
// refuse null.
TEST(ImageBlocks, MembersAndCrop) {
  // The end of an image with nothing more than an id. `crop` and `alt` are written before
  // `effects`, so rows that set a crop cannot use this piece and spell out the whole object.
  const std::string bare = R"("src":"","width":0.0,"height":0.0,"effects":[]})";
  // A crop keeps only the sides it was given, so `{"left":0.1}` is not filled up with zeros. Its
  // array starts with the top, hence `[0.1]` becomes `top`. An empty array gives a crop that is
  // present with no sides, while null gives no crop at all, and the written forms show the
  // difference.
  expect_rows(in_union<ImageBlockIn>, {
      {R"({"id":"i"})", R"(ok {"sdtGroups":[],"id":"i",)" + bare},
      {R"({"id":null,"anchor":{"isAnchored":true}})", R"(ok {"sdtGroups":[],"id":null,)" + bare},
      {R"({"id":12})", R"(ok {"sdtGroups":[],"id":12,)" + bare},
      {"{}", "error: missing field `id`"},
      {R"([[],"s1"])", R"(ok {"sdtGroups":[],"id":"s1",)" + bare},
      {"[]", "error: invalid length 1, expected struct ImageBlockIn with 21 elements"},
      {"[[]]", "error: invalid length 1, expected struct ImageBlockIn with 21 elements"},
      {R"({"id":1,"crop":{"left":0.1}})",
       R"(ok {"sdtGroups":[],"id":1,"src":"","width":0.0,"height":0.0,"crop":{"left":0.1},"effects":[]})"},
      {R"({"id":1,"crop":[0.1]})", R"(ok {"sdtGroups":[],"id":1,"src":"","width":0.0,"height":0.0,"crop":{"top":0.1},"effects":[]})"},
      {R"({"id":1,"crop":[]})", R"(ok {"sdtGroups":[],"id":1,"src":"","width":0.0,"height":0.0,"crop":{},"effects":[]})"},
      {R"({"id":1,"crop":null})", R"(ok {"sdtGroups":[],"id":1,)" + bare},
      {R"({"id":1,"crop":[1,2,3,4,5]})", "error: invalid length 5, expected 4 elements in sequence"},
      {R"({"id":1,"crop":"all"})", R"(error: invalid type: string "all", expected struct CropIn)"},
      {R"({"id":1,"crop":{"top":"1"}})", R"(error: invalid type: string "1", expected f64)"},
      {R"({"id":1,"width":null})", "error: invalid type: null, expected f64"},
      {R"({"id":1,"src":null})", "error: invalid type: null, expected a string"},
      {R"({"id":1,"width":100,"pmStart":12})",
       R"(ok {"sdtGroups":[],"id":1,"src":"","width":100.0,"height":0.0,"effects":[],"pmStart":12})"},
      {R"({"id":1,"pmStart":12.5})", "error: invalid type: floating point `12.5`, expected i64"},
      {R"({"id":1,"alt":3})", "error: invalid type: integer `3`, expected a string"},
      {R"({"id":1,"outline":"thin","effects":[{"glow":1},"soft"]})",
       R"(ok {"sdtGroups":[],"id":1,"src":"","width":0.0,"height":0.0,"effects":[{"glow":1},"soft"],"outline":"thin"})"},
      {R"({"id":1,"rotationBounds":3})", "error: invalid type: integer `3`, expected struct RotationBoundsIn"},
      {R"("img")", R"(error: invalid type: string "img", expected struct ImageBlockIn)"},
  });
}

// Text boxes have the same required id, but their margins follow another rule than an image's
// crop.
TEST(TextBoxBlocks, MembersAndMargins) {
  // Margins given in part are filled up with 0.0, and a null side is refused. Sizes and distances
  // such as `width` and `distTop` are not members of this record and vanish from the result. So
  // does `behindDoc` inside the position, which a shape's position keeps. The refused `pmEnd` is
  // one more than the largest signed 64-bit integer.
  expect_rows(in_union<TextBoxBlockIn>, {
      {R"({"id":"t"})", R"(ok {"sdtGroups":[],"id":"t","content":[]})"},
      {R"({"id":null,"margins":null,"position":null})", R"(ok {"sdtGroups":[],"id":null,"content":[]})"},
      {R"({"id":"t","content":null})", "error: invalid type: null, expected a sequence"},
      {R"({"id":"t","sdtGroups":null})", "error: invalid type: null, expected a sequence"},
      {"{}", "error: missing field `id`"},
      {R"([[],"s"])", R"(ok {"sdtGroups":[],"id":"s","content":[]})"},
      {"[]", "error: invalid length 1, expected struct TextBoxBlockIn with 14 elements"},
      {"[[]]", "error: invalid length 1, expected struct TextBoxBlockIn with 14 elements"},
      {R"({"id":1,"margins":{"top":5}})",
       R"(ok {"sdtGroups":[],"id":1,"margins":{"top":5.0,"bottom":0.0,"left":0.0,"right":0.0},"content":[]})"},
      // The array follows the declared order, not the encoder's top, right, bottom, left.
      {R"({"id":1,"margins":[1,2,3,4]})",
       R"(ok {"sdtGroups":[],"id":1,"margins":{"top":1.0,"bottom":2.0,"left":3.0,"right":4.0},"content":[]})"},
      {R"({"id":1,"margins":{"left":null}})", "error: invalid type: null, expected f64"},
      {R"({"id":1,"margins":[1,2,3,4,5]})", "error: invalid length 5, expected 4 elements in sequence"},
      {R"({"id":1,"outlineWidth":2,"wrapType":"my-own-wrap"})",
       R"(ok {"sdtGroups":[],"id":1,"outlineWidth":2.0,"content":[],"wrapType":"my-own-wrap"})"},
      {R"({"id":1,"pmStart":12.5})", "error: invalid type: floating point `12.5`, expected i64"},
      {R"({"id":1,"pmEnd":9223372036854775808})", "error: invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"id":1,"width":100,"height":50,"wrapText":"both","anchorTarget":"p","distTop":1,"distBottom":2,"distLeft":3,"distRight":4})",
       R"(ok {"sdtGroups":[],"id":1,"content":[]})"},
      {R"({"id":1,"position":{"horizontal":{"relativeTo":"page","posOffset":12},"behindDoc":true}})",
       R"(ok {"sdtGroups":[],"id":1,"content":[],"position":{"horizontal":{"relativeTo":"page","posOffset":12.0}}})"},
      {R"({"id":1,"content":[{"id":2,"runs":7}]})", "error: invalid type: integer `7`, expected a sequence"},
      {"5", "error: invalid type: integer `5`, expected struct TextBoxBlockIn"},
  });
}

// The measures have no required member and no range check on sizes: a width of -4 reads as it
// stands, so whoever uses these records cannot count on positive sizes.
TEST(DrawingExtents, ImageTextBoxShapeAndChartMeasures) {
  // `innerMeasures` is no member of this record and is dropped, while the text-box measure further
  // down keeps it.
  expect_rows(in_union<BoxExtentIn>, {
      {R"({"width":300,"height":200})", R"(ok {"width":300.0,"height":200.0})"},
      {R"({"width":300,"height":200,"innerMeasures":[{"lines":[]}]})", R"(ok {"width":300.0,"height":200.0})"},
      {R"({"width":null})", "error: invalid type: null, expected f64"},
      {R"({"width":-4})", R"(ok {"width":-4.0,"height":0.0})"},
  });
  // An empty array reads as zero by zero, because both places have a default; a third element is
  // refused.
  expect_rows(in_union<ImageExtentIn>, {
      {R"({"width":96})", R"(ok {"width":96.0,"height":0.0})"},
      {"[120,80]", R"(ok {"width":120.0,"height":80.0})"},
      {"[1,2,3]", "error: invalid length 3, expected 2 elements in sequence"},
      {"[]", R"(ok {"width":0.0,"height":0.0})"},
  });
  // The nested brackets in `[1,2,[[[],3]]]` unfold from the outside: the third place is the list
  // of inner measures, its one entry is `[[],3]`, and that entry is a measure with no lines and a
  // height of 3.
  expect_rows(in_union<TextBoxExtentIn>, {
      {"{}", R"(ok {"width":0.0,"height":0.0,"innerMeasures":[]})"},
      {R"({"innerMeasures":null})", "error: invalid type: null, expected a sequence"},
      {R"({"innerMeasures":{}})", "error: invalid type: map, expected a sequence"},
      {R"([1,2,[[[],3]]])", R"(ok {"width":1.0,"height":2.0,"innerMeasures":[{"lines":[],"totalHeight":3.0}]})"},
      {"[1,2,[],4]", "error: invalid length 4, expected 3 elements in sequence"},
  });
}

}  // namespace
}  // namespace qmd::build_input::drawing_blocks_test
