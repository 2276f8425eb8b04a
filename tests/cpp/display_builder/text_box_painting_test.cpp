// Text boxes on a display page: the outline along the middle inside the box, the content box and
// its paragraphs, content controls stamping the background only; and a drawing anchored in a story.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "display_builder/body_paragraphs.hpp"
#include "display_builder/painter_depth.hpp"
#include "display_builder/shape_paints.hpp"
#include "display_builder/shape_painting.hpp"
#include "display_list/primitive.hpp"
#include "display_list/primitive_json.hpp"
#include "json/record.hpp"
#include "pagination/anchored_placement.hpp"
#include "paint_fixtures.hpp"
#include "shape_painting_helpers.hpp"

namespace qmd::display_builder::text_box_painting_test {
namespace {

using namespace shape_testing;

// The block id is the number 5, which the background rectangle later writes as "blockId":5. The
// document range stays unset, so no docStart or docEnd appears unless a test fills it in.
build_input::TextBoxFragmentIn box_at(double x, double y, double w, double h) {
  build_input::TextBoxFragmentIn fragment;
  fragment.box = build_input::FragmentBoxIn{json::Value(5), x, y, w, h};
  return fragment;
}

// Paints one box into a fresh list and returns each primitive as its JSON text, so key order and
// left-out keys count in the comparisons. Paragraph painting doesn't show in this result; tests
// read it from paragraph_calls(). With the default empty measures no paragraph is painted.
std::vector<std::string> painted_box(const build_input::TextBoxFragmentIn& fragment,
                                     const build_input::TextBoxBlockIn& block,
                                     const std::vector<build_input::ParagraphExtentIn>& measures = {}) {
  std::vector<display::Primitive> primitives;
  paint_text_box(primitives, fragment, block, measures, PagePaintContext{});
  return all_written(primitives);
}

// A line is centred on its coordinates, so each edge moves in by half the outline width to keep
// the stroke within the box. With width 2 on a 200 by 100 box the edges run at 1 and 199 across, 1
// and 99 down, in the order top, right, bottom, left.
TEST(TextBoxPainting, OutlineAlongTheMiddleInsideTheBox) {
  build_input::TextBoxBlockIn block;
  // Only the width is set: the colour falls back to black and the style to solid, and with no fill
  // there is no rectangle before the four lines.
  block.outline_width = 2;
  // The tail shared by all four edges. It has no dash key for a solid line and no block id, which
  // belongs to the background alone.
  const std::string edge =
      R"("strokeWidth":2,"color":"#000000","role":"border","borderStyle":"solid","borderOwner":"textBox"})";
  EXPECT_EQ(painted_box(box_at(0, 0, 200, 100), block),
            (std::vector<std::string>{
                R"({"kind":"line","x1":1,"y1":1,"x2":199,"y2":1,)" + edge,
                R"({"kind":"line","x1":199,"y1":1,"x2":199,"y2":99,)" + edge,
                R"({"kind":"line","x1":1,"y1":99,"x2":199,"y2":99,)" + edge,
                R"({"kind":"line","x1":1,"y1":1,"x2":1,"y2":99,)" + edge}));

  block.outline_style = "dashed";
  block.outline_color = "#ff0000";
  // A transparent fill still counts as a fill: the rectangle is painted first and carries the
  // block id, giving 1 + 4 = 5 primitives.
  block.fill_color = "transparent";
  const std::vector<std::string> dashed = painted_box(box_at(0, 0, 200, 100), block);
  ASSERT_EQ(dashed.size(), 5u);
  EXPECT_EQ(dashed[0], R"({"kind":"rect","x":0,"y":0,"w":200,"h":100,"fill":"transparent","blockId":5})");
  EXPECT_EQ(dashed[1], R"({"kind":"line","x1":1,"y1":1,"x2":199,"y2":1,"strokeWidth":2,"color":"#ff0000","dash":[8,4],)"
                       R"("role":"border","borderStyle":"dashed","borderOwner":"textBox"})");

  // No outline for widths of 0, below 0 or not a number.
  for (double width : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    // The fill from above stays set, so the one primitive left is the background. NaN needs its
    // own case because every ordered comparison with it is false: a test for "width <= 0" would
    // let it through.
    block.outline_width = width;
    EXPECT_EQ(painted_box(box_at(0, 0, 200, 100), block).size(), 1u);
  }
}

TEST(TextBoxPainting, ContentBoxAndParagraphs) {
  WatchParagraphs watch;
  build_input::TextBoxBlockIn block;
  block.outline_width = 1;
  block.content = {paragraph("a", 1), paragraph("b", 2)};
  // Default insets: 7 left and right, 4 at the top, below and beside the outline's width.
  painted_box(box_at(10, 20, 100, 50), block, {measure(12, 2), measure(8)});
  ASSERT_EQ(paragraph_calls().size(), 2u);
  const ParagraphCall& first = paragraph_calls()[0];
  // x is 10 + 1 outline + 7 inset = 18 and y is 20 + 1 + 4 = 25. The width is 100 - 7 - 7 = 86:
  // only the insets are taken off, not the outline.
  EXPECT_EQ(first.x, 18);
  EXPECT_EQ(first.y, 25);
  EXPECT_EQ(first.width, 86);
  EXPECT_EQ(first.height, 12);
  EXPECT_EQ(first.to_line, 2u);
  EXPECT_EQ(first.origin_x, 18);
  EXPECT_EQ(first.origin_y, 25);
  EXPECT_TRUE(first.stamped);
  // Paragraphs stack by their measured heights: 25 + 12 = 37.
  EXPECT_EQ(paragraph_calls()[1].y, 37);
  EXPECT_EQ(paragraph_calls()[1].block_id, R"("b")");

  // Zero insets: the content starts past the outline and is the whole width; one measure for two
  // paragraphs paints the first only.
  paragraph_calls().clear();
  block.outline_width = 3;
  // Margins that are present but zero are not the same as unset margins, which take the default
  // insets.
  block.margins = build_input::TextBoxMarginsIn{};
  // The four primitives are the outline's edges. The content still holds two paragraphs, so the
  // missing second measure is what stops the second one.
  EXPECT_EQ(painted_box(box_at(10, 20, 100, 50), block, {measure(12)}).size(), 4u);
  ASSERT_EQ(paragraph_calls().size(), 1u);
  // 10 + 3 = 13 across and 20 + 3 = 23 down, with the full box width of 100 kept.
  EXPECT_EQ(paragraph_calls()[0].x, 13);
  EXPECT_EQ(paragraph_calls()[0].y, 23);
  EXPECT_EQ(paragraph_calls()[0].width, 100);

  // Neither fill nor outline: only the paragraphs draw, and nothing carries the box's own id.
  paragraph_calls().clear();
  // The zero margins remain, so without an outline the content starts exactly at the box's corner.
  block.outline_width.reset();
  EXPECT_TRUE(painted_box(box_at(10, 20, 100, 50), block, {measure(12)}).empty());
  ASSERT_EQ(paragraph_calls().size(), 1u);
  EXPECT_EQ(paragraph_calls()[0].x, 10);
  EXPECT_EQ(paragraph_calls()[0].y, 20);
}

TEST(TextBoxPainting, ContentControlsStampTheBackgroundOnly) {
  build_input::TextBoxBlockIn block;
  // Groups run from the outermost to the innermost: "sdt" names the last one, B at depth 2, while
  // "sdtPath" lists both with depths 1 and 2.
  block.sdt_groups = {group("A"), group("B")};
  block.fill_color = "#eeeeee";
  block.outline_width = 1;
  build_input::TextBoxFragmentIn fragment = box_at(0, 0, 10, 10);
  // A text id is written as blockKey, where a numeric id is written as blockId.
  fragment.box.block_id = json::Value("tb");
  fragment.pm_start = 3;
  fragment.pm_end = 4;
  const std::vector<std::string> out = painted_box(fragment, block);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0], R"({"kind":"rect","x":0,"y":0,"w":10,"h":10,"fill":"#eeeeee","docStart":3,"docEnd":4,)"
                    R"("blockKey":"tb","sdt":{"groupId":"B","sdtType":"richText","depth":2},)"
                    R"("sdtPath":[{"groupId":"A","sdtType":"richText","depth":1},)"
                    R"({"groupId":"B","sdtType":"richText","depth":2}]})");
  // Starts past the background at 0; searching for "sdt" also catches "sdtPath".
  for (size_t i = 1; i < out.size(); ++i) EXPECT_EQ(out[i].find("sdt"), std::string::npos) << out[i];
}

// The left and right margins differ on purpose of the anchor cases, where swapping sides must move
// the drawing. The content width is 816 - 96 - 48 = 672, the value the anchor frames below repeat.
build_input::PageIn letter_page() {
  build_input::PageIn page;
  page.size = {816, 1056};
  page.margins.top = 72;
  page.margins.right = 48;
  page.margins.bottom = 72;
  page.margins.left = 96;
  return page;
}

// Places a drawing 30 wide and 20 high with the story at y 40. Only the page number varies in the
// context.
std::vector<std::string> placed(const build_input::ShapeBlockIn& block, uint64_t page_number) {
  std::vector<display::Primitive> primitives;
  PagePaintContext context;
  context.page_number = page_number;
  place_anchored_drawing(primitives, block, context, letter_page(), 30, 20, 40);
  return all_written(primitives);
}

TEST(AnchoredDrawing, PlacedByItsAnchorOrAtTheStorysY) {
  build_input::ShapeBlockIn block;
  block.id = json::Value(9);
  block.range.pm_start = 2;
  // Without a position the drawing sits at the left margin, 96, and at the story's y, 40.
  EXPECT_EQ(placed(block, 1),
            std::vector<std::string>{R"({"kind":"shape","x":96,"y":40,"w":30,"h":20,)"
                                     R"("geometryPath":[],"decorative":true,"docStart":2,"blockId":9})"});

  layout::ImageRunPosition simple;
  simple.use_simple_pos = true;
  simple.simple_pos = json::Value(json::make_object({{"x", 10}, {"y", 20}}));
  block.position = simple;
  // A simple position is taken from the page's corner, with no margin added. The first 41
  // characters end just before the height, so the rest is not compared.
  EXPECT_EQ(placed(block, 1)[0].substr(0, 41), R"({"kind":"shape","x":10,"y":20,"w":30,"h":)");

  // The odd-page flag comes from the page number: the outside margin is on the right of page 3
  // and on the left of page 4, as the anchor rules place it.
  layout::ImageRunPosition outside;
  outside.horizontal = layout::AxisPosition{std::nullopt, std::nullopt, "outsideMargin"};
  block.position = outside;
  for (uint64_t page_number : {3u, 4u}) {
    SCOPED_TRACE(page_number);
    pagination::AnchorFrame frame{816, 1056, 96, 48, 72, 72, 96, 40, 672, 0, page_number % 2 == 1};
    // The expected x comes from the resolver itself, so this checks that the painter hands it an
    // equal frame, not the resolver's own arithmetic.
    const pagination::AnchorPoint expected = pagination::resolve_anchor_frame(outside, frame, 30, 20);
    const std::string shape = placed(block, page_number)[0];
    // The closing comma keeps 96 from matching 960; the cast means the resolved x must be a whole
    // number.
    const std::string x = R"("x":)" + std::to_string(static_cast<int>(expected.x)) + ",";
    EXPECT_NE(shape.find(x), std::string::npos) << shape;
  }
  pagination::AnchorFrame odd{816, 1056, 96, 48, 72, 72, 96, 40, 672, 0, true};
  pagination::AnchorFrame even = odd;
  even.odd_page = false;
  // Guards the loop above: if both parities resolved to the same point, it would pass even with
  // the odd-page flag ignored.
  EXPECT_NE(pagination::resolve_anchor_frame(outside, odd, 30, 20),
            pagination::resolve_anchor_frame(outside, even, 30, 20));
}

}  // namespace
}  // namespace qmd::display_builder::text_box_painting_test
