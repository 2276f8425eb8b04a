// What table cells do with their content: the band clipping and cell marks of what they drew,
// rotated boxes and primitives, the stacking of blocks inside padding and insets with vertical
// alignment, nested tables' places, continuation cells, and the floating pictures of a cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_input/measured_blocks_json.hpp"
#include "build_input/table_records_json.hpp"
#include "display_builder/body_paragraphs.hpp"
#include "display_builder/cell_clipping.hpp"
#include "display_builder/cell_content.hpp"
#include "display_builder/fragment_painters.hpp"
#include "display_builder/paint_numbers.hpp"
#include "display_list/rounded_number.hpp"
#include "paint_fixtures.hpp"

namespace qmd::display_builder::cell_content_test {
namespace {

using display::rounded_display_number;
using testing::pick;
using testing::pick_all;
using testing::read_input;
using Strings = std::vector<std::string>;

display::Primitive rect_at(double y, double h, int64_t doc = 1) {
  display::RectPrimitive rect;
  rect.y = rounded_display_number(y);
  rect.h = rounded_display_number(h);
  display::PrimitiveMetadata m;
  m.docStart = doc;
  m.docEnd = doc + 1;
  m.paraId = std::string("p");
  return display::Primitive{display::OutOfLine<display::RectPrimitive>(std::move(rect)), display::HeldMetadata(std::move(m))};
}

display::Primitive text_at(double baseline) {
  display::TextRunPrimitive text;
  text.baselineY = rounded_display_number(baseline);
  return display::Primitive{display::OutOfLine<display::TextRunPrimitive>(std::move(text)), {}};
}

display::Primitive line_at(double y1, double y2) {
  display::LinePrimitive line;
  line.y1 = rounded_display_number(y1);
  line.y2 = rounded_display_number(y2);
  display::PrimitiveMetadata m;
  m.docStart = 4;
  return display::Primitive{display::OutOfLine<display::LinePrimitive>(std::move(line)), display::HeldMetadata(std::move(m))};
}

TEST(CellClipping, ThePrimitivesOutsideTheBandGo) {
  struct Row {
    display::Primitive primitive;
    Band band;
    bool kept;
  };
  const std::vector<Row> rows = {
      {text_at(100), {96, 200}, true},  // 84 to 104 overlaps
      {text_at(100), {105, 200}, false},
      {rect_at(50, 50), {100, 200}, true},  // its bottom touches the band
      {rect_at(50, 50), {100.001, 200}, false},
      {line_at(300, 250), {100, 250}, true},
  };
  for (const Row& row : rows) {
    std::vector<display::Primitive> primitives{rect_at(0, 1), row.primitive};
    clip_cell_primitives(primitives, 1, true, nullptr, row.band.top, row.band.bottom);
    EXPECT_EQ(primitives.size(), row.kept ? 2u : 1u) << testing::written({row.primitive})[0];
  }
}

TEST(CellClipping, KeptPrimitivesAreMarkedButLinesKeepTheirOwn) {
  display::TableCellRef ref;
  ref.cellId = "t-r0-c0";
  std::vector<display::Primitive> primitives{rect_at(0, 10, 1), line_at(0, 10), rect_at(500, 10, 2), rect_at(5, 1, 3)};
  clip_cell_primitives(primitives, 0, false, &ref, 0, 100);
  EXPECT_EQ(pick_all(primitives, {"kind", "docStart", "docEnd", "paraId", "cell"}),
            (Strings{R"(kind="rect" docStart=- docEnd=- paraId=- cell={"cellId":"t-r0-c0","col":0,"colSpan":0,"row":0,"rowSpan":0})",
                     R"(kind="line" docStart=4 docEnd=- paraId=- cell=-)",
                     R"(kind="rect" docStart=- docEnd=- paraId=- cell={"cellId":"t-r0-c0","col":0,"colSpan":0,"row":0,"rowSpan":0})"}));
  std::vector<display::Primitive> plain{rect_at(0, 10, 1)};
  clip_cell_primitives(plain, 0, false, nullptr, 0, 100);
  EXPECT_EQ(pick(plain[0], {"docStart", "paraId", "cell"}), "docStart=- paraId=- cell=-");
}

// A cell holding 100,000 primitives, every other one below the band, is compacted in one pass.
TEST(CellClipping, LargeCellsAreCompactedInOrder) {
  std::vector<display::Primitive> primitives;
  constexpr int kCount = 100000;
  primitives.reserve(kCount);
  for (int i = 0; i < kCount; ++i) primitives.push_back(rect_at(i % 2 ? 1000 : 10, 1, i));
  clip_cell_primitives(primitives, 0, true, nullptr, 0, 100);
  ASSERT_EQ(primitives.size(), static_cast<size_t>(kCount / 2));
  for (size_t i = 0; i < primitives.size(); ++i) {
    ASSERT_EQ(primitives[i].metadata.leading()->docStart, static_cast<int64_t>(2 * i));
  }
}

TEST(CellRotation, BoxesAndLinesTurnIntoTheCell) {
  const Box box{10, 5, 30, 8};
  EXPECT_EQ(rotate_cell_box(CellFrame{-90, 100, 200, 50, 120}, box), (Box{105, 280, 8, 30}));
  EXPECT_EQ(rotate_cell_box(CellFrame{90, 100, 200, 50, 120}, box), (Box{137, 210, 8, 30}));

  std::vector<display::Primitive> primitives{line_at(0, 0), text_at(20)};
  auto& text = *std::get<display::OutOfLine<display::TextRunPrimitive>>(primitives[1].kind);
  text.font = "italic 20px Calibri";
  text.width = rounded_display_number(40);
  text.paintClip = display::ClipRect{};
  auto& line = *std::get<display::OutOfLine<display::LinePrimitive>>(primitives[0].kind);
  line.x2 = rounded_display_number(120);
  rotate_cell_primitives(primitives, 0, CellFrame{-90, 100, 200, 50, 120});
  // The text's centre line (4 px above its baseline for 20 px) runs at x 116, its middle at y 300.
  EXPECT_EQ(pick_all(primitives, {"x1", "y1", "x2", "y2", "x", "baselineY", "rotationDeg", "paintClip"}),
            (Strings{"x1=100 y1=320 x2=100 y2=200 x=- baselineY=- rotationDeg=- paintClip=-",
                     "x1=- y1=- x2=- y2=- x=96 baselineY=304 rotationDeg=-90 paintClip=-"}));
}

// Paragraph calls of the cells, recorded, each drawn as one rect of its box.
Strings& paragraph_calls() {
  static Strings calls;
  return calls;
}

void record_paragraph(std::vector<display::Primitive>& primitives, const build_input::ParagraphFragmentIn& fragment,
                      const build_input::ParagraphBlockIn&, const build_input::ParagraphExtentIn&,
                      const PagePaintContext&, const build_input::ParaBordersIn*, double origin_x, double origin_y,
                      const build_input::ParaBordersIn*, bool stamp_line_range) {
  const build_input::FragmentBoxIn& b = fragment.box;
  EXPECT_FALSE(stamp_line_range);
  EXPECT_EQ(origin_x, b.x);
  EXPECT_EQ(origin_y, b.y);
  paragraph_calls().push_back(json::value_to_text(b.block_id) + " x=" + display_number_text(rounded_display_number(b.x)) +
                              " y=" + display_number_text(rounded_display_number(b.y)) +
                              " w=" + display_number_text(rounded_display_number(b.width)) +
                              " h=" + display_number_text(rounded_display_number(b.height)) +
                              " pm=" + (fragment.pm_start ? std::to_string(*fragment.pm_start) : "-"));
  primitives.push_back(rect_at(b.y, b.height, fragment.pm_start.value_or(-1)));
}

class WatchParagraphs {
 public:
  WatchParagraphs() { paragraph_calls().clear(); }

 private:
  testing::SwappedParagraphPainter swap_{&record_paragraph};
};

std::string paragraph(const std::string& id, const std::string& attrs = "") {
  return R"({"kind":"paragraph","id":")" + id + R"(","pmStart":5,"runs":[])" + (attrs.empty() ? "" : ",\"attrs\":" + attrs) + "}";
}
std::string paragraph_measure(double height) {
  return R"({"kind":"paragraph","totalHeight":)" + display_number_text(rounded_display_number(height)) +
         R"(,"lines":[{"headRun":0,"headChar":0,"tailRun":0,"tailChar":0,"width":1,"ascent":1,"lineHeight":)" +
         display_number_text(rounded_display_number(height)) + "}]}";
}

// One cell at (100, 200), 50 wide and 120 high, with the given cell members, blocks and measures.
std::vector<display::Primitive> paint_one_cell(const std::string& cell, const std::string& blocks,
                                               const std::string& measures, double measured_height = 20,
                                               const std::string& fragment_rows = R"("rowStart":0,"rowEnd":1)") {
  const auto block = read_input<build_input::TableBlockIn>(R"({"id":"t","rows":[{"cells":[{)" + cell +
                                                           (cell.empty() ? "" : ",") + R"("blocks":[)" + blocks + "]}]}]}");
  const auto measure = read_input<build_input::TableExtentIn>(
      R"({"columnWidths":[50],"rows":[{"height":120,"cells":[{"height":)" +
      display_number_text(rounded_display_number(measured_height)) + R"(,"blocks":[)" + measures + "]}]}]}");
  const auto fragment =
      read_input<build_input::TableFragmentIn>(R"({"blockId":"t","x":100,"y":200,"height":120,)" + fragment_rows + "}");
  std::vector<display::Primitive> primitives;
  paint_table_fragment(primitives, fragment, block, measure, PagePaintContext{});
  return primitives;
}

TEST(CellContent, BlocksStackInsideThePaddingAndInsets) {
  struct Row {
    std::string cell;
    std::string blocks, measures;
    double measured_height;
    Strings calls;
  };
  const std::string two = paragraph("a", R"({"spacing":{"after":10}})") + "," + paragraph("b", R"({"spacing":{"before":6}})");
  const std::string two_measures = paragraph_measure(20) + "," + paragraph_measure(20);
  const std::vector<Row> rows = {
      // 7 px on the left and right without a padding record; spacing collapses to the larger.
      {"", two, two_measures, 50, {R"("a" x=107 y=200 w=36 h=20 pm=5)", R"("b" x=107 y=230 w=36 h=20 pm=5)"}},
      // Borders push in on the left (table's edge), top (row 0) and bottom; "nil" does not.
      {R"("borders":{"left":{"width":3},"top":{},"bottom":{"style":"nil"}},"verticalAlign":"bottom")", paragraph("a"),
       paragraph_measure(20), 20, {R"("a" x=110 y=300 w=36 h=20 pm=5)"}},
      {R"("verticalAlign":"center","padding":{"top":4,"left":0,"right":0})", paragraph("a"), paragraph_measure(20), 20,
       {R"("a" x=100 y=252 w=50 h=20 pm=5)"}},
      // Content that already fills the cell stays at the top; "top" and "both" give no offset.
      {R"("verticalAlign":"bottom")", paragraph("a"), paragraph_measure(20), 119.5, {R"("a" x=107 y=200 w=36 h=20 pm=5)"}},
      {R"("verticalAlign":"both")", paragraph("a"), paragraph_measure(20), 20, {R"("a" x=107 y=200 w=36 h=20 pm=5)"}},
      // Turned cells: "btLr" lays out across the cell's height with the side pads on top and
      // bottom; other spellings do not turn.
      {R"("textDirection":"btLr")", paragraph("a"), paragraph_measure(20), 20, {R"("a" x=0 y=7 w=120 h=20 pm=5)"}},
      {R"("textDirection":"BTLR")", paragraph("a"), paragraph_measure(20), 20, {R"("a" x=107 y=200 w=36 h=20 pm=5)"}},
      {R"("textDirection":"tbRlV")", paragraph("a"), paragraph_measure(20), 20, {R"("a" x=107 y=200 w=36 h=20 pm=5)"}},
      // A table floating below the text leaves the cursor: the paragraph after it stacks as if it
      // were not there, and the content still reaches the table's bottom (no room to align).
      {R"("verticalAlign":"bottom")",
       R"({"kind":"table","id":"n","rows":[],"floating":{"vertAnchor":"text","tblpY":30}},)" + paragraph("a"),
       R"({"kind":"table","totalHeight":90,"rows":[],"columnWidths":[]},)" + paragraph_measure(20), 20,
       {R"("a" x=107 y=200 w=36 h=20 pm=5)"}},
      // The measures the cell lacks draw nothing.
      {"", two, paragraph_measure(20), 20, {R"("a" x=107 y=200 w=36 h=20 pm=5)"}},
  };
  for (const Row& row : rows) {
    const WatchParagraphs watch;
    paint_one_cell(row.cell, row.blocks, row.measures, row.measured_height);
    EXPECT_EQ(paragraph_calls(), row.calls) << row.cell << " " << row.blocks;
  }
}

TEST(CellContent, NestedTablesStandByTheirPositionOrJustification) {
  struct Row {
    std::string members;
    std::string x;
  };
  // In a content box 100 wide from x 7 (a 114 px cell), a nested table 150 wide with one cell:
  // floating right it starts 50 left of the box, unclamped; justified it is clamped.
  const std::vector<Row> rows = {
      {R"("floating":{"tblpXSpec":"right"})", "x=-43"},
      {R"("justification":"right")", "x=7"},
      {R"("floating":{"horzAnchor":"page","tblpXSpec":"right"},"justification":"center")", "x=7"},
      {R"("indent":12,"cellMarginLeft":5)", "x=14"},
      {R"("indent":12,"cellMarginLeft":5,"compatibilityMode":15)", "x=19"},
  };
  for (const Row& row : rows) {
    const auto block = read_input<build_input::TableBlockIn>(
        R"({"id":"t","rows":[{"cells":[{"blocks":[{"kind":"table","id":"n",)" + row.members +
        R"(,"rows":[{"cells":[{"background":"#eee"}]}]}]}]}]})");
    const auto measure = read_input<build_input::TableExtentIn>(
        R"({"columnWidths":[114],"rows":[{"height":50,"cells":[{"blocks":[{"kind":"table","totalWidth":150,"totalHeight":10,)"
        R"("columnWidths":[150],"rows":[{"height":10,"cells":[{}]}]}]}]}]})");
    std::vector<display::Primitive> primitives;
    paint_table_fragment(primitives, read_input<build_input::TableFragmentIn>(R"({"blockId":"t","rowEnd":1})"), block,
                         measure, PagePaintContext{});
    ASSERT_EQ(primitives.size(), 1u) << row.members;
    EXPECT_EQ(pick(primitives[0], {"x"}), row.x) << row.members;
  }
}

TEST(CellContent, ContinuationCellsCarryNoDocumentPositions) {
  const WatchParagraphs watch;
  const std::string blocks = paragraph("a") + R"(,{"kind":"image","id":9,"src":"rId1","pmStart":3,"pmEnd":4,"alt":"x"})";
  const std::string measures = paragraph_measure(20) + R"(,{"kind":"image","width":10,"height":10})";
  // Row 0 spans two rows; the fragment shows row 1 only.
  const auto block = read_input<build_input::TableBlockIn>(R"({"id":"t","rows":[{"cells":[{"rowSpan":2,"blocks":[)" +
                                                           blocks + R"(]}]},{"cells":[]}]})");
  const auto measure = read_input<build_input::TableExtentIn>(
      R"({"columnWidths":[50],"rows":[{"height":20,"cells":[{"blocks":[)" + measures + R"(]}]},{"height":20}]})");
  std::vector<display::Primitive> primitives;
  paint_table_fragment(primitives,
                       read_input<build_input::TableFragmentIn>(
                           R"({"blockId":"t","y":100,"rowStart":1,"rowEnd":2,"carriedFromPrev":true})"),
                       block, measure, PagePaintContext{});
  EXPECT_EQ(paragraph_calls(), (Strings{R"("a" x=7 y=80 w=36 h=20 pm=-)"}));
  EXPECT_EQ(pick_all(primitives, {"kind", "y", "docStart", "blockId", "altText", "cell"}),
            (Strings{R"(kind="rect" y=80 docStart=- blockId=- altText=- cell={"cellId":"t-r0-c0","col":0,"colSpan":1,"continuation":true,"row":0,"rowSpan":2})",
                     R"(kind="image" y=100 docStart=- blockId=9 altText="x" cell={"cellId":"t-r0-c0","col":0,"colSpan":1,"continuation":true,"row":0,"rowSpan":2})"}));
}

struct FloatingCase {
  std::string run;  // the image run's members besides its source and size
  std::string placed;  // x y w h rotationDeg altText, or "-" when not drawn
};

std::string floating_image(const std::string& run, CellImageLayer layer, Band band = {-1e9, 1e9}) {
  const auto blocks = read_input<std::vector<build_input::BlockIn>>(
      "[" + paragraph("p0") + R"(,{"kind":"shape","id":"s","width":5,"height":5},)" +
      R"({"kind":"paragraph","id":"p","runs":[{"kind":"image","src":"rId5","width":120,"height":40,"pmStart":8,"pmEnd":9,)" +
      run + "}]}]");
  const auto measures = read_input<std::vector<build_input::MeasureIn>>(
      "[" + paragraph_measure(20) + R"(,{"kind":"shape","width":5,"height":30}])");
  display::TableCellRef ref;
  ref.cellId = "t-r0-c0";
  std::vector<display::Primitive> primitives;
  paint_cell_floating_images(primitives, blocks, measures, json::Value("t"), CellContentBox{10, 100, 100}, band, ref,
                             true, layer);
  if (primitives.empty()) return "-";
  return pick(primitives[0], {"x", "y", "w", "h", "rotationDeg", "altText"});
}

TEST(CellFloatingImages, LayersAndPlaces) {
  const std::vector<FloatingCase> cases = {
      // Behind the text only in the behind pass; in its paragraph's place, 50 below the content top.
      {R"("wrapType":"behind")", "-"},
      {R"("wrapType":"square")", "x=10 y=150 w=120 h=40 rotationDeg=- altText=-"},
      {R"("wrapType":"topAndBottom","displayMode":"float")", "x=10 y=150 w=120 h=40 rotationDeg=- altText=-"},
      {R"("wrapType":"topAndBottom")", "-"},
      // Kept inside the content box: a right-aligned picture wider than the box starts at its left.
      {R"("wrapType":"square","position":{"horizontal":{"align":"right"}},"width":20,"rotationBounds":{"width":20})",
       "x=90 y=150 w=20 h=40 rotationDeg=- altText=-"},
      {R"("wrapType":"square","position":{"horizontal":{"align":"right"}})", "x=10 y=150 w=120 h=40 rotationDeg=- altText=-"},
      {R"("wrapType":"square","rotationBounds":{"width":4},"position":{"horizontal":{"posOffset":914400}})",
       "x=106 y=150 w=4 h=40 rotationDeg=- altText=-"},
      {R"("wrapType":"square","rotationBounds":{"width":10},"position":{"horizontal":{"posOffset":9525}})",
       "x=11 y=150 w=10 h=40 rotationDeg=- altText=-"},
      {R"("wrapType":"square","rotationBounds":{"width":10},"position":{"horizontal":{"posOffset":4762}})",
       "x=10 y=150 w=10 h=40 rotationDeg=- altText=-"},
      // Aligned to the top of the content even in the third block; "bottom" stays in its paragraph.
      {R"("wrapType":"square","position":{"vertical":{"align":"top"}})", "x=10 y=100 w=120 h=40 rotationDeg=- altText=-"},
      {R"("wrapType":"square","position":{"vertical":{"align":"bottom"}})", "x=10 y=150 w=120 h=40 rotationDeg=- altText=-"},
      {R"("wrapType":"square","position":{"vertical":{"posOffset":95250}})", "x=10 y=160 w=120 h=40 rotationDeg=- altText=-"},
      {R"x("wrapType":"square","transform":"rotate(30deg)")x", "x=10 y=150 w=120 h=40 rotationDeg=30 altText=-"},
      {R"x("wrapType":"square","transform":"rotate(30deg)","rotationDeg":0,"alt":"")x", "x=10 y=150 w=120 h=40 rotationDeg=- altText=-"},
  };
  for (const FloatingCase& c : cases) {
    EXPECT_EQ(floating_image(c.run, CellImageLayer::front), c.placed) << c.run;
  }
  EXPECT_EQ(floating_image(R"("wrapType":"behind")", CellImageLayer::behind), "x=10 y=150 w=120 h=40 rotationDeg=- altText=-");
  EXPECT_EQ(floating_image(R"("wrapType":"square")", CellImageLayer::behind), "-");
  // The picture spans 150 to 190: touching the band keeps it.
  EXPECT_EQ(floating_image(R"("wrapType":"square")", CellImageLayer::front, {190, 300}).substr(0, 4), "x=10");
  EXPECT_EQ(floating_image(R"("wrapType":"square")", CellImageLayer::front, {190.001, 300}), "-");
  const std::string alt(3000, 'a');
  EXPECT_EQ(floating_image(R"("wrapType":"square","alt":")" + alt + R"(")", CellImageLayer::front),
            "x=10 y=150 w=120 h=40 rotationDeg=- altText=\"" + alt.substr(0, 2048) + "\"");
}


TEST(CellContent, PicturesStackBelowTheSpacingAfterAParagraph) {
  const WatchParagraphs watch;
  const auto primitives =
      paint_one_cell("", paragraph("a", R"({"spacing":{"after":10}})") + R"(,{"kind":"image","id":"i","src":"rId1"})",
                     paragraph_measure(20) + R"(,{"kind":"image","width":10,"height":10})");
  ASSERT_EQ(primitives.size(), 2u);
  EXPECT_EQ(pick(primitives[1], {"kind", "x", "y"}), R"(kind="image" x=107 y=230)");
}

// The nested table's cell clip (from x 107, 150 wide) narrowed to the outer cell's (100 to 150),
// under the outer cell's id.
TEST(CellContent, NestedClipsAreNarrowedToTheOuterCell) {
  const auto primitives = paint_one_cell(
      "", R"({"kind":"table","id":"n","rows":[{"cells":[{"background":"#eee"}]}]})",
      R"({"kind":"table","totalWidth":150,"totalHeight":10,"columnWidths":[150],"rows":[{"height":10,"cells":[{}]}]})");
  ASSERT_EQ(primitives.size(), 1u);
  EXPECT_EQ(pick(primitives[0], {"x", "cell", "clipGroup"}),
            R"(x=107 cell={"cellId":"n-r0-c0","col":0,"colSpan":1,"row":0,"rowSpan":1} )"
            R"(clipGroup={"clip":{"h":10,"w":43,"x":107,"y":200},"id":"clip-t-r0-c0"})");
}

}  // namespace
}  // namespace qmd::display_builder::cell_content_test
