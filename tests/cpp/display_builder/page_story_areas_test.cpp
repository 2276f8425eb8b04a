// The page's story areas: note areas, header and footer stories, and a page carrying every part
// of its furniture, read from the build input's JSON forms and written back as the display list
// writes them.
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "build_input/page_furniture_json.hpp"
#include "display_builder/body_paragraphs.hpp"
#include "display_builder/layout_document.hpp"
#include "display_builder/page_furniture_painters.hpp"
#include "display_list/display_page_json.hpp"
#include "layout_input/layout_envelope_io.hpp"
#include "paint_fixtures.hpp"

namespace qmd::display_builder::page_story_areas_test {
namespace {

// Letter size with one-inch margins.
const char* const kPage = R"({"size": {"w": 816, "h": 1056}, "margins": {"top": 96, "right": 96, "bottom": 96, "left": 96}})";

}  // namespace
}  // namespace qmd::display_builder::page_story_areas_test

namespace qmd::display_builder::page_story_areas_test {
namespace {

using testing::paragraph_as_rect;

// Fixture for the note tests. The swap_ member makes paragraphs paint as plain rectangles while a
// test runs, so the expected numbers depend on note layout alone and not on text painting.
class NoteAreas : public ::testing::Test {
 protected:

  // A note of one paragraph block `height` high, with a declared height of `height` too.
  static std::string note(int id, double height) {
    // std::to_string writes six decimals, so 20 goes out as 20.000000, and read_input normalizes
    // it before the typed read. The same text serves as declared height and as measured height, so
    // neither can outgrow the other and the note takes exactly `height`.
    const std::string h = std::to_string(height);
    return R"({"id": )" + std::to_string(id) + R"(, "height": )" + h +
           R"(, "blocks": [{"kind": "paragraph", "id": 1}], "measures": [{"kind": "paragraph", "lines": [], "totalHeight": )" +
           h + "}]}";
  }

  // Lays out one note area on the kPage page and returns the whole region as JSON text. Tests that
  // compare the full text therefore also pin the order of the keys and which keys are left out.
  static std::string region(const std::string& area) {
    const display::NoteRegion r =
        layout_note_area(testing::read_input<build_input::NoteAreaIn>(area), testing::read_input<build_input::PageIn>(kPage),
                         PagePaintContext{});
    return json::to_json_text(r);
  }

 private:
  testing::SwappedParagraphPainter swap_{&paragraph_as_rect};
};

TEST_F(NoteAreas, PlacementSeparatorAndColumns) {
  // The first area gives no y, so it is placed from the bottom margin: 1056 - 96 - 120 = 840. The
  // second gives y 500 and starts there. Both separators run 208 from the left margin, a third of
  // the 624 content width, even with two columns. Notes start 12 below the separator, at 852 and
  // 512. Two columns with a gap of 24 are (624 - 24) / 2 = 300 wide, so the second starts at 96 +
  // 300 + 24 = 420. Four notes of 30 make a target of 60 per column, and the third note's middle,
  // 75, is past it.
  const struct {
    std::string area;
    std::string expected;
  } cases[] = {
      {R"({"height": 120, "notes": [)" + note(1, 20) + "]}",
       R"({"height":120,"separatorPrimitives":[{"kind":"line","x1":96,"y1":840,"x2":304,"y2":840,"strokeWidth":1,)"
       R"("color":"#000000"}],"primitives":[{"kind":"rect","x":96,"y":852,"w":624,"h":20,"fill":"","groupId":"footnote-1"}],)"
       R"("noteIds":[1]})"},
      {R"({"kind": "endnote", "y": 500, "columns": 2, "notes": [)" + note(1, 30) + "," + note(2, 30) + "," + note(3, 30) + "," +
           note(4, 30) + "]}",
       R"({"kind":"endnote","y":500,"columns":2,"separatorPrimitives":[{"kind":"line","x1":96,"y1":500,"x2":304,"y2":500,)"
       R"("strokeWidth":1,"color":"#000000"}],"primitives":[{"kind":"rect","x":96,"y":512,"w":300,"h":30,"fill":"","groupId":"endnote-1"},)"
       R"({"kind":"rect","x":96,"y":542,"w":300,"h":30,"fill":"","groupId":"endnote-2"},)"
       R"({"kind":"rect","x":420,"y":512,"w":300,"h":30,"fill":"","groupId":"endnote-3"},)"
       R"({"kind":"rect","x":420,"y":542,"w":300,"h":30,"fill":"","groupId":"endnote-4"}],"noteIds":[1,2,3,4]})"},
  };
  // The area's JSON is added to a failure so that it shows which case broke.
  for (const auto& c : cases) EXPECT_EQ(region(c.area), c.expected) << c.area;
}

// Covers how notes are shared out among columns, how wide a column is, and which notes get an
// entry in the region's label list.
TEST_F(NoteAreas, BalancingAndLabels) {
  // 100 and 10 in two columns: the target is 55, and the second note's middle passes it.
  const std::string tall = region(R"({"y": 0, "columns": 2, "notes": [)" + note(1, 100) + "," + note(2, 10) + "]}");
  // The first note's middle is at 50, short of 55, so it stays in the left column though it ends
  // at 100. The second's middle is at 105, so it moves to x 420 and starts again at the top, y 12.
  EXPECT_NE(tall.find(R"({"kind":"rect","x":420,"y":12,"w":300,"h":10,"fill":"","groupId":"footnote-2"})"), std::string::npos) << tall;
  const std::string three = region(R"({"y": 0, "columns": 3, "notes": [)" + note(1, 10) + "]}");
  // Three columns have two gaps of 24, so each is (624 - 48) / 3 = 192 wide.
  EXPECT_NE(three.find(R"("x":96,"y":12,"w":192,"h":10)"), std::string::npos) << three;
  const std::string none = region(R"({"y": 0, "columns": 0, "notes": [)" + note(1, 10) + "]}");
  // A column count of 0 is laid out as one column over the full 624.
  EXPECT_NE(none.find(R"("x":96,"y":12,"w":624,"h":10)"), std::string::npos) << none;

  // Longer than the 64 characters that the expected text keeps, so the cut is visible.
  const std::string label(100, 'L');
  const std::string listed = region(R"({"y": 0, "notes": [{"id": 4, "displayLabel": ")" + label +
                                    R"("}, {"id": 5}, {"anchorDocStart": 3, "displayLabel": ""}]})");
  // The two lists are filled independently. Note 5 has an id but neither label nor anchor, so it
  // appears only in noteIds. The last note has an anchor but no id, so it appears only in notes,
  // and its empty label is not written.
  EXPECT_NE(listed.find(R"("noteIds":[4,5],"notes":[{"id":4,"label":")" + label.substr(0, 64) + R"("},{"anchorDocStart":3}])"),
            std::string::npos)
      << listed;
}

// Calls paint_note directly, without an area around it, to check which blocks draw, where they
// land and what height is returned.
TEST_F(NoteAreas, NoteContent) {
  // Spacing before moves a paragraph and the next one below it; a third block without a measure
  // is not drawn; a table measure beside a paragraph block draws nothing and takes no room.
  const std::string blocks =
      R"([{"kind": "paragraph", "id": 1, "attrs": {"spacing": {"before": 6}}}, {"kind": "paragraph", "id": 2},)"
      R"( {"kind": "paragraph", "id": 3}, {"kind": "paragraph", "id": 4}])";
  // Measures pair with blocks by index. The second paragraph meets the table measure, the third
  // takes the paragraph measure of 4, and the fourth has no measure left.
  const std::string measures =
      R"([{"kind": "paragraph", "lines": [], "totalHeight": 20}, {"kind": "table", "rows": [], "columnWidths": [],)"
      R"( "totalWidth": 5, "totalHeight": 7}, {"kind": "paragraph", "lines": [], "totalHeight": 4}])";
  // A primitive already in the list, from another note. It must come out unchanged, with its own
  // groupId, which shows that paint_note appends and tags only what it adds.
  std::vector<display::Primitive> primitives = {
      testing::read_input<display::Primitive>(R"({"kind":"rect","x":0,"y":0,"w":1,"h":1,"fill":"","groupId":"footnote-3"})")};
  const auto item = testing::read_input<build_input::NoteItemIn>(R"({"id": 12, "blocks": )" + blocks +
                                                                  R"(, "measures": )" + measures + "}");
  // The height used is 6 of spacing, 20 and 4, which makes 30; the table measure's 7 is not
  // counted. From y 100 the paragraphs land at 106 and 126.
  EXPECT_EQ(paint_note(primitives, item, "endnote", PagePaintContext{}, 10, 100, 50), 30);
  EXPECT_EQ(testing::joined(testing::written(primitives)),
            R"({"kind":"rect","x":0,"y":0,"w":1,"h":1,"fill":"","groupId":"footnote-3"})"
            "\n"
            R"({"kind":"rect","x":10,"y":106,"w":50,"h":20,"fill":"","groupId":"endnote-12"})"
            "\n"
            R"({"kind":"rect","x":10,"y":126,"w":50,"h":4,"fill":"","groupId":"endnote-12"})"
            "\n");

  // Returns only the height paint_note reports for a note; the primitives drawn are dropped.
  const auto declared = [](const std::string& note_text) {
    std::vector<display::Primitive> out;
    return paint_note(out, testing::read_input<build_input::NoteItemIn>(note_text), "footnote", PagePaintContext{}, 0, 0, 9);
  };
  // The result is the larger of the declared and the measured height: 40 against 30 gives 40, and
  // 40 against 50 gives 50. A note without blocks keeps its declared 7, and one with nothing at
  // all takes 0.
  EXPECT_EQ(declared(R"({"height": 40, "blocks": [{"kind": "paragraph", "id": 1}], "measures": [{"kind": "paragraph", "lines": [], "totalHeight": 30}]})"), 40);
  EXPECT_EQ(declared(R"({"height": 40, "blocks": [{"kind": "paragraph", "id": 1}], "measures": [{"kind": "paragraph", "lines": [], "totalHeight": 50}]})"), 50);
  EXPECT_EQ(declared(R"({"height": 7})"), 7);
  EXPECT_EQ(declared("{}"), 0);
}

}  // namespace
}  // namespace qmd::display_builder::page_story_areas_test

namespace qmd::display_builder::page_story_areas_test {
namespace {

// Fixture for header and footer stories, with the same rectangle painter in place of the text
// painter, so that only placement and size are tested.
class HeaderFooterStories : public ::testing::Test {
 protected:

  // `height` is the measured total and includes the spacing before and after. The drawn rectangle
  // is what remains, so paragraph(32, 0, 12) draws 20 high.
  static std::string paragraph(double height, double before = 0, double after = 0) {
    return R"({"block": {"kind": "paragraph", "id": 1, "attrs": {"spacing": {"before": )" + std::to_string(before) +
           R"(, "after": )" + std::to_string(after) + R"(}}}, "measure": {"kind": "paragraph", "lines": [], "totalHeight": )" +
           std::to_string(height) + "}}";
  }

  // The primitives of the story of the region `r_id` of `kind`, one line each, position keys only.
  static std::vector<std::string> story(const std::string& variants, const std::string& r_id = "h",
                                        display::HfRegionKind kind = display::HfRegionKind::header) {
    display::HfRegion region;
    region.rId = r_id;
    region.kind = kind;
    // A leftover primitive in the region before painting. No expected result contains it, so the
    // tests also check that painting replaces the region's old content, even when no variant
    // matches and the story comes out empty.
    region.primitives.push_back({display::OutOfLine<display::RectPrimitive>(display::RectPrimitive{}), {}});
    const auto content = testing::read_input<build_input::HeadersFootersContentIn>(R"({"variants": )" + variants + "}");
    paint_hf_content(region, content, testing::read_input<build_input::PageIn>(kPage), 0, 1, nullptr);
    return testing::pick_all(region.primitives, {"kind", "x", "y", "w", "h"});
  }

 private:
  testing::SwappedParagraphPainter swap_{&paragraph_as_rect};
};

// The header starts 48 from the top of the page. The first paragraph ends at 48 + 20 = 68, and the
// larger of the two spacings, 12, puts the next at 80; adding them up would give 86.
TEST_F(HeaderFooterStories, SpacingCollapsesAndStoriesStartAtTheirDistance) {
  // After 12 then before 6: a gap of 12. A chart neither draws nor takes room.
  EXPECT_EQ(story(R"([{"rId": "h", "kind": "header", "measured": [)" + paragraph(32, 0, 12) + "," +
                  R"({"block": {"kind": "chart", "id": 3}, "measure": {"kind": "chart", "width": 10, "height": 50}},)" +
                  paragraph(26, 6) + "]}]"),
            (std::vector<std::string>{R"(kind="rect" x=96 y=48 w=624 h=20)", R"(kind="rect" x=96 y=80 w=624 h=20)"}));
  // Spacing before applies to the first paragraph too, so it starts at 48 + 10 = 58. Its total of
  // 5 is less than that spacing, and the drawn height stops at 0 and does not go negative.
  EXPECT_EQ(story(R"([{"rId": "h", "kind": "header", "measured": [)" + paragraph(5, 10) + "]}]"),
            (std::vector<std::string>{R"(kind="rect" x=96 y=58 w=624 h=0)"}));
  // A footer's story of 30 ends at the default distance above the page's foot; the later of two
  // variants of one id is drawn; a variant of the other kind is not.
  EXPECT_EQ(story(R"([{"rId": "f", "kind": "footer", "flowHeight": 30, "measured": [)" + paragraph(1) + "]}," +
                      R"({"rId": "f", "kind": "footer", "flowHeight": 30, "measured": [)" + paragraph(30) + "]}," +
                      R"({"rId": "f", "kind": "header", "measured": [)" + paragraph(2) + "]}]",
                  "f", display::HfRegionKind::footer),
            (std::vector<std::string>{R"(kind="rect" x=96 y=978 w=624 h=30)"}));
  // A variant is found by its id. With no match nothing is drawn, and the primitive that story()
  // put in first is gone as well.
  EXPECT_TRUE(story(R"([{"rId": "other", "kind": "header", "measured": [)" + paragraph(5) + "]}]").empty());
}

// An inline box takes its place in the flow, while a floating one is drawn at the current position
// without moving it.
TEST_F(HeaderFooterStories, FloatingAndInlineObjects) {
  const std::string inline_box =
      R"({"block": {"kind": "textBox", "id": 5, "fillColor": "#eee", "content": []}, "measure": {"kind": "textBox", "width": 50, "height": 40, "innerMeasures": []}})";
  // Apart from its id, this box differs from the inline one only in wrapType, so that key alone
  // accounts for the different flow.
  const std::string floating_box =
      R"({"block": {"kind": "textBox", "id": 6, "fillColor": "#eee", "content": [], "wrapType": "square"}, "measure": {"kind": "textBox", "width": 50, "height": 40, "innerMeasures": []}})";
  // The first paragraph draws 10 - 8 = 2 high, and its spacing after puts the inline box at 48 + 2
  // + 8 = 58. The box's 40 moves the next paragraph to 98. The floating box and the last paragraph
  // then share y 108, because the floating box adds no height.
  EXPECT_EQ(story(R"([{"rId": "h", "kind": "header", "measured": [)" + paragraph(10, 0, 8) + "," + inline_box + "," +
                  paragraph(10) + "," + floating_box + "," + paragraph(10) + "]}]"),
            (std::vector<std::string>{R"(kind="rect" x=96 y=48 w=624 h=2)", R"(kind="rect" x=96 y=58 w=50 h=40)",
                                      R"(kind="rect" x=96 y=98 w=624 h=10)", R"(kind="rect" x=96 y=108 w=50 h=40)",
                                      R"(kind="rect" x=96 y=108 w=624 h=10)"}));
}

}  // namespace
}  // namespace qmd::display_builder::page_story_areas_test


namespace qmd::display_builder::page_story_areas_test {
namespace {

// A page with everything the extras can carry: the order of the page's parts and the list's
// reading back byte for byte.
TEST(PageFurniture, OrderOnAPageAndReadingBack) {
  // One line covering both characters of "ab" in run 0. The body paragraph and both stories use
  // it, so their run and character positions must keep fitting that text.
  const std::string line =
      R"({"headRun":0,"headChar":0,"tailRun":0,"tailChar":2,"width":5,"ascent":8,"descent":2,"lineHeight":12})";
  auto input = layout::read_layout_input(
      R"({"measured":[{"block":{"kind":"paragraph","id":"p","runs":[{"kind":"text","text":"ab","pmStart":1}]},)"
      R"("measure":{"kind":"paragraph","lines":[)" + line + R"(],"totalHeight":12}}]})");
  // Must stop the test on failure, since the value is moved out of `input` below.
  ASSERT_TRUE(input.ok());
  const std::string story =
      R"("measured":[{"block":{"kind":"paragraph","id":"hp","runs":[{"kind":"text","text":"ab","pmStart":1}]},)"
      R"("measure":{"kind":"paragraph","lines":[)" + line + R"(],"totalHeight":12}}])";
  // The watermark and both variants go in as one JSON text beside the layout input. The header and
  // the footer carry the same story and differ only in id and kind.
  const std::string extras =
      R"({"headersFooters":{"watermark":{"kind":"text","text":"DRAFT"},"variants":[)"
      R"({"rId":"h","kind":"header",)" + story + R"(},{"rId":"f","kind":"footer",)" + story + R"(}]}})";
  auto laid_out = layout_document(std::move(input).value(), extras);
  ASSERT_TRUE(laid_out.ok());
  const display::DisplayListRecords& list = laid_out->display_list;
  ASSERT_EQ(list.pages.size(), 1u);
  const display::DisplayPage& page = list.pages[0];
  ASSERT_FALSE(page.primitives.empty());
  // The watermark has to be the page's first primitive, so that the body is painted over it.
  EXPECT_EQ(testing::pick(page.primitives[0], {"kind", "text"}), R"(kind="text" text="DRAFT")");
  ASSERT_TRUE(page.header && page.footer);
  EXPECT_FALSE(page.header->primitives.empty());
  EXPECT_FALSE(page.footer->primitives.empty());
  const std::string text = json::to_json_text(list);
  // find gives npos, the largest size_t, for a key that is not there, so a missing header fails
  // this comparison. The colon keeps the search from matching "header" where it is a kind's value.
  EXPECT_LT(text.find(R"("header":)"), text.find(R"("footer":)"));

  // The list is written, read back and written again. Comparing the two texts catches a field that
  // is lost, reordered or reformatted on the way.
  const display::DisplayList held = display::DisplayList::from_records(list);
  auto again = display::DisplayList::from_json(held.json());
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->json(), held.json());
}

}  // namespace
}  // namespace qmd::display_builder::page_story_areas_test
