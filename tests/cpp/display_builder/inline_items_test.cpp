// What stands in a line besides text, drawn through the paragraph painter: tab leaders from the
// run's glyphs or the paragraph's stops and the tab's underline, inline pictures and the shapes
// runs carry, and horizontal rules. The fragment sits at (10, 20); its lines have their top at 20
// and their baseline at 32.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "display_builder/inline_items.hpp"
#include "build_input/run_records_json.hpp"
#include "display_builder/painter_depth.hpp"
#include "display_builder/shape_painting.hpp"
#include "json/value_writer.hpp"
#include "paint_fixtures.hpp"

namespace qmd::display_builder::inline_items_test {
namespace {

using testing::line;
using testing::Paint;
using testing::Painted;
using Strings = std::vector<std::string>;

// Text "ab" of 100 px, then a tab of `tab_advance` px with the keys given.
Painted tab_after_text(const std::string& tab_keys, const std::string& attrs, double tab_advance = 10,
                       int tab_records = 1) {
  Paint p;
  p.block = R"({"id":"p","runs":[{"kind":"text","text":"ab","pmStart":0},{"kind":"tab","pmStart":2,"pmEnd":3)" +
            tab_keys + "}]" + (attrs.empty() ? "" : R"(,"attrs":)" + attrs) + "}";
  std::string records = R"({"runIndex":0,"startChar":0,"endChar":2,"advance":100})";
  for (int i = 0; i < tab_records; ++i) {
    records += R"(,{"runIndex":1,"startChar":0,"endChar":1,"advance":)" + json::value_to_text(json::Value(tab_advance)) + "}";
  }
  p.lines = "[" + line(0, 0, 1, 1, R"(,"runAdvances":[)" + records + "]") + "]";
  Painted out = p.run();
  out.primitives.erase(out.primitives.begin());  // the text before the tab
  return out;
}

std::string stops(const std::string& list) { return R"({"tabs":)" + list + "}"; }

TEST(TabLeaders, FromTheFirstStopPastThePen) {
  struct Row {
    std::string tab_keys;
    std::string attrs;
    Strings expected;
  };
  // The pen stands at 110, 100 px into the fragment: a stop must lie beyond 100.5 px (1507.5 twips).
  const std::string dot_then_hyphen =
      stops(R"([{"val":"left","pos":1500,"leader":"dot"},{"val":"left","pos":3000,"leader":"hyphen"}])");
  const std::vector<Row> rows = {
      {"", dot_then_hyphen, {"deco=\"underline\" x=110 y=28 w=10 h=1 dashed=true dotted=- docStart=2 docEnd=3"}},
      // A stop without a leader line ("none") does not end the search; a cleared one is no stop.
      {"", stops(R"([{"pos":1600,"leader":"none"},{"val":"clear","pos":1700,"leader":"hyphen"},{"pos":3000,"leader":"dot"}])"),
       {"deco=\"underline\" x=110 y=28 w=10 h=1 dashed=- dotted=true docStart=2 docEnd=3"}},
      // Any other name ends it and draws nothing.
      {"", stops(R"([{"pos":1600,"leader":"wavy"},{"pos":3000,"leader":"dot"}])"), {}},
      // Of two stops at one place the first listed counts.
      {"", stops(R"([{"pos":3000,"leader":"underscore"},{"pos":3000,"leader":"dot"}])"),
       {"deco=\"underline\" x=110 y=35 w=10 h=1 dashed=- dotted=- docStart=2 docEnd=3"}},
      // 4.5 pt is 6 px: a heavy leader is still 2 px thick.
      {R"(,"fontSize":4.5)", stops(R"([{"pos":3000,"leader":"heavy"}])"),
       {"deco=\"underline\" x=110 y=33 w=10 h=2 dashed=- dotted=- docStart=2 docEnd=3"}},
      {"", stops("[]"), {}},
      // The run's underline goes under the tab too (raised with a superscript), unless it
      // underlines words only.
      {R"(,"underline":true)", "", {"deco=\"underline\" x=110 y=35 w=10 h=1 dashed=- dotted=- docStart=2 docEnd=3"}},
      {R"(,"underline":true,"superscript":true)", "",
       {"deco=\"underline\" x=110 y=29.6 w=10 h=1 dashed=- dotted=- docStart=2 docEnd=3"}},
      {R"(,"underline":{"style":"words"})", "", {}},
      // Glyphs given on the run are drawn whatever the stops say, or nothing is.
      {R"(,"leaderGlyphs":{"glyph":"","advance":3})", dot_then_hyphen, {}},
      {R"(,"leaderGlyphs":{"glyph":"-","advance":0})", dot_then_hyphen, {}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(tab_after_text(row.tab_keys, row.attrs).picked({"deco", "x", "y", "w", "h", "dashed", "dotted", "docStart", "docEnd"}),
              row.expected)
        << row.tab_keys << row.attrs;
  }
}

TEST(TabLeaders, GlyphCopiesOverTheTab) {
  struct Row {
    std::string tab_keys;
    double tab_advance;
    Strings expected;
  };
  const std::vector<Row> rows = {
      {R"(,"leaderGlyphs":{"glyph":".","advance":3})", 10,
       {R"(text="..." x=110 width=10 rtl=- font="400 14.667px Calibri, sans-serif" )"
        R"(leaderGlyphs={"advance":3,"baselineY":32,"count":3,"glyph":".","width":10,"x":110})"}},
      // One copy at least; the leader's own font, size and colour noted; a right-to-left run.
      {R"(,"rtl":true,"leaderGlyphs":{"glyph":"ab","advance":30,"font":"Times","fontSize":12,"color":"#ff0000"})", 10,
       {R"(text="ab" x=110 width=10 rtl=true font="400 14.667px Calibri, sans-serif" )"
        R"(leaderGlyphs={"advance":30,"baselineY":32,"color":"#ff0000","count":1,"font":"Times","glyph":"ab","rtl":true,"size":12,"width":10,"x":110})"}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(tab_after_text(row.tab_keys, "", row.tab_advance).picked({"text", "x", "width", "rtl", "font", "leaderGlyphs"}),
              row.expected);
  }
  struct Count {
    std::string glyph;
    std::string count;
    double tab_advance;
    uint64_t copies;
  };
  const std::vector<Count> counts = {
      {".", R"(,"count":20000)", 10, 10000},
      {".", "", 1e9, 10000},
      {"\u00b7", "", 1e300, 10000},
      // Within 65,536 bytes: 9,362 copies of seven bytes.
      {"abcdefg", "", 1e9, 9362},
      {"abcdefg", R"(,"count":10000)", 10, 9362},
      // A glyph longer than that draws nothing at all.
      {std::string(65537, 'x'), R"(,"count":1)", 10, 0},
  };
  for (const Count& c : counts) {
    const Painted out =
        tab_after_text(R"(,"leaderGlyphs":{"glyph":")" + c.glyph + R"(","advance":1)" + c.count + "}", "", c.tab_advance);
    if (c.copies == 0) {
      EXPECT_TRUE(out.primitives.empty());
      continue;
    }
    ASSERT_EQ(out.primitives.size(), 1u) << c.glyph;
    const auto& text = *std::get<display::OutOfLine<display::TextRunPrimitive>>(out.primitives[0].kind);
    EXPECT_EQ(text.text.view().size(), c.glyph.size() * c.copies);
    EXPECT_EQ(out.primitives[0].metadata.value().leaderGlyphs->count, c.copies);
  }
}

// A measure that places one tab many times draws its leader once: the copies of a long glyph are
// not bought again line after line.
TEST(TabLeaders, ATabPlacedAgainOnlyTakesItsRoom) {
  const Painted out = tab_after_text(R"(,"leaderGlyphs":{"glyph":"abcdefg","advance":1})", "", 1e9, 500);
  ASSERT_EQ(out.primitives.size(), 1u);
  EXPECT_EQ(std::get<display::OutOfLine<display::TextRunPrimitive>>(out.primitives[0].kind)->text.view().size(), 65534u);
}

// "ab" of 20 px, a picture run with the keys given and "c" of 5 px, on one measured line.
Painted picture_between(const std::string& image_keys, const std::string& lines = "") {
  Paint p;
  p.block = R"({"id":"p","runs":[{"kind":"text","text":"ab","pmStart":0},)"
            R"({"kind":"image","src":"rId5","width":30,"height":10,"pmStart":2,"pmEnd":3)" +
            image_keys + R"(},{"kind":"text","text":"c","pmStart":3}]})";
  p.lines = lines.empty() ? "[" +
                                line(0, 0, 2, 1,
                                     R"(,"runAdvances":[{"runIndex":0,"startChar":0,"endChar":2,"advance":20},)"
                                     R"({"runIndex":1,"startChar":0,"endChar":1,"advance":30,"logicalOrder":4},)"
                                     R"({"runIndex":2,"startChar":0,"endChar":1,"advance":5}])") +
                                "]"
                          : lines;
  return p.run();
}

const std::initializer_list<std::string_view> kPicture = {"kind", "text", "relId", "x", "y", "w", "h"};

TEST(InlinePictures, PlacedOnTheBaselineOrCentredAlone) {
  struct Row {
    std::string image_keys;
    std::string lines;
    Strings expected;
  };
  const std::string alone =
      R"([{"headRun":1,"tailRun":1,"tailChar":1,"width":50,"ascent":12,"lineHeight":40,)"
      R"("runAdvances":[{"runIndex":1,"startChar":0,"endChar":1,"advance":30}]}])";
  const std::vector<Row> rows = {
      {"", "", {R"(kind="text" text="ab" relId=- x=10 y=- w=- h=-)", R"(kind="image" text=- relId="rId5" x=30 y=22 w=30 h=10)",
                R"(kind="text" text="c" relId=- x=60 y=- w=- h=-)"}},
      // Shown as a block or with text above and below only: drawn, but the pen stays.
      {R"(,"displayMode":"block")", "", {R"(kind="text" text="ab" relId=- x=10 y=- w=- h=-)",
                                          R"(kind="image" text=- relId="rId5" x=30 y=22 w=30 h=10)",
                                          R"(kind="text" text="c" relId=- x=30 y=- w=- h=-)"}},
      {R"(,"wrapType":"topAndBottom")", "", {R"(kind="text" text="ab" relId=- x=10 y=- w=- h=-)",
                                              R"(kind="image" text=- relId="rId5" x=30 y=22 w=30 h=10)",
                                              R"(kind="text" text="c" relId=- x=30 y=- w=- h=-)"}},
      // Floating beside the text: never in the line.
      {R"(,"wrapType":"square")", "", {R"(kind="text" text="ab" relId=- x=10 y=- w=- h=-)",
                                        R"(kind="text" text="c" relId=- x=30 y=- w=- h=-)"}},
      // The rotated picture's bounds are its box and its room.
      {R"(,"rotationBounds":{"width":40,"height":20})", "", {R"(kind="text" text="ab" relId=- x=10 y=- w=- h=-)",
                                                              R"(kind="image" text=- relId="rId5" x=30 y=12 w=40 h=20)",
                                                              R"(kind="text" text="c" relId=- x=70 y=- w=- h=-)"}},
      // Alone on a line 40 high with its top at 20: centred at 35; the line has no text but its
      // caret.
      {"", alone, {R"(kind="image" text=- relId="rId5" x=10 y=35 w=30 h=10)", R"(kind="text" text="" relId=- x=10 y=- w=- h=-)"}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(picture_between(row.image_keys, row.lines).picked(kPicture), row.expected) << row.image_keys;
  }
}

TEST(InlinePictures, TheRunsLookLinkAndPositions) {
  const Painted out = picture_between(
      R"j(,"transform":"rotate(-90deg) scaleX(-1)","opacity":0.5,"cropTop":0.1,"alt":"a cat","decorative":true,)j"
      R"("hyperlink":{"href":"https://a.example/","tooltip":"Open"},"rotationBounds":{"width":30,"height":10,"offsetX":2},)"
      R"("isDeletion":true,"changeRevisionId":7)");
  ASSERT_EQ(out.primitives.size(), 3u);
  EXPECT_EQ(testing::pick(out.primitives[1], {"rotationDeg", "opacity", "crop", "altText", "decorative", "href",
                                              "tooltip", "flipH", "contentFrame", "revision", "docStart", "docEnd",
                                              "logicalOrder", "bidiLevel"}),
            R"(rotationDeg=270 opacity=0.5 crop={"bottom":0,"left":0,"right":0,"top":0.1} altText="a cat" )"
            R"(decorative=true href="https://a.example/" tooltip="Open" flipH=true contentFrame={"h":10,"w":30,"x":32,"y":22} )"
            R"(revision={"author":"","date":"","kind":"del","revisionId":"7"} docStart=2 docEnd=3 logicalOrder=4 bidiLevel=0)");
}

const std::string kInlineShape =
    R"("inlineShape":{"id":"sh","geometryPath":[{"type":"move","x":0,"y":0},{"type":"line","x":1,"y":1}],)"
    R"("fill":{"color":"#00ff00"},"innerText":[{"id":"q","runs":[{"kind":"text","text":"in","pmStart":40,)"
    R"("hyperlink":{"href":"https://b.example/"}}]}],"innerMeasures":[{"lines":[{"headRun":0,"tailRun":0,"tailChar":2,)"
    R"("width":20,"ascent":8,"lineHeight":10}],"totalHeight":10}]})";

TEST(InlinePictures, AShapeOnTheRunIsDrawnInThePicturesBox) {
  const Painted out =
      picture_between("," + kInlineShape + R"(,"isInsertion":true,"changeAuthor":"Ann","changeRevisionId":7)");
  EXPECT_EQ(out.picked({"kind", "x", "y", "w", "h", "geometryPath", "fill", "text", "href", "inlineShapeAtom",
                        "revision", "docStart"}),
            (Strings{R"(kind="text" x=10 y=- w=- h=- geometryPath=- fill=- text="ab" href=- inlineShapeAtom=- revision=- docStart=0)",
                     R"(kind="shape" x=30 y=22 w=30 h=10 geometryPath=[{"type":"move","x":30,"y":22},{"type":"line","x":60,"y":32}] )"
                     R"(fill="#00ff00" text=- href=- inlineShapeAtom=true revision={"author":"Ann","date":"","kind":"ins","revisionId":"7"} docStart=2)",
                     // The shape's text keeps its own link: the run has none.
                     R"(kind="text" x=30 y=- w=- h=- geometryPath=- fill=- text="in" href="https://b.example/" inlineShapeAtom=true )"
                     R"(revision={"author":"Ann","date":"","kind":"ins","revisionId":"7"} docStart=40)",
                     R"(kind="text" x=60 y=- w=- h=- geometryPath=- fill=- text="c" href=- inlineShapeAtom=- revision=- docStart=3)"}));
  // The run's link goes to everything the shape drew.
  const Painted linked = picture_between("," + kInlineShape + R"(,"hlinkHref":"https://a.example/")");
  EXPECT_EQ(linked.picked({"kind", "href"}), (Strings{R"(kind="text" href=-)", R"(kind="shape" href="https://a.example/")",
                                                      R"(kind="text" href="https://a.example/")", R"(kind="text" href=-)"}));
  // A shape that does not read is drawn as the picture.
  const Painted unread = picture_between(R"(,"inlineShape":{"id":"x","geometryPath":[{"type":"Move"}]})");
  EXPECT_EQ(unread.picked({"kind", "relId"}),
            (Strings{R"(kind="text" relId=-)", R"(kind="image" relId="rId5")", R"(kind="text" relId=-)"}));
}

// A measure that places one picture run again draws it once; it still takes its room each time.
TEST(InlinePictures, APicturePlacedAgainOnlyTakesItsRoom) {
  std::string records;
  for (int i = 0; i < 3; ++i) records += R"({"runIndex":1,"startChar":0,"endChar":1,"advance":30},)";
  const Painted out = picture_between(
      "," + kInlineShape,
      "[" + line(0, 0, 2, 1, R"(,"runAdvances":[)" + records + R"({"runIndex":2,"startChar":0,"endChar":1,"advance":5}])") + "]");
  EXPECT_EQ(out.picked({"kind", "x"}),
            (Strings{R"(kind="shape" x=10)", R"(kind="text" x=10)", R"(kind="text" x=100)"}));
}

// Shapes carried on runs inside the text of shapes carried on runs, deeper than the painters go
// (and deeper than a JSON text may nest, so built here): the build ends and draws what lies within
// the ceiling.
TEST(InlinePictures, ShapesNestedPastTheCeilingDrawNothingThere) {
  const json::Value measures = testing::read_input<json::Value>(
      R"([{"lines":[{"headRun":0,"tailRun":0,"tailChar":1,"width":5,"ascent":5,"lineHeight":5}],"totalHeight":5}])");
  auto image_run = [](json::Value shape) {
    json::Object run;
    run.put("kind", "image");
    run.put("src", "r");
    run.put("width", 2);
    run.put("height", 2);
    run.put("inlineShape", std::move(shape));
    return json::Value(std::move(run));
  };
  json::Value nested = testing::read_input<json::Value>(R"({"id":"leaf"})");
  for (int i = 0; i < 160; ++i) {
    json::Object paragraph;
    paragraph.put("id", "q");
    paragraph.put("runs", json::Array{image_run(std::move(nested))});
    json::Object shape;
    shape.put("id", "s");
    shape.put("innerText", json::Array{json::Value(std::move(paragraph))});
    shape.put("innerMeasures", measures);
    nested = json::Value(std::move(shape));
  }
  json::Value members = testing::read_input<json::Value>(R"({"id":"m"})");
  for (int i = 0; i < 200; ++i) {
    json::Object group;
    group.put("id", "m");
    group.put("children", json::Array{std::move(members)});
    members = json::Value(std::move(group));
  }
  // Members nested 200 deep in a shape carried on a run draw as deep as the ceiling too.
  for (json::Value carried : {nested, members}) {
    build_input::ParagraphBlockIn block;
    block.id = json::Value("p");
    block.runs.push_back(build_input::RunIn{
        json::read_json_value<build_input::ImageRunIn>(image_run(std::move(carried))).value()});
    const auto measure = testing::read_input<build_input::ParagraphExtentIn>(R"({"lines":[)" + line(0, 0, 0, 1) + "]}");
    const auto fragment = testing::read_input<build_input::ParagraphFragmentIn>(
        R"({"blockId":"p","x":0,"y":0,"width":100,"height":30,"fromLine":0,"toLine":1})");
    std::vector<display::Primitive> primitives;
    paint_paragraph_fragment(primitives, fragment, block, measure, PagePaintContext{}, nullptr, 0, 0, nullptr, true);
    size_t shapes = 0;
    for (const auto& primitive : primitives) {
      shapes += std::holds_alternative<display::OutOfLine<display::ShapePrimitive>>(primitive.kind);
    }
    EXPECT_EQ(shapes, kMaxPainterDepth);
  }
}

// A paragraph of one empty text standing for the rule at 5..6, on a fragment 400 wide at x 10.
Painted rule_paragraph(const std::string& rule_keys, const std::string& more_runs = "", const std::string& attrs = "",
                       bool hidden = false) {
  Paint p;
  p.block = std::string(R"({"id":"p","runs":[{"kind":"text","text":"","pmStart":5,"pmEnd":6)") +
            (hidden ? R"(,"hidden":true)" : "") + "}" + more_runs + R"(],"attrs":{)" + attrs +
            R"("horizontalRules":[{"height":3,"color":"#888888","pmStart":5,"pmEnd":6,)" + rule_keys + "}]}}";
  p.lines = "[" + line(0, 0, more_runs.empty() ? 0 : 1, more_runs.empty() ? 0 : 1) + "]";
  p.fragment = R"({"blockId":"p","x":10,"y":20,"width":400,"height":30,"fromLine":0,"toLine":1,"pmStart":0})";
  return p.run();
}

TEST(HorizontalRules, PlacedAloneOrAtThePen) {
  struct Row {
    std::string rule_keys;
    std::string more_runs;
    std::string attrs;
    Strings expected;
  };
  const std::string shaded = R"("noShade":true,"alignment":)";
  const std::vector<Row> rows = {
      // Alone and centred: half of the 200 px left over stands before it.
      {shaded + R"("center","widthPercent":50)", "", "",
       {R"(kind="rect" x=110 y=29.533 w=200 h=2.467 fill="#888888" text=-)", R"(kind="text" x=110 y=- w=- h=- fill=- text="")"}},
      {shaded + R"("right","widthPercent":50)", "", "",
       {R"(kind="rect" x=210 y=29.533 w=200 h=2.467 fill="#888888" text=-)", R"(kind="text" x=210 y=- w=- h=- fill=- text="")"}},
      {shaded + R"("left","width":150)", "", "",
       {R"(kind="rect" x=10 y=29.533 w=150 h=2.467 fill="#888888" text=-)", R"(kind="text" x=10 y=- w=- h=- fill=- text="")"}},
      // No wider than the room between the indents, aligned inside it.
      {shaded + R"("center","width":1000)", "", R"("indent":{"left":40},)",
       {R"(kind="rect" x=50 y=29.533 w=360 h=2.467 fill="#888888" text=-)", R"(kind="text" x=50 y=- w=- h=- fill=- text="")"}},
      // Beside other text it stands at the pen.
      {shaded + R"("center","widthPercent":50)", R"(,{"kind":"text","text":"x","pmStart":6})", "",
       {R"(kind="rect" x=10 y=29.533 w=200 h=2.467 fill="#888888" text=-)", R"(kind="text" x=10 y=- w=- h=- fill=- text="")",
        R"(kind="text" x=212 y=- w=- h=- fill=- text="x")"}},
      // Shaded: outlined by four black lines, top, bottom, left and right.
      {R"("noShade":false,"alignment":"left","width":100)", "", "",
       {R"(kind="line" x=- y=- w=- h=- fill=- text=-)", R"(kind="line" x=- y=- w=- h=- fill=- text=-)",
        R"(kind="line" x=- y=- w=- h=- fill=- text=-)", R"(kind="line" x=- y=- w=- h=- fill=- text=-)",
        R"(kind="text" x=10 y=- w=- h=- fill=- text="")"}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(rule_paragraph(row.rule_keys, row.more_runs, row.attrs).picked({"kind", "x", "y", "w", "h", "fill", "text"}),
              row.expected)
        << row.rule_keys;
  }
  const Painted outline = rule_paragraph(R"("noShade":false,"alignment":"left","width":100)");
  EXPECT_EQ(outline.picked({"x1", "y1", "x2", "y2", "strokeWidth", "color"}),
            (Strings{"x1=11 y1=29 x2=111 y2=29 strokeWidth=1 color=\"#000000\"",
                     "x1=11 y1=31.467 x2=111 y2=31.467 strokeWidth=1 color=\"#000000\"",
                     "x1=11 y1=29 x2=11 y2=31.467 strokeWidth=1 color=\"#000000\"",
                     "x1=111 y1=29 x2=111 y2=31.467 strokeWidth=1 color=\"#000000\"",
                     "x1=- y1=- x2=- y2=- strokeWidth=- color=\"#000000\""}));
  // A hidden rule draws nothing and its text (with the dotted mark of hidden text) takes no room.
  const Painted hidden = rule_paragraph(shaded + R"("center","widthPercent":50)", R"(,{"kind":"text","text":"x","pmStart":6})",
                                        "", true);
  EXPECT_EQ(hidden.picked({"kind", "x", "width", "w", "text"}),
            (Strings{R"(kind="text" x=10 width=0 w=- text="")", R"(kind="decoration" x=10 width=- w=0 text=-)",
                     R"(kind="text" x=10 width=50 w=- text="x")"}));
}

TEST(LeaderCopies, FitTheRoomWithinBothCeilings) {
  EXPECT_EQ(leader_copies(std::nullopt, 10, 3, 1), 3u);
  EXPECT_EQ(leader_copies(std::nullopt, 10, 30, 1), 1u);
  EXPECT_EQ(leader_copies(std::nullopt, 1e300, 1e-300, 1), kMaxLeaderCopies);
  EXPECT_EQ(leader_copies(0, 10, 3, 1), 0u);
  EXPECT_EQ(leader_copies(20000, 10, 3, 2), kMaxLeaderCopies);
  EXPECT_EQ(leader_copies(5, 10, 3, kMaxLeaderBytes + 1), 0u);
}

}  // namespace
}  // namespace qmd::display_builder::inline_items_test
