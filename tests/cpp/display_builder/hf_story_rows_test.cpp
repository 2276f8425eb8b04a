// Header and footer stories drawn into their bands, block kind by block kind: what stacks in the
// flow and what stands apart from it, the layers of anchored pictures and shapes and the frames
// they are placed against, and what a story's painters are told about the page; then what each
// kind of block of a note draws at its own size.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "build_input/page_furniture_json.hpp"
#include "display_builder/page_furniture_painters.hpp"
#include "paint_fixtures.hpp"

namespace qmd::display_builder::hf_story_rows_test {
namespace {

using testing::read_input;
using Strings = std::vector<std::string>;

// Letter size with one-inch margins: the content area runs from (96, 96) to (720, 960).
const char* const kPage = R"({"size": {"w": 816, "h": 1056}, "margins": {"top": 96, "right": 96, "bottom": 96, "left": 96}})";

// A block with its measure, as JSON texts.
struct Entry {
  std::string block, measure;
};

std::string measured_list(const std::vector<Entry>& entries) {
  std::string out;
  for (const Entry& e : entries) {
    out += (out.empty() ? "" : ",") + (R"({"block": )" + e.block + R"(, "measure": )" + e.measure + "}");
  }
  return "[" + out + "]";
}

std::string number(double v) { return std::to_string(v); }

// A paragraph `height` high in all, spacing included, holding `runs`.
Entry paragraph(double height, double before = 0, double after = 0, const std::string& runs = "[]") {
  return {R"({"kind": "paragraph", "id": 1, "runs": )" + runs + R"(, "attrs": {"spacing": {"before": )" +
              number(before) + R"(, "after": )" + number(after) + "}}}",
          R"({"kind": "paragraph", "lines": [], "totalHeight": )" + number(height) + "}"};
}

// A table of one shaded cell, 20 by 10, with the members of its `floating` position.
Entry table(const std::string& floating = "") {
  return {R"({"kind": "table", "id": "t", "rows": [{"cells": [{"background": "#eee", "blocks": []}]}])" +
              (floating.empty() ? "" : R"(, "floating": )" + floating) + "}",
          R"({"kind": "table", "totalHeight": 10, "totalWidth": 20, "columnWidths": [20],)"
          R"( "rows": [{"height": 10, "cells": [{"blocks": [], "width": 20, "height": 10}]}]})"};
}

// A filled rectangle shape measured 30 by 12, with extra members of its block.
Entry shape(const std::string& extra = "") {
  return {R"({"kind": "shape", "id": "s", "shapeType": "rect", "children": [], "geometryPath": [], "width": 4,)"
          R"( "height": 4, "fill": {"type": "solid", "color": "#f00"})" + extra + "}",
          R"({"kind": "shape", "width": 30, "height": 12, "innerMeasures": []})"};
}

// A picture block measured 30 by 15, inside one content control.
const Entry kImageBlock{
    R"({"kind": "image", "id": "i", "src": "rI", "pmStart": 3, "pmEnd": 4, "sdtGroups": [{"id": "a", "sdtType": "picture"}]})",
    R"({"kind": "image", "width": 30, "height": 15})"};

// A filled text box measured 50 by 40, with extra members of its block.
Entry text_box(const std::string& extra = "") {
  return {R"({"kind": "textBox", "id": "x", "fillColor": "#eee", "content": [])" + extra + "}",
          R"({"kind": "textBox", "width": 50, "height": 40, "innerMeasures": []})"};
}

// A picture run 20 by 10 named `src`, with extra members.
std::string image_run(const std::string& src, const std::string& extra = "") {
  return R"({"kind": "image", "src": ")" + src + R"(", "width": 20, "height": 10)" + extra + "}";
}

std::string shown(const display::Primitive& p) {
  std::string out = testing::pick(p, {"kind", "x", "y", "w", "h"});
  const std::string source = testing::pick(p, {"relId"});
  return source == "relId=-" ? out : out + " " + source;
}

struct Story {
  std::vector<Entry> blocks;
  bool footer = false;
  std::string variant_extra = "";  // more members of the variant
  std::string page = kPage;
  uint64_t page_index = 0;

  std::vector<display::Primitive> painted() const {
    display::HfRegion region;
    region.rId = "r";
    region.kind = footer ? display::HfRegionKind::footer : display::HfRegionKind::header;
    const std::string variant = R"({"rId": "r", "kind": ")" + std::string(footer ? "footer" : "header") +
                                R"(", "measured": )" + measured_list(blocks) + variant_extra + "}";
    paint_hf_content(region, read_input<build_input::HeadersFootersContentIn>(R"({"variants": [)" + variant + "]}"),
                     read_input<build_input::PageIn>(page), page_index, 4, nullptr);
    return std::move(region.primitives);
  }

  Strings shown_all() const {
    Strings out;
    for (const display::Primitive& p : painted()) out.push_back(shown(p));
    return out;
  }
};

class StoryRows : public ::testing::Test {
 private:
  testing::SwappedParagraphPainter swap_{&testing::paragraph_as_rect};
};

// Paragraphs are the rectangles of the swapped painter, 624 wide; the table is its cell's rectangle.
TEST_F(StoryRows, FlowAndFloatingBlocks) {
  const struct {
    const char* what;
    Story story;
    Strings expected;
  } rows[] = {
      {"a table starts below the paragraph's spacing after; the next paragraph follows the table",
       {{paragraph(10, 0, 8), table(), paragraph(10)}},
       {R"(kind="rect" x=96 y=48 w=624 h=2)", R"(kind="rect" x=96 y=58 w=20 h=10)", R"(kind="rect" x=96 y=68 w=624 h=10)"}},
      {"a page-anchored floating table takes no room",
       {{paragraph(10), table(R"({"horzAnchor": "page", "tblpX": 30, "vertAnchor": "page", "tblpY": 100})"),
         paragraph(10)}},
       {R"(kind="rect" x=96 y=48 w=624 h=10)", R"(kind="rect" x=30 y=100 w=20 h=10)", R"(kind="rect" x=96 y=58 w=624 h=10)"}},
      {"a page-anchored floating table lies where it says whatever the story's top: here a footer of 30 at 978",
       {{paragraph(10), table(R"({"vertAnchor": "page", "tblpY": 100})"), paragraph(10)}, true},
       {R"(kind="rect" x=96 y=978 w=624 h=10)", R"(kind="rect" x=96 y=100 w=20 h=10)", R"(kind="rect" x=96 y=988 w=624 h=10)"}},
      {"a margin-anchored table is placed from the content top; the spacing after still waits for the next paragraph",
       {{paragraph(10, 0, 8), table(R"({"vertAnchor": "margin", "tblpX": 5, "tblpY": 10})"), paragraph(10)}},
       {R"(kind="rect" x=96 y=48 w=624 h=2)", R"(kind="rect" x=101 y=106 w=20 h=10)", R"(kind="rect" x=96 y=58 w=624 h=10)"}},
      {"a text-anchored table is placed from the story's top, not from the blocks above it",
       {{paragraph(10), table(R"({"vertAnchor": "text", "tblpY": 4})")}},
       {R"(kind="rect" x=96 y=48 w=624 h=10)", R"(kind="rect" x=96 y=52 w=20 h=10)"}},
      {"a picture block stands in the flow below the pending spacing and ends it",
       {{paragraph(10, 0, 8), kImageBlock, paragraph(10, 6)}},
       {R"(kind="rect" x=96 y=48 w=624 h=2)", R"(kind="image" x=96 y=58 w=30 h=15 relId="rI")",
        R"(kind="rect" x=96 y=79 w=624 h=4)"}},
      {"a shape without a position stands in the flow, in story order",
       {{paragraph(10, 0, 8), shape(), paragraph(10)}},
       {R"(kind="rect" x=96 y=48 w=624 h=2)", R"(kind="shape" x=96 y=58 w=30 h=12)", R"(kind="rect" x=96 y=70 w=624 h=10)"}},
      {"a negative spacing after never lifts a table; between paragraphs the larger spacing is the gap, negative or not",
       {{paragraph(10, 0, -5), table(), paragraph(10, 0, -5), paragraph(10, -3)}},
       {R"(kind="rect" x=96 y=48 w=624 h=15)", R"(kind="rect" x=96 y=63 w=20 h=10)", R"(kind="rect" x=96 y=73 w=624 h=15)",
        R"(kind="rect" x=96 y=85 w=624 h=13)"}},
  };
  for (const auto& row : rows) EXPECT_EQ(row.story.shown_all(), row.expected) << row.what;
}

// The story's picture keeps its content controls and its range, as a body picture does.
TEST_F(StoryRows, PictureBlockKeepsItsControlsAndRange) {
  const auto painted = Story{{kImageBlock}}.painted();
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(testing::pick(painted[0], {"docStart", "docEnd", "sdt"}),
            R"(docStart=3 docEnd=4 sdt={"depth":1,"groupId":"a","sdtType":"picture"})");
}

// Behind-the-text pictures and shapes come first, then the flow, then what stands in front, each
// part in story order. The second paragraph's pictures hang from its top before its spacing, 68.
TEST_F(StoryRows, LayersOfAnchoredObjects) {
  const std::string runs = "[" + image_run("behind", R"(, "wrapType": "behind")") + "," +
                           image_run("inFront", R"(, "wrapType": "inFront")") + "," +
                           image_run("square", R"(, "wrapType": "square")") + "," +
                           image_run("float", R"(, "displayMode": "float")") + "," +
                           image_run("topAndBottom", R"(, "wrapType": "topAndBottom")") + "," +
                           image_run("behindFloat", R"(, "wrapType": "behind", "displayMode": "float")") + "]";
  const std::string anchored = R"(, "position": {"horizontal": {"relativeTo": "page", "posOffset": )";
  const Story story{{paragraph(20), paragraph(10, 6, 0, runs),
                     shape(anchored + R"(10}, "vertical": {"relativeTo": "paragraph"}}, "behindDoc": true)"),
                     shape(anchored + R"(40}, "vertical": {"relativeTo": "paragraph"}})"), shape(), paragraph(10)}};
  EXPECT_EQ(story.shown_all(), (Strings{
                                   R"(kind="image" x=96 y=68 w=20 h=10 relId="behind")",
                                   R"(kind="image" x=96 y=68 w=20 h=10 relId="behindFloat")",
                                   R"(kind="shape" x=10 y=78 w=30 h=12)",
                                   R"(kind="rect" x=96 y=48 w=624 h=20)",
                                   R"(kind="rect" x=96 y=74 w=624 h=4)",
                                   R"(kind="shape" x=96 y=78 w=30 h=12)",
                                   R"(kind="rect" x=96 y=90 w=624 h=10)",
                                   R"(kind="image" x=96 y=68 w=20 h=10 relId="inFront")",
                                   R"(kind="image" x=96 y=68 w=20 h=10 relId="square")",
                                   R"(kind="image" x=96 y=68 w=20 h=10 relId="float")",
                                   R"(kind="shape" x=40 y=78 w=30 h=12)",
                               }));
}

// A story picture is placed against the page, its margins and content area, not the band: the
// second paragraph's anchor is 68 in a header and 998 in a footer of 30.
TEST_F(StoryRows, AnchorFramesOfStoryPictures) {
  const struct {
    std::string run;  // the run's members besides its source and size
    bool footer;
    std::string placed;
  } rows[] = {
      {R"(, "wrapType": "square")", false, "x=96 y=68"},
      {R"(, "wrapType": "square", "cssFloat": "right")", false, "x=700 y=68"},
      {R"(, "wrapType": "square", "position": {"horizontal": {"relativeTo": "page", "align": "right"}})", false, "x=796 y=68"},
      {R"(, "wrapType": "square", "position": {"vertical": {"relativeTo": "paragraph", "posOffset": 95250}})", false, "x=96 y=78"},
      {R"(, "wrapType": "square", "position": {"vertical": {"relativeTo": "line", "align": "bottom"}})", false, "x=96 y=68"},
      {R"(, "wrapType": "square", "position": {"vertical": {"relativeTo": "page", "posOffset": 914400}})", false, "x=96 y=96"},
      {R"(, "wrapType": "square", "position": {"vertical": {"relativeTo": "margin"}})", false, "x=96 y=96"},
      {R"(, "wrapType": "square", "position": {"vertical": {"relativeTo": "topMargin", "align": "center"}})", false, "x=96 y=43"},
      // The wrap limit keeps a wrapped picture on the page; one behind the text may leave it.
      {R"(, "wrapType": "square", "position": {"vertical": {"relativeTo": "page", "posOffset": 19050000}})", false, "x=96 y=1046"},
      {R"(, "wrapType": "behind", "position": {"vertical": {"relativeTo": "page", "posOffset": 19050000}})", false, "x=96 y=2000"},
      {R"(, "wrapType": "square", "position": {"vertical": {"relativeTo": "topMargin", "posOffset": -952500}})", false, "x=96 y=0"},
      {R"(, "wrapType": "square")", true, "x=96 y=998"},
      {R"(, "wrapType": "behind", "position": {"vertical": {"relativeTo": "paragraph", "posOffset": 95250}})", true, "x=96 y=1008"},
  };
  for (const auto& row : rows) {
    const std::string runs = "[" + image_run("p", row.run) + "]";
    const auto painted = Story{{paragraph(20), paragraph(10, 6, 0, runs)}, row.footer}.painted();
    std::string placed = "not drawn";
    for (const display::Primitive& p : painted) {
      if (testing::pick(p, {"kind"}) == R"(kind="image")") placed = testing::pick(p, {"x", "y"});
    }
    EXPECT_EQ(placed, row.placed) << row.run << (row.footer ? " in a footer" : "");
  }
}

// A floating text box neither moves the flow nor meets the wrap limit; its "center" and "bottom"
// against a frame of no extent fall through to the offset, unlike a picture's; behind the text or
// not, it is drawn in the flow's list. The box follows a paragraph 2 high with spacing after 8.
TEST_F(StoryRows, TextBoxPlaces) {
  const struct {
    std::string box;  // the box's members besides its fill and content
    std::string placed;
    std::string next;  // where the following paragraph starts
  } rows[] = {
      {"", "x=96 y=58", "y=98"},
      {R"(, "cssFloat": "right")", "x=670 y=58", "y=98"},
      {R"(, "position": {"vertical": {"relativeTo": "paragraph", "posOffset": 95250}})", "x=96 y=68", "y=98"},
      {R"(, "displayMode": "float")", "x=96 y=50", "y=58"},
      {R"(, "wrapType": "behind", "position": {"horizontal": {"relativeTo": "page", "align": "right"}})", "x=766 y=50", "y=58"},
      {R"(, "displayMode": "float", "position": {"vertical": {"relativeTo": "paragraph", "align": "center", "posOffset": 95250}})",
       "x=96 y=60", "y=58"},
      {R"(, "wrapType": "tight", "position": {"vertical": {"relativeTo": "page", "align": "bottom"}})", "x=96 y=1016", "y=58"},
      {R"(, "wrapType": "square", "position": {"vertical": {"relativeTo": "page", "posOffset": 19050000}})", "x=96 y=2000", "y=58"},
  };
  for (const auto& row : rows) {
    const auto painted = Story{{paragraph(10, 0, 8), text_box(row.box), paragraph(10)}}.painted();
    ASSERT_EQ(painted.size(), 3u) << row.box;
    EXPECT_EQ(testing::pick(painted[1], {"x", "y"}), row.placed) << row.box;
    EXPECT_EQ(testing::pick(painted[2], {"y"}), row.next) << row.box;
  }
}

// What the painters of a story are told about the page, as the first paragraph's painter sees it.
struct SeenContext {
  std::optional<std::string> page_label;
  uint64_t page_number = 0, page_index = 0, page_count = 0;
  std::optional<FieldWidthTable> field_widths;
};

SeenContext& seen_context() {
  static SeenContext seen;
  return seen;
}

void record_context(std::vector<display::Primitive>&, const build_input::ParagraphFragmentIn&,
                    const build_input::ParagraphBlockIn&, const build_input::ParagraphExtentIn&,
                    const PagePaintContext& context, const build_input::ParaBordersIn*, double, double,
                    const build_input::ParaBordersIn*, bool) {
  SeenContext& seen = seen_context();
  seen.page_label = context.page_label;
  seen.page_number = context.page_number;
  seen.page_index = context.page_index;
  seen.page_count = context.page_count;
  seen.field_widths = context.field_widths ? std::optional(*context.field_widths) : std::nullopt;
}

TEST(StoryPaintContext, PageNumbersAndFieldWidths) {
  const testing::SwappedParagraphPainter swap{&record_context};
  // A later width of the same field replaces the earlier one.
  Story story{{paragraph(10)},
              false,
              R"(, "fieldWidths": [{"pmStart": 5, "fallbackWidth": 10}, {"pmStart": 5, "fallbackWidth": 12, "perPage": [1, 2]},)"
              R"( {"pmStart": 7, "fallbackWidth": 3}])",
              R"({"number": 9, "pageLabel": "ix"})",
              2};
  story.painted();
  SeenContext seen = seen_context();
  EXPECT_EQ(seen.page_label, "ix");
  EXPECT_EQ(seen.page_number, 9u);
  EXPECT_EQ(seen.page_index, 2u);
  EXPECT_EQ(seen.page_count, 4u);
  ASSERT_TRUE(seen.field_widths);
  EXPECT_EQ(seen.field_widths->size(), 2u);
  EXPECT_EQ(seen.field_widths->at(5).fallback_width, 12);
  EXPECT_EQ(seen.field_widths->at(5).widths_by_page, (std::vector<double>{1, 2}));
  EXPECT_EQ(seen.field_widths->at(7).fallback_width, 3);

  // Without widths the painters get none, as the body's do; without a number the page counts from 1.
  Story{{paragraph(10)}, false, "", "{}", 2}.painted();
  seen = seen_context();
  EXPECT_FALSE(seen.page_label);
  EXPECT_EQ(seen.page_number, 3u);
  EXPECT_FALSE(seen.field_widths);
}

// Every kind of note block at (10, 100) in a column 50 wide, each below the last: pictures, shapes
// and charts at their measured sizes, text boxes and paragraphs at the column's width; every
// primitive but the text box's outline lines tagged with the note's group; the picture without
// its content controls.
class NoteRows : public StoryRows {};

TEST_F(NoteRows, EveryKindOfBlock) {
  const Entry chart{R"({"kind": "chart", "id": "c", "chart": {}, "width": 4, "height": 4})",
                    R"({"kind": "chart", "width": 40, "height": 30})"};
  std::string blocks, measures;
  for (const Entry& entry : {table(), kImageBlock, text_box(R"(, "outlineWidth": 2)"), shape(), chart, paragraph(5)}) {
    blocks += (blocks.empty() ? "" : ",") + entry.block;
    measures += (measures.empty() ? "" : ",") + entry.measure;
  }
  std::vector<display::Primitive> primitives;
  const auto note = read_input<build_input::NoteItemIn>(R"({"id": 7, "blocks": [)" + blocks + R"(], "measures": [)" + measures + "]}");
  EXPECT_EQ(paint_note(primitives, note, "endnote", PagePaintContext{}, 10, 100, 50), 112);
  const std::string line = R"(kind="line" x=- y=- w=- h=- groupId=- sdt=-)";
  const Strings expected = {
      R"(kind="rect" x=10 y=100 w=20 h=10 groupId="endnote-7" sdt=-)",
      R"(kind="image" x=10 y=110 w=30 h=15 groupId="endnote-7" sdt=-)",
      R"(kind="rect" x=10 y=125 w=50 h=40 groupId="endnote-7" sdt=-)",
      line, line, line, line,
      R"(kind="shape" x=10 y=165 w=30 h=12 groupId="endnote-7" sdt=-)",
      R"(kind="rect" x=10 y=177 w=40 h=30 groupId="endnote-7" sdt=-)",
      R"(kind="rect" x=10 y=207 w=50 h=5 groupId="endnote-7" sdt=-)",
  };
  EXPECT_EQ(testing::pick_all(primitives, {"kind", "x", "y", "w", "h", "groupId", "sdt"}), expected);
}

}  // namespace
}  // namespace qmd::display_builder::hf_story_rows_test
