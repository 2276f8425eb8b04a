// Image blocks, their anchors and anchored positions, read from buffered values as the block
// union hands them over, and the position writers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "json/content.hpp"
#include "layout_input/image_block_io.hpp"
#include "layout_input/layout_envelope_io.hpp"
#include "support/layout_reading.hpp"

namespace qmd::layout::image_block_test {
namespace {

// One input and its expected outcome. The text is an owned string because block_with builds some
// rows at run time; the outcomes are literals.
struct Case {
  std::string text;
  std::string_view outcome;
};

// Puts the four required members first and appends the rest as written, so a non-empty argument
// must begin with a comma.
std::string block_with(std::string_view members) {
  return R"({"id":1,"src":"a","width":10,"height":5)" + std::string(members) + "}";
}

TEST(ImageBlockRead, RequiredFieldsAndValues) {
  const auto least = read_image_block(buffered(block_with("")));
  ASSERT_TRUE(least.ok()) << outcome(least);
  // Everything not set here must equal the default of ImageBlock, so an optional field that gained
  // a value while reading would fail the comparison.
  ImageBlock expected;
  expected.id = BlockId(1.0);
  expected.src = "a";
  expected.width = 10;
  expected.height = 5;
  EXPECT_EQ(*least, expected);

  // An empty anchor object is present with nothing set, which differs from the null anchor checked
  // below. The crop and effects hold mixed values and are still accepted. "Src" differs in case
  // from "src", so it is an unknown member and does not count as a duplicate.
  const auto full = read_image_block(buffered(block_with(
      R"(,"opacity":1,"anchor":{},"outline":[1,"c",null],"crop":{"r":1,"l":[2]},"effects":[1,"x"],"Src":"b")")));
  ASSERT_TRUE(full.ok()) << outcome(full);
  EXPECT_EQ(full->opacity, 1.0);
  ASSERT_TRUE(full->anchor.has_value());
  EXPECT_EQ(*full->anchor, ImageAnchor{});
  EXPECT_EQ(*full->outline, (CellBorderSpec{1.0, std::string("c"), {}}));
  EXPECT_EQ(full->src, "a");
  EXPECT_FALSE(read_image_block(buffered(block_with(R"(,"anchor":null)")))->anchor.has_value());

  // relativeHeight must be an unsigned integer: 7.0 fails by its type, and -1 is an integer but
  // out of range, hence "invalid value". The length in a message is not the number of elements
  // given: the array of ten is refused with length 13. With several fields missing, only one is
  // named, here width and not height.
  const Case cases[] = {
      {R"({"id":1,"width":10,"height":5})", "missing field `src`"},
      {R"({"id":1,"src":"a"})", "missing field `width`"},
      {R"({"src":"a","width":10,"height":5})", "missing field `id`"},
      {R"({"id":1,"src":"a","src":"a","width":10,"height":5})", "duplicate field `src`"},
      {block_with(R"(,"alt":null,"alt":"x")"), "duplicate field `alt`"},
      {block_with(R"(,"flipH":1)"), "invalid type: integer `1`, expected a boolean"},
      {block_with(R"(,"anchor":{"relativeHeight":7.0})"), "invalid type: floating point `7.0`, expected u64"},
      {block_with(R"(,"anchor":{"relativeHeight":2.5})"), "invalid type: floating point `2.5`, expected u64"},
      {block_with(R"(,"anchor":{"relativeHeight":-1})"), "invalid value: integer `-1`, expected u64"},
      {block_with(R"(,"anchor":[true,0,0])"), "invalid length 3, expected struct ImageAnchor with 11 elements"},
      {block_with(R"(,"anchor":"x")"), "invalid type: string \"x\", expected struct ImageAnchor"},
      {block_with(R"(,"outline":true)"), "invalid type: boolean `true`, expected struct CellBorderSpec"},
      {block_with(R"(,"effects":{})"), "invalid type: map, expected a sequence"},
      {R"([null,1,"a",10,5,null,null,null,null,null])",
       "invalid length 13, expected struct ImageBlock with 22 elements"},
      {R"([null,1,"a",10,5,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null])",
       "invalid length 21, expected struct ImageBlock with 22 elements"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(read_image_block(buffered(c.text))), c.outcome) << c.text;
}

TEST(ImageAnchorRead, ArrayFormsAndPositions) {
  // Four of the eleven places are enough and the others stay unset, while the three-element anchor
  // in the cases above is refused.
  const auto anchor = read_buffered_image_anchor(buffered("[true,0,0,false]"));
  ASSERT_TRUE(anchor.ok()) << outcome(anchor);
  EXPECT_EQ(**anchor, (ImageAnchor{true, 0.0, 0.0, false}));
  EXPECT_EQ(*read_buffered_image_anchor(buffered("null")), std::nullopt);

  // The alignment is free text, the unknown "kind" inside an axis is skipped, and a null axis is
  // unset. simplePos is given with y first but is written back with x first, since the writer has
  // its own fixed order.
  const auto position = read_image_run_position(buffered(
      R"({"horizontal":{"align":"any align","relativeTo":"page","kind":"x"},"vertical":null,"relativeHeight":7,)"
      R"("simplePos":{"y":2,"x":1}})"));
  ASSERT_TRUE(position.ok()) << outcome(position);
  EXPECT_EQ(position->horizontal, (AxisPosition{std::string("any align"), {}, std::string("page")}));
  EXPECT_EQ(position->relative_height, 7u);
  std::string out;
  write_image_run_position(out, *position);
  EXPECT_EQ(out, R"("position":{"horizontal":{"align":"any align","relativeTo":"page"},)"
                 R"("simplePos":{"x":1,"y":2},"relativeHeight":7})");

  // A position with nothing set is still written, as an empty object. The writer adds no comma of
  // its own, so the caller puts one between fields.
  out.clear();
  write_image_run_position(out, ImageRunPosition{});
  out += ',';
  ImageRunPosition vertical_only;
  vertical_only.vertical = AxisPosition{{}, 12.0, {}};
  write_image_run_position(out, vertical_only);
  EXPECT_EQ(out, R"("position":{},"position":{"vertical":{"posOffset":12.0}})");
  out.clear();
  // Called directly, the axis writer spells an unset axis as null, where the position writer
  // leaves it out.
  write_axis_position_field(out, "horizontal", std::nullopt);
  EXPECT_EQ(out, R"("horizontal":null)");

  // Two places are enough for a position array, while one is refused in the cases below.
  EXPECT_EQ(*read_image_run_position(buffered("[null,null]")), ImageRunPosition{});
  EXPECT_EQ(*read_buffered_image_run_position(buffered("null")), std::nullopt);
  EXPECT_EQ(*read_buffered_axis_position(buffered(R"(["center",null,"margin"])")),
            (AxisPosition{std::string("center"), {}, std::string("margin")}));
  // An axis array must have all three places, so two nulls fail there though they are enough for
  // the position itself.
  const Case cases[] = {
      {"[null]", "invalid length 1, expected struct ImageRunPosition with 6 elements"},
      {"[null,null,null,null,null,null,null]", "invalid length 7, expected 6 elements in sequence"},
      {R"({"behindDoc":true,"behindDoc":true})", "duplicate field `behindDoc`"},
      {R"({"horizontal":[null,null]})", "invalid length 2, expected struct AxisPosition with 3 elements"},
      {R"({"vertical":{"posOffset":"1"}})", "invalid type: string \"1\", expected f64"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(read_image_run_position(buffered(c.text))), c.outcome) << c.text;
}

// The block union hands the image kind's members over, from an object or from the values after
// the kind in an array, and its failures stand where the block ends.
TEST(ImageBlockRead, ThroughTheLayoutInput) {
  // Closes everything the block texts leave open: it adds the measure, then ends the entry, the
  // measured list and the envelope.
  const std::string measure = R"(,"measure":{"kind":"image","width":10,"height":5}}]})";
  const auto input = read_layout_input(R"({"measured":[{"block":{"kind":"image","id":"i","src":"s","width":10,)"
                                       R"("height":5,"anchor":{"isAnchored":true}})" + measure);
  ASSERT_TRUE(input.ok()) << input.error().to_string();
  const auto& image = std::get<ImageBlock>(input->measured.at(0).block);
  EXPECT_EQ(image.id, BlockId(std::string("i")));
  EXPECT_EQ(image.anchor->is_anchored, true);
  // After the kind name come the 22 places of the image, so the closing 2 must land in pm_end.
  const auto array = read_layout_input(
      R"({"measured":[{"block":["image",null,1,"s",10,5,null,null,null,null,null,null,null,null,null,null,)"
      R"(null,null,null,null,null,null,2])" + measure);
  ASSERT_TRUE(array.ok()) << array.error().to_string();
  EXPECT_EQ(std::get<ImageBlock>(array->measured.at(0).block).pm_end, 2.0);

  // In the first row the block opens at column 23 and its closing brace is column 66, which is
  // where the missing width is reported. In the second, the array holds 22 elements but the
  // message says 21, as the kind is not counted.
  const Case cases[] = {
      {R"({"measured":[{"block":{"kind":"image","id":1,"src":"s","height":5})" + measure,
       "missing field `width` at line 1 column 66"},
      {R"({"measured":[{"block":["image",null,1,"s",10,5,null,null,null,null,null,null,null,null,null,null,)"
       R"(null,null,null,null,null,null])" + measure,
       "invalid length 21, expected struct ImageBlock with 22 elements at line 1 column 127"},
  };
  for (const Case& c : cases) {
    auto r = read_layout_input(c.text);
    EXPECT_EQ(r.ok() ? "ok" : r.error().to_string(), c.outcome) << c.text;
  }
}

}  // namespace
}  // namespace qmd::layout::image_block_test
