// The paragraph painter over whole fragments: the paragraph's own marks, the indents, alignment
// and justification of its lines, the order of measured and estimated pieces, carets and stamps.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "display_builder/paragraph_painting.hpp"
#include "display_builder/sdt_stamping.hpp"
#include "paint_fixtures.hpp"

namespace qmd::display_builder::paragraph_painting_test {
namespace {

using testing::line;
using testing::Paint;
using testing::Painted;
using testing::pick;
using testing::read_input;
using Strings = std::vector<std::string>;

const std::string kFrame = "kind x y w h x1 y1 x2 y2 fill color";

TEST(ParagraphPainting, MarksWithoutLines) {
  Paint p;
  p.block = R"({"id":"p","runs":[{"kind":"text","text":"abc"}],"attrs":{"pPrIns":{"author":"Ann","date":"d","revisionId":4},)"
            R"("shading":"#eeeeee","borders":{"top":{},"bottom":{"space":2},"left":{"space":1},"right":{"width":2}}}})";
  p.lines = "[" + line(0, 0, 0, 3) + "]";
  p.fragment = R"({"blockId":7,"x":10,"y":20,"width":200,"height":30,"fromLine":1,"toLine":1,"pmStart":3,"pmEnd":9})";
  const Painted out = p.run();
  EXPECT_EQ(out.picked({"kind", "x", "y", "w", "h", "fill", "blockId", "docStart", "structuralRevision"}),
            (Strings{R"(kind="rect" x=0 y=20 w=2 h=30 fill="#2e7d32" blockId=7 docStart=- structuralRevision={"author":"Ann","date":"d","kind":"ins","revisionId":"4","scope":"pmark"})",
                     R"(kind="rect" x=10 y=20 w=200 h=30 fill="#eeeeee" blockId=7 docStart=3 structuralRevision=-)",
                     R"(kind="line" x=- y=- w=- h=- fill=- blockId=- docStart=- structuralRevision=-)",
                     R"(kind="line" x=- y=- w=- h=- fill=- blockId=- docStart=- structuralRevision=-)",
                     R"(kind="line" x=- y=- w=- h=- fill=- blockId=- docStart=- structuralRevision=-)",
                     R"(kind="line" x=- y=- w=- h=- fill=- blockId=- docStart=- structuralRevision=-)"}));
  // Top, bottom (2 below the box), left (1 out) and right, each over the spaced box.
  const Strings edges = out.picked({"x1", "y1", "x2", "y2", "strokeWidth"});
  EXPECT_EQ(Strings(edges.begin() + 2, edges.end()),
            (Strings{"x1=9 y1=20 x2=210 y2=20 strokeWidth=1", "x1=9 y1=52 x2=210 y2=52 strokeWidth=1",
                     "x1=9 y1=20 x2=9 y2=52 strokeWidth=1", "x1=210 y1=20 x2=210 y2=52 strokeWidth=2"}));
  // Every primitive carries the fragment's stamps, lines included; no pilcrow without a line.
  for (const auto& prim : out.primitives) {
    EXPECT_EQ(pick(prim, {"fragmentDocStart", "fragmentDocEnd", "fromLine", "toLine"}),
              "fragmentDocStart=3 fragmentDocEnd=9 fromLine=1 toLine=1");
  }
}

TEST(ParagraphPainting, EqualBorderSetsShareTheirEdges) {
  const std::string with_between = R"({"top":{"color":"#111111"},"bottom":{"color":"#222222"},"between":{"color":"#333333"}})";
  const std::string without_between = R"({"top":{"color":"#111111"},"bottom":{"color":"#222222"}})";
  struct Row {
    std::string borders;
    bool previous_same;
    bool next_same;
    Strings colors;
  };
  const std::vector<Row> rows = {
      {with_between, false, false, {R"(color="#111111")", R"(color="#222222")"}},
      {with_between, true, true, {R"(color="#333333")"}},
      {with_between, false, true, {R"(color="#111111")"}},
      {without_between, true, false, {R"(color="#222222")"}},
  };
  for (const Row& row : rows) {
    const auto borders = read_input<build_input::ParaBordersIn>(row.borders);
    auto other = borders;
    other.bar = read_input<build_input::BorderEdgeIn>("{}");  // the bar is not compared
    Paint p;
    p.block = R"({"id":"p","runs":[],"attrs":{"borders":)" + row.borders + "}}";
    p.lines = "[]";
    p.previous = row.previous_same ? &other : nullptr;
    p.next = row.next_same ? &other : nullptr;
    EXPECT_EQ(p.run().picked({"color"}), row.colors) << row.borders << row.previous_same << row.next_same;
  }
}

TEST(ParagraphPainting, DirectionIndentsAndAlignment) {
  struct Row {
    std::string attrs;
    std::string runs;
    std::string expected;
  };
  const std::string abc = R"([{"kind":"text","text":"abc","pmStart":1}])";
  const std::string advances = R"(,"runAdvances":[{"runIndex":0,"startChar":0,"endChar":3,"advance":50}])";
  const std::vector<Row> rows = {
      // Left to right: the left indent, and right and centre alignment in the room left.
      {R"({"indent":{"left":20,"right":30}})", abc, "x=30 rtl=-"},
      {R"({"indent":{"left":20,"right":30},"alignment":"right"})", abc, "x=130 rtl=-"},
      {R"({"indent":{"left":20,"right":30},"alignment":"center"})", abc, "x=80 rtl=-"},
      // Right to left without an alignment: right-aligned, `left` indenting the right side.
      {R"({"bidi":true,"indent":{"left":20}})", abc, "x=140 rtl=true"},
      {R"({"bidi":true,"indent":{"left":20},"alignment":"left"})", abc, "x=10 rtl=true"},
      // The runs decide from the first right-to-left run on: Hebrew first, then Latin first.
      {"{}", R"([{"kind":"text","text":"abc","rtl":true,"pmStart":1}])", "x=10 rtl=-"},
      {"{}", R"([{"kind":"text","text":"\u05d0bc","rtl":true,"pmStart":1}])", "x=160 rtl=true"},
      // A negative indent counts as 0; content wider than the room is not moved left.
      {R"({"indent":{"left":-5},"alignment":"right"})", abc, "x=160 rtl=-"},
  };
  for (const Row& row : rows) {
    Paint p;
    p.block = R"({"id":"p","runs":)" + row.runs + R"(,"attrs":)" + row.attrs + "}";
    p.lines = "[" + line(0, 0, 0, 3, advances) + "]";
    const Painted out = p.run();
    ASSERT_FALSE(out.primitives.empty()) << row.attrs;
    EXPECT_EQ(pick(out.primitives[0], {"x", "rtl"}), row.expected) << row.attrs << row.runs;
  }
}

TEST(ParagraphPainting, JustificationLeavesTheLastLineRagged) {
  // "a b" measured in three pieces of 10, 5 and 10 px on a 200 px fragment: 175 px to share.
  const std::string advances =
      R"(,"runAdvances":[{"runIndex":0,"startChar":0,"endChar":1,"advance":10},)"
      R"({"runIndex":0,"startChar":1,"endChar":2,"advance":5},{"runIndex":0,"startChar":2,"endChar":3,"advance":10}])";
  struct Row {
    std::string runs;
    int lines;
    Strings expected;  // the first line's items
  };
  const Strings justified = {"text=\"a\" x=10 wordSpacing=175", "text=\" \" x=20 wordSpacing=175",
                             "text=\"b\" x=200 wordSpacing=175"};
  const Strings ragged = {"text=\"a\" x=10 wordSpacing=-", "text=\" \" x=20 wordSpacing=-",
                          "text=\"b\" x=25 wordSpacing=-"};
  const std::vector<Row> rows = {
      {R"([{"kind":"text","text":"a b"}])", 1, ragged},
      {R"([{"kind":"text","text":"a b"}])", 2, justified},
      {R"([{"kind":"text","text":"a b"},{"kind":"lineBreak","pmStart":5}])", 1, justified},
  };
  for (const Row& row : rows) {
    Paint p;
    p.block = R"({"id":"p","runs":)" + row.runs + R"(,"attrs":{"alignment":"justify"}})";
    p.lines = "[" + line(0, 0, 0, 3, advances) + (row.lines == 2 ? "," + line(0, 3, 0, 3) : "") + "]";
    Strings first_line = p.run().picked({"text", "x", "wordSpacing"});
    first_line.resize(3);
    EXPECT_EQ(first_line, row.expected) << row.runs << row.lines;
  }
  // Estimated: the spaces of the pieces take the extra, in the piece widths and in wordSpacing.
  Paint p;
  p.block = R"({"id":"p","runs":[{"kind":"text","text":"a b"},{"kind":"lineBreak"}],"attrs":{"alignment":"justify"}})";
  p.lines = "[" + line(0, 0, 1, 0) + "]";
  EXPECT_EQ(p.run().picked({"text", "x", "width", "wordSpacing"}),
            (Strings{"text=\"a b\" x=10 width=200 wordSpacing=150"}));
}

TEST(ParagraphPainting, FirstLineIndentsAndListMarkers) {
  struct Row {
    std::string attrs;
    Strings expected;
  };
  const std::vector<Row> rows = {
      // Hanging 18 with left 36: a visible marker keeps the text at the left indent, in a box
      // as wide as the hanging indent; without a marker the line starts 18 further left.
      {R"({"indent":{"left":36,"hanging":18},"listMarker":"1."})",
       {R"(text="1." x=28 width=18 font="400 14.667px Calibri, sans-serif" color="#000000" listMarker=true)",
        R"(text="abc" x=46 width=50 font="400 14.667px Calibri, sans-serif" color="#000000" listMarker=-)"}},
      {R"({"indent":{"left":36,"hanging":18},"listMarker":"1.","listMarkerHidden":true})",
       {R"(text="abc" x=28 width=50 font="400 14.667px Calibri, sans-serif" color="#000000" listMarker=-)"}},
      {R"({"indent":{"left":36,"hanging":18}})",
       {R"(text="abc" x=28 width=50 font="400 14.667px Calibri, sans-serif" color="#000000" listMarker=-)"}},
      // No left indent: the hanging indent moves a marked first line in; a first-line indent
      // moves any first line.
      {R"({"indent":{"hanging":24},"listMarker":"a.","listMarkerFontSize":24,"listMarkerBold":true,"listMarkerRevision":"ins"})",
       {R"(text="a." x=2 width=32 font="700 32px Calibri, sans-serif" color="#2e7d32" listMarker=true)",
        R"(text="abc" x=34 width=50 font="400 14.667px Calibri, sans-serif" color="#000000" listMarker=-)"}},
      {R"({"indent":{"firstLine":12},"listMarker":"-","defaultFontFamily":"Arial","listMarkerColor":"#123456"})",
       {R"(text="-" x=7.333 width=14.667 font="400 14.667px Arial, sans-serif" color="#123456" listMarker=true)",
        R"(text="abc" x=22 width=50 font="400 14.667px Calibri, sans-serif" color="#000000" listMarker=-)"}},
  };
  for (const Row& row : rows) {
    Paint p;
    p.block = R"({"id":"p","runs":[{"kind":"text","text":"abc"}],"attrs":)" + row.attrs + "}";
    p.lines = "[" + line(0, 0, 0, 3) + "]";
    EXPECT_EQ(p.run().picked({"text", "x", "width", "font", "color", "listMarker"}), row.expected) << row.attrs;
  }
  // A right-to-left marker stands after the content and is marked right to left.
  Paint p;
  p.block = R"({"id":"p","runs":[{"kind":"text","text":"abc"}],"attrs":{"bidi":true,"listMarker":"1."}})";
  p.lines = "[" + line(0, 0, 0, 3) + "]";
  EXPECT_EQ(p.run().picked({"text", "x", "rtl"}), (Strings{"text=\"1.\" x=210 rtl=true", "text=\"abc\" x=160 rtl=-"}));
}

TEST(ParagraphPainting, CaretsOfLinesWithoutText) {
  struct Row {
    std::string runs;
    std::string line;
    Strings expected;
  };
  const std::vector<Row> rows = {
      {"[]", line(0, 0, 0, 0), {R"(text="" x=10 baselineY=32 width=0 docStart=1 docEnd=1)"}},
      {R"([{"kind":"lineBreak","pmStart":57}])", line(0, 0, 0, 0),
       {R"(text="" x=10 baselineY=32 width=0 docStart=57 docEnd=57)"}},
      // A floated line starts lower; a line offset moves the caret with the line.
      {"[]", line(0, 0, 0, 0, R"(,"floatSkipBefore":4,"leftOffset":6)"),
       {R"(text="" x=16 baselineY=36 width=0 docStart=1 docEnd=1)"}},
  };
  for (const Row& row : rows) {
    Paint p;
    p.block = R"({"id":"p","runs":)" + row.runs + "}";
    p.lines = "[" + row.line + "]";
    EXPECT_EQ(p.run().picked({"text", "x", "baselineY", "width", "docStart", "docEnd"}), row.expected) << row.runs;
  }
  // Without any position there is nothing to put a caret at.
  Paint p;
  p.block = R"({"id":"p","runs":[]})";
  p.lines = "[" + line(0, 0, 0, 0) + "]";
  p.fragment = R"({"blockId":"p","x":0,"y":0,"width":100,"height":16,"fromLine":0,"toLine":1})";
  EXPECT_TRUE(p.run().primitives.empty());
}

TEST(ParagraphPainting, DeletedParagraphMark) {
  Paint p;
  p.block = R"({"id":"p","runs":[{"kind":"text","text":"Hello"}],"attrs":{"pPrDel":{"author":"A","revisionId":-7}}})";
  p.lines = "[" + line(0, 0, 0, 5) + "]";
  EXPECT_EQ(p.run().picked({"kind", "text", "deco", "x", "y", "baselineY", "w", "width", "h", "color", "fill"}),
            (Strings{R"(kind="rect" text=- deco=- x=0 y=20 baselineY=- w=2 width=- h=30 color=- fill="#c62828")",
                     R"(kind="text" text="Hello" deco=- x=10 y=- baselineY=32 w=- width=50 h=- color="#000000" fill=-)",
                     R"(kind="text" text="¶" deco=- x=62 y=- baselineY=32 w=- width=8 h=- color="#c62828" fill=-)",
                     R"(kind="decoration" text=- deco="strike" x=62 y=28 baselineY=- w=8 width=- h=1 color="#c62828" fill=-)"}));
  // A fragment the paragraph goes on from draws no pilcrow.
  p.fragment = R"({"blockId":"p","x":10,"y":20,"width":200,"height":30,"fromLine":0,"toLine":1,"carriedToNext":true})";
  EXPECT_EQ(p.run().primitives.size(), 2u);
}

TEST(ParagraphPainting, MeasuredPiecesInVisualOrder) {
  struct Row {
    std::string runs;
    std::string line;
    Strings expected;
  };
  const std::string abcdef = R"([{"kind":"text","text":"abcdef","pmStart":10}])";
  const std::vector<Row> rows = {
      {abcdef,
       line(0, 0, 0, 6, R"(,"bidiSlices":[{"runIndex":0,"startChar":0,"endChar":2,"advance":10,"visualOrder":2},)"
                        R"({"runIndex":0,"startChar":2,"endChar":4,"advance":20,"visualOrder":0,"bidiLevel":1},)"
                        R"({"runIndex":0,"startChar":4,"endChar":6,"advance":30,"visualOrder":1}])"),
       {"text=\"cd\" x=10 width=20 docStart=12 bidiLevel=1 rtl=true", "text=\"ef\" x=30 width=30 docStart=14 bidiLevel=0 rtl=-",
        "text=\"ab\" x=60 width=10 docStart=10 bidiLevel=0 rtl=-"}},
      // Clusters ordered by their offsets, ties in list order.
      {abcdef,
       line(0, 0, 0, 6, R"(,"clusterAdvances":[{"runIndex":0,"startChar":0,"endChar":3,"advance":5,"xOffset":7},)"
                        R"({"runIndex":0,"startChar":3,"endChar":6,"advance":6,"xOffset":1}])"),
       {"text=\"def\" x=10 width=6 docStart=13 bidiLevel=0 rtl=-", "text=\"abc\" x=16 width=5 docStart=10 bidiLevel=0 rtl=-"}},
      // A slice without its advance sends the line to the estimate, complete clusters or not.
      {abcdef,
       line(0, 0, 0, 6, R"(,"bidiSlices":[{"runIndex":0,"startChar":0,"endChar":6}],)"
                        R"("clusterAdvances":[{"runIndex":0,"startChar":0,"endChar":6,"advance":5}])"),
       {"text=\"abcdef\" x=10 width=50 docStart=10 bidiLevel=- rtl=-"}},
      // A piece from headChar 3 of a run at 10 starts at 13.
      {abcdef, line(0, 3, 0, 6), {"text=\"def\" x=10 width=50 docStart=13 bidiLevel=- rtl=-"}},
      // A surrogate pair counts two units for the line's ends and for the slices.
      {R"([{"kind":"text","text":"a\ud83d\ude00b","pmStart":10}])", line(0, 3, 0, 4),
       {"text=\"b\" x=10 width=50 docStart=13 bidiLevel=- rtl=-"}},
      {R"([{"kind":"text","text":"a\ud83d\ude00b","pmStart":10}])",
       line(0, 0, 0, 4, R"(,"runAdvances":[{"runIndex":0,"startChar":0,"endChar":1,"advance":1},)"
                        R"({"runIndex":0,"startChar":1,"endChar":3,"advance":2},{"runIndex":0,"startChar":3,"endChar":4,"advance":3}])"),
       {"text=\"a\" x=10 width=1 docStart=10 bidiLevel=0 rtl=-", "text=\"😀\" x=11 width=2 docStart=11 bidiLevel=0 rtl=-",
        "text=\"b\" x=13 width=3 docStart=13 bidiLevel=0 rtl=-"}},
  };
  for (const Row& row : rows) {
    Paint p;
    p.block = R"({"id":"p","runs":)" + row.runs + "}";
    p.lines = "[" + row.line + "]";
    EXPECT_EQ(p.run().picked({"text", "x", "width", "docStart", "bidiLevel", "rtl"}), row.expected) << row.line;
  }
}

TEST(ParagraphPainting, EstimatedWidthsAndLevels) {
  struct Row {
    std::string block;
    std::string line;
    Strings expected;
  };
  const std::vector<Row> rows = {
      // 9 characters at 10.5 pt (14 px) are 126 px; beside a 48 px tab on a 300 px line they take
      // the other 252 px.
      {R"({"id":"p","runs":[{"kind":"text","text":"abcdefghi","fontSize":10.5},{"kind":"tab"}]})",
       R"({"headRun":0,"tailRun":1,"width":300,"ascent":12,"lineHeight":16})", {"text=\"abcdefghi\" relId=- x=10 width=252"}},
      // A floating picture takes no room; a block one takes room but leaves the pen; an inline one
      // moves it.
      {R"({"id":"p","runs":[{"kind":"image","src":"a","width":30,"height":5,"wrapType":"square"},)"
       R"({"kind":"image","src":"b","width":20,"height":5,"displayMode":"block"},)"
       R"({"kind":"image","src":"c","width":10,"height":5},{"kind":"text","text":"ab"}]})",
       R"({"headRun":0,"tailRun":3,"tailChar":2,"width":50,"ascent":12,"lineHeight":16})",
       {"text=- relId=\"b\" x=10 width=-", "text=- relId=\"c\" x=10 width=-", "text=\"ab\" relId=- x=20 width=20"}},
      // Latin then Hebrew in a right-to-left paragraph: split by level, shared by characters, the
      // Hebrew stretch standing to the left.
      {R"({"id":"p","runs":[{"kind":"text","text":"ab \u05d0\u05d1\u05d2"}],"attrs":{"bidi":true,"alignment":"left"}})",
       R"({"headRun":0,"tailRun":0,"tailChar":6,"width":60,"ascent":12,"lineHeight":16})",
       {"text=\" אבג\" relId=- x=10 width=40", "text=\"ab\" relId=- x=50 width=20"}},
  };
  for (const Row& row : rows) {
    Paint p;
    p.block = row.block;
    p.lines = "[" + row.line + "]";
    EXPECT_EQ(p.run().picked({"text", "relId", "x", "width"}), row.expected) << row.block;
  }
}

TEST(ParagraphPainting, FragmentStamps) {
  Paint p;
  p.block = R"({"id":"p","paraId":"1A","runs":[{"kind":"text","text":"x","highlight":"yellow"}],)"
            R"("sdtGroups":[{"id":"a","sdtType":"group"},{"id":"b","sdtType":"richText","tag":"t"}]})";
  p.lines = "[" + line(0, 0, 0, 1) + "]";
  p.stamp_line_range = false;
  const Painted out = p.run();
  ASSERT_EQ(out.primitives.size(), 2u);
  for (const auto& prim : out.primitives) {
    EXPECT_EQ(pick(prim, {"blockKey", "paraId", "fromLine", "sdt", "sdtPath"}),
              R"(blockKey="p" paraId="1A" fromLine=- sdt={"depth":2,"groupId":"b","sdtType":"richText","tag":"t"} )"
              R"(sdtPath=[{"depth":1,"groupId":"a","sdtType":"group"},{"depth":2,"groupId":"b","sdtType":"richText","tag":"t"}])");
  }
}

// The paragraph's own stamp reaches its border lines too, where a containing block's stamp passes
// lines by; and a containing block stamping afterwards leaves the paragraph's controls in place,
// reaching only what nothing stamped.
TEST(ParagraphPainting, OwnControlsOutrankTheContainingBlocks) {
  const auto outer = read_input<std::vector<build_input::SdtGroupIn>>(R"([{"id":"cell","sdtType":"group"}])");
  const std::string own = R"(,"sdtGroups":[{"id":"a","sdtType":"richText"}])";
  const std::string own_sdt = R"(sdt={"depth":1,"groupId":"a","sdtType":"richText"})";
  const std::string outer_sdt = R"(sdt={"depth":1,"groupId":"cell","sdtType":"group"})";
  struct Row {
    std::string groups;
    Strings expected;
  };
  const std::vector<Row> rows = {
      {own, {R"(kind="line" )" + own_sdt, R"(kind="text" )" + own_sdt}},
      {"", {R"(kind="line" sdt=-)", R"(kind="text" )" + outer_sdt}},
  };
  for (const Row& row : rows) {
    Paint p;
    p.block = R"({"id":"p","runs":[{"kind":"text","text":"x"}],"attrs":{"borders":{"top":{}}})" + row.groups + "}";
    p.lines = "[" + line(0, 0, 0, 1) + "]";
    Painted out = p.run();
    apply_sdt_groups(out.primitives, 0, outer);
    EXPECT_EQ(out.picked({"kind", "sdt"}), row.expected) << row.groups;
    if (row.groups.empty()) continue;
    for (const auto& prim : out.primitives) {
      EXPECT_EQ(pick(prim, {"sdtPath"}), R"(sdtPath=[{"depth":1,"groupId":"a","sdtType":"richText"}])");
    }
  }
}

TEST(ParagraphPainting, FieldValuesOfThePage) {
  const std::string runs =
      R"([{"kind":"field","fieldType":"PAGE","pmStart":3,"fallback":"1"},{"kind":"text","text":"/"},)"
      R"({"kind":"field","fieldType":"NUMPAGES","pmStart":4,"instruction":"NUMPAGES \\* Arabic"},)"
      R"({"kind":"field","fieldType":"DATE","fallback":"today"}])";
  FieldWidthTable widths;
  widths[4] = FieldWidths{7, {1, 2, 9}};
  struct Row {
    std::optional<std::string> label;
    const FieldWidthTable* widths;
    Strings expected;
  };
  const std::vector<Row> rows = {
      // Estimated: the page's own texts share the line's width by their characters.
      {"iv", nullptr, {"text=\"iv\" width=10", "text=\"/\" width=5", "text=\"12\" width=10", "text=\"today\" width=25"}},
      // A field measured per page keeps that width; the fallback width is what the others lose.
      {std::nullopt, &widths, {"text=\"3\" width=6.143", "text=\"/\" width=6.143", "text=\"12\" width=9", "text=\"today\" width=30.714"}},
  };
  for (const Row& row : rows) {
    Paint p;
    p.block = R"({"id":"p","runs":)" + runs + "}";
    p.lines = "[" + line(0, 0, 3, 0) + "]";
    p.context.page_label = row.label;
    p.context.page_number = 3;
    p.context.page_index = 2;
    p.context.page_count = 12;
    p.context.field_widths = row.widths;
    EXPECT_EQ(p.run().picked({"text", "width"}), row.expected);
  }
}

// Whatever a measure says, a fragment draws at most a few times its paragraph's text, and odd
// numbers and ranges draw less instead of failing.
TEST(ParagraphPainting, HostileMeasuresDrawLess) {
  const std::string long_text(100000, 'x');
  auto text_bytes = [](const Painted& out) {
    size_t bytes = 0;
    for (const auto& p : out.primitives) {
      if (const auto* t = std::get_if<display::OutOfLine<display::TextRunPrimitive>>(&p.kind)) bytes += (*t)->text.size();
    }
    return bytes;
  };
  std::string overlapping = "[";
  std::string repeated_records = R"([{"headRun":0,"tailRun":0,"tailChar":100000,"width":50,"runAdvances":[)";
  for (int i = 0; i < 2000; ++i) {
    overlapping += (i ? "," : "") + line(0, 0, 0, 100000);
    repeated_records += std::string(i ? "," : "") + R"({"runIndex":0,"startChar":0,"endChar":100000,"advance":1})";
  }
  for (const std::string& lines : {overlapping + "]", repeated_records + "]}]"}) {
    Paint p;
    p.block = R"({"id":"p","runs":[{"kind":"text","text":")" + long_text + R"("}]})";
    p.lines = lines;
    p.fragment = R"({"blockId":"p","x":0,"y":0,"width":100,"height":16,"fromLine":0,"toLine":2000,"pmStart":0})";
    const Painted out = p.run();
    EXPECT_GT(text_bytes(out), 0u);
    EXPECT_LE(text_bytes(out), size_t{1} << 20);
  }
  struct Row {
    std::string lines;
    std::string fragment_lines;
    Strings expected;
  };
  const std::vector<Row> rows = {
      {"[" + line(0, 0, 0, 3) + "]", R"("fromLine":3,"toLine":1)", {}},
      {"[" + line(0, 0, 0, 3) + "]", R"("fromLine":0,"toLine":9)", {R"(text="abc" x=0 width=50 baselineY=12)"}},
      {"[" + line(1, 0, 0, 3) + "]", R"("fromLine":0,"toLine":1)", {R"(text="" x=0 width=0 baselineY=12)"}},
      {R"([{"headChar":5,"tailChar":18446744073709551615,"width":50,"ascent":12,"lineHeight":16}])", R"("fromLine":0,"toLine":1)", {R"(text="" x=0 width=0 baselineY=12)"}},
      {"[" + line(0, 0, 0, 3, R"(,"bidiSlices":[{"runIndex":4,"startChar":0,"endChar":3,"advance":9}])") + "]",
       R"("fromLine":0,"toLine":1)", {R"(text="abc" x=0 width=50 baselineY=12)"}},
      // Numbers that overflow when scaled to thousandths, and sums past the double's end, become 0.
      {R"([{"tailChar":3,"width":1e308,"ascent":1e308,"floatSkipBefore":1e308,"leftOffset":-1e308}])",
       R"("fromLine":0,"toLine":1)", {R"(text="abc" x=0 width=0 baselineY=0)"}},
  };
  for (const Row& row : rows) {
    Paint p;
    p.block = R"({"id":"p","runs":[{"kind":"text","text":"abc"}]})";
    p.lines = row.lines;
    p.fragment = R"({"blockId":"p","x":0,"y":0,"width":100,"height":16,"pmStart":0,)" + row.fragment_lines + "}";
    EXPECT_EQ(p.run().picked({"text", "x", "width", "baselineY"}), row.expected) << row.lines;
  }
}

// A paragraph of many short runs on many lines paints each line from its own runs only.
TEST(ParagraphPainting, LongParagraphsCostTheirLines) {
  std::string runs = "[";
  std::string lines = "[";
  const int count = 20000;
  for (int i = 0; i < count; ++i) {
    runs += std::string(i ? "," : "") + R"({"kind":"text","text":"w "})";
    lines += (i ? "," : "") + line(i, 0, i, 2);
  }
  Paint p;
  p.block = R"({"id":"p","runs":)" + runs + "]}";
  p.lines = lines + "]";
  p.fragment = R"({"blockId":"p","x":0,"y":0,"width":100,"height":16,"fromLine":0,"toLine":20000})";
  EXPECT_EQ(p.run().primitives.size(), static_cast<size_t>(count));
}

}  // namespace
}  // namespace qmd::display_builder::paragraph_painting_test
