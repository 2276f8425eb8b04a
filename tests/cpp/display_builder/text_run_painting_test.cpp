// One text item painted with its run's formatting: the washes under it, the text primitive with its
// font string and colour, the lines over it, and the run metadata every one of them carries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display_builder/run_paint_attributes.hpp"
#include "display_builder/text_run_painting.hpp"
#include "paint_fixtures.hpp"

namespace qmd::display_builder::text_run_painting_test {
namespace {

using testing::pick_all;
using testing::read_input;
using Strings = std::vector<std::string>;

build_input::RunPropertiesIn run(const std::string& properties) { return testing::run_properties(properties); }

// The item "ab" at x 10 on baseline 100, 40 px wide, in the line from 80 to 110.
std::vector<display::Primitive> painted(const build_input::RunPropertiesIn& properties, TextRunItem item = {}) {
  // The default text goes in only when a case gave none, so a case can set other item fields and
  // still paint "ab".
  if (item.text.empty()) item.text = "ab";
  // The item holds a pointer, so the properties must outlive the painting. A temporary run(...) in
  // the same expression lives long enough.
  item.run = &properties;
  return testing::painted_in_line(item);
}

TEST(TextRunPainting, SizesAndBaselines) {
  struct Row {
    std::string properties;
    std::string expected;
  };
  // Font sizes are points turned into pixels by 4/3: 10.5 gives 14, and the default 14.667 is 11
  // points. Superscript and subscript shrink the size to 3/4, so 14.667 becomes 11. The baseline
  // moves by a share of the full size: up 0.3 for superscript, 100 - 4.4 = 95.6, and down 0.15 for
  // subscript, 100 + 2.2 = 102.2. A positive positionPx raises it further: 95.6 - 3 = 92.6.
  const std::vector<Row> rows = {
      {"{}", R"~(baselineY=100 font="400 14.667px Calibri, sans-serif")~"},
      {R"~({"superscript":true})~", R"~(baselineY=95.6 font="400 11px Calibri, sans-serif")~"},
      {R"~({"subscript":true})~", R"~(baselineY=102.2 font="400 11px Calibri, sans-serif")~"},
      {R"~({"positionPx":3,"superscript":true})~", R"~(baselineY=92.6 font="400 11px Calibri, sans-serif")~"},
      {R"~({"fontSize":10.5})~", R"~(baselineY=100 font="400 14px Calibri, sans-serif")~"},
      {R"~({"fontSize":12,"superscript":true})~", R"~(baselineY=95.2 font="400 12px Calibri, sans-serif")~"},
      {R"~({"fontSize":12,"bold":true,"italic":true,"smallCaps":true,"fontFamily":"Georgia"})~",
       R"~(baselineY=100 font="italic small-caps 700 16px Georgia, sans-serif")~"},
  };
  for (const Row& row : rows) {
    // Comparing with a list of one also checks that these runs paint the text alone, with no wash
    // or line.
    EXPECT_EQ(pick_all(painted(run(row.properties)), {"baselineY", "font"}), Strings{row.expected}) << row.properties;
  }
}

// Rows compare the whole list, so a primitive too many, too few or out of order fails. The order
// is washes, text, underline, strike; a "-" in the expected text marks a key that is absent.
TEST(TextRunPainting, WashesAndLinesInOrder) {
  struct Row {
    std::string properties;
    Strings expected;
  };
  // Revision and comment washes cover the line, 80 to 110, while a highlight follows the font
  // size: 100 - 0.8 * 14.667 = 88.267. When a run is both inserted and deleted, every primitive
  // reports the kind "ins", though the text takes the deletion's red. That red also beats the
  // run's own colour. A numeric revision id is written as text, and a missing author, date or id
  // as an empty string.
  const std::vector<Row> rows = {
      // Inserted and deleted: both washes, red text, the green dashed underline and a strike.
      {R"~({"isInsertion":true,"isDeletion":true,"changeAuthor":"Ann","changeRevisionId":-7})~",
       {R"~(deco="highlight" y=80 h=30 color="rgba(52, 168, 83, 0.08)" dashed=- dotted=- revision={"author":"Ann","date":"","kind":"ins","revisionId":"-7"})~",
        R"~(deco="highlight" y=80 h=30 color="rgba(211, 47, 47, 0.08)" dashed=- dotted=- revision={"author":"Ann","date":"","kind":"ins","revisionId":"-7"})~",
        R"~(deco=- y=- h=- color="#c62828" dashed=- dotted=- revision={"author":"Ann","date":"","kind":"ins","revisionId":"-7"})~",
        R"~(deco="underline" y=103 h=1 color="#2e7d32" dashed=true dotted=- revision={"author":"Ann","date":"","kind":"ins","revisionId":"-7"})~",
        R"~(deco="strike" y=96 h=1 color="#c62828" dashed=- dotted=- revision={"author":"Ann","date":"","kind":"ins","revisionId":"-7"})~"}},
      // Deleted alone: a strike in red without the strike flag.
      {R"~({"isDeletion":true,"color":"#00ff00"})~",
       {R"~(deco="highlight" y=80 h=30 color="rgba(211, 47, 47, 0.08)" dashed=- dotted=- revision={"author":"","date":"","kind":"del","revisionId":""})~",
        R"~(deco=- y=- h=- color="#c62828" dashed=- dotted=- revision={"author":"","date":"","kind":"del","revisionId":""})~",
        R"~(deco="strike" y=96 h=1 color="#c62828" dashed=- dotted=- revision={"author":"","date":"","kind":"del","revisionId":""})~"}},
      // Hidden: a dotted underline in its own colour; its own underline goes first.
      {R"~({"hidden":true,"color":"#123456"})~",
       {R"~(deco=- y=- h=- color="#123456" dashed=- dotted=- revision=-)~",
        R"~(deco="underline" y=103 h=1 color="#123456" dashed=- dotted=true revision=-)~"}},
      {R"~({"hidden":true,"underline":true})~",
       {R"~(deco=- y=- h=- color="#000000" dashed=- dotted=- revision=-)~",
        R"~(deco="underline" y=103 h=1 color="#000000" dashed=- dotted=- revision=-)~"}},
      // Comments: one wash however many; none for an empty list.
      {R"~({"commentIds":[5,-2]})~",
       {R"~(deco="comment-range" y=80 h=30 color="rgba(255, 212, 0, 0.15)" dashed=- dotted=- revision=-)~",
        R"~(deco=- y=- h=- color="#000000" dashed=- dotted=- revision=-)~"}},
      {R"~({"commentIds":[]})~", {R"~(deco=- y=- h=- color="#000000" dashed=- dotted=- revision=-)~"}},
      // A highlight is the colour's own text, from 0.8 size above the baseline to 0.2 below.
      {R"~({"highlight":"yellow","strike":true,"color":"red"})~",
       {R"~(deco="highlight" y=88.267 h=14.667 color="yellow" dashed=- dotted=- revision=-)~",
        R"~(deco=- y=- h=- color="red" dashed=- dotted=- revision=-)~",
        R"~(deco="strike" y=96 h=1 color="red" dashed=- dotted=- revision=-)~"}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(pick_all(painted(run(row.properties)), {"deco", "y", "h", "color", "dashed", "dotted", "revision"}),
              row.expected)
        << row.properties;
  }
  // Both the wash and the text carry the ids, turned from numbers into strings.
  EXPECT_EQ(pick_all(painted(run(R"~({"commentIds":[5,-2]})~")), {"commentIds"}),
            (Strings{R"~(commentIds=["5","-2"])~", R"~(commentIds=["5","-2"])~"}));
  // An empty list leaves the key out instead of writing an empty array.
  EXPECT_EQ(pick_all(painted(run(R"~({"commentIds":[]})~")), {"commentIds"}), Strings{"commentIds=-"});
}

TEST(TextRunPainting, HighlightSlices) {
  // The slice's ascent and descent split the font size as the wash does: 0.8 * 14.667 = 11.733 and
  // 0.2 * 14.667 = 2.933.
  const auto props = run(R"~({"highlight":"#ff0"})~");
  TextRunItem measured;
  // The text ends in an ideographic space, so trailing whitespace has to be recognised beyond
  // ASCII.
  measured.text = "ab\u3000";
  measured.measured = true;
  // The source range 4 to 7 covers the three characters. It is written for the measured item and
  // left out for the unmeasured one below.
  measured.start_char = 4;
  measured.end_char = 7;
  // Index 0 is the highlight, since washes come before the text.
  EXPECT_EQ(pick_all(painted(props, measured), {"highlightSlice"})[0],
            R"~(highlightSlice={"ascent":11.733,"descent":2.933,"includesTrailingWhitespace":true,"sourceEnd":7,"sourceStart":4})~");
  EXPECT_EQ(pick_all(painted(props), {"highlightSlice"})[0],
            R"~(highlightSlice={"ascent":11.733,"descent":2.933,"includesTrailingWhitespace":false})~");
}

TEST(TextRunPainting, TextPrimitiveKeys) {
  struct Row {
    std::string properties;
    TextRunItem item;
    std::string expected;
  };
  TextRunItem rtl;
  // An odd level means right to left, which writes rtl and changes the order in which languages
  // are tried.
  rtl.level = 1;
  TextRunItem fallback;
  // A synthetic fallback clips the text to the item's own span: x 10, width 40.
  fallback.synthetic_fallback = true;
  TextRunItem spaced;
  // Word spacing comes from the item, whereas letter spacing comes from the run's properties.
  spaced.word_spacing = display::DisplayNumber::from_double(1.5);
  // A scale of 100 changes nothing and is left out, while 100.5 is kept. Letter spacing is rounded
  // to three places, 0.12345 to 0.123. Emboss and imprint each win over a plain text shadow. A
  // right-to-left run without bidi falls back to latin even when eastAsia is set. An empty
  // eastAsia still counts as present, so lang is "" and latin is not tried.
  const std::vector<Row> rows = {
      {R"~({"horizontalScale":100})~", {}, "rtl=- paintClip=- horizontalScale=- textShadow=- letterSpacing=- wordSpacing=- lang=-"},
      {R"~({"horizontalScale":100.5,"letterSpacing":0.12345})~", {},
       "rtl=- paintClip=- horizontalScale=100.5 textShadow=- letterSpacing=0.123 wordSpacing=- lang=-"},
      {R"~({"emboss":true,"textShadow":true})~", fallback,
       R"~(rtl=- paintClip={"w":40,"x":10} horizontalScale=- textShadow="emboss" letterSpacing=- wordSpacing=- lang=-)~"},
      {R"~({"imprint":true,"textShadow":true})~", spaced,
       R"~(rtl=- paintClip=- horizontalScale=- textShadow="imprint" letterSpacing=- wordSpacing=1.5 lang=-)~"},
      // The language by direction: right to left takes bidi, else latin; left to right eastAsia, else latin.
      {R"~({"language":{"latin":"en-US","eastAsia":"ja-JP"}})~", rtl,
       R"~(rtl=true paintClip=- horizontalScale=- textShadow=- letterSpacing=- wordSpacing=- lang="en-US")~"},
      {R"~({"language":{"latin":"en-US","eastAsia":"ja-JP","bidi":"he-IL"}})~", rtl,
       R"~(rtl=true paintClip=- horizontalScale=- textShadow=- letterSpacing=- wordSpacing=- lang="he-IL")~"},
      {R"~({"language":{"latin":"en-US","eastAsia":"ja-JP"}})~", {},
       R"~(rtl=- paintClip=- horizontalScale=- textShadow=- letterSpacing=- wordSpacing=- lang="ja-JP")~"},
      {R"~({"language":{"latin":"en-US","eastAsia":""}})~", {},
       R"~(rtl=- paintClip=- horizontalScale=- textShadow=- letterSpacing=- wordSpacing=- lang="")~"},
      {R"~({"language":{}})~", {}, "rtl=- paintClip=- horizontalScale=- textShadow=- letterSpacing=- wordSpacing=- lang=-"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(pick_all(painted(run(row.properties), row.item),
                       {"rtl", "paintClip", "horizontalScale", "textShadow", "letterSpacing", "wordSpacing", "lang"}),
              Strings{row.expected})
        << row.properties;
  }
}

TEST(TextRunPainting, RunMetadata) {
  // With both note references set, the footnote is the one reported. The javascript: link gets no
  // href, but its other link fields are still written, the tooltip under both tooltip and
  // linkTitle.
  const auto props = run(R"~({"footnoteRefId":3,"endnoteRefId":4,"logicalOrder":9,"bidiLevel":2,)~"
                         R"~("hyperlink":{"href":"javascript:x","tooltip":"tip","target":"_blank","history":true,"docLocation":"d"}})~");
  TextRunItem item;
  item.pm_start = 5;
  item.pm_end = 7;
  // Kept in a named variable because the item stores only its address. The negative id comes out
  // unchanged as -3.
  const BlockIdentity block = block_identity_of(json::Value(int64_t{-3}));
  item.block = &block;
  EXPECT_EQ(pick_all(painted(props, item), {"docStart", "docEnd", "blockId", "logicalOrder", "bidiLevel", "noteRef",
                                            "href", "tooltip", "linkTitle", "linkTarget", "linkHistory", "linkDocLocation"}),
            Strings{R"~(docStart=5 docEnd=7 blockId=-3 logicalOrder=9 bidiLevel=2 noteRef={"id":3,"kind":"footnote"} )~"
                    R"~(href=- tooltip="tip" linkTitle="tip" linkTarget="_blank" linkHistory=true linkDocLocation="d")~"});
  // A measured item gives its own level and logical order.
  item.measured = true;
  item.level = 1;
  item.logical_order = 2;
  // The item's level 1 wins over the run's bidiLevel 2. With no footnote the endnote is reported,
  // the https link keeps its href, and the text takes the default link colour.
  EXPECT_EQ(pick_all(painted(run(R"~({"bidiLevel":2,"endnoteRefId":4,"hyperlink":{"href":"https://a"}})~"), item),
                     {"logicalOrder", "bidiLevel", "noteRef", "href", "color"}),
            Strings{R"~(logicalOrder=2 bidiLevel=1 noteRef={"id":4,"kind":"endnote"} href="https://a" color="#0563c1")~"});
}

TEST(TextRunPainting, FieldMetadataIsCut) {
  build_input::FieldRunIn field;
  field.field_type = "";
  field.raw_type = "PAGE";
  // The instruction is 1023 + 1 + 976 = 2000 characters long and is cut to 1024. The accented
  // letter is the last one kept and takes two bytes in UTF-8, so a cut at 1024 bytes would split
  // it.
  field.instruction = std::string(1023, 'x') + "\u00e9" + std::string(976, 'y');
  TextRunItem item;
  item.field = &field;
  const auto out = painted(run("{}"), item);
  ASSERT_EQ(out.size(), 1u);
  const display::PrimitiveMetadata m = out[0].metadata.value();
  ASSERT_TRUE(m.field);
  // An empty field type is kept as an empty category, unlike an empty raw type, which gives no
  // type at all further down.
  EXPECT_EQ(m.field->category, "");
  EXPECT_EQ(m.field->type, "PAGE");
  EXPECT_EQ(m.field->instruction, std::string(1023, 'x') + "\u00e9");
  // The item still points at this field, so the next painting sees these changes without building
  // a new item.
  field.raw_type = "";
  field.instruction.reset();
  // The metadata is copied out because the painted list is a temporary; a reference into it would
  // dangle after this statement.
  const display::PrimitiveMetadata empty = painted(run("{}"), item)[0].metadata.value();
  EXPECT_FALSE(empty.field->type);
  EXPECT_FALSE(empty.field->instruction);
}

TEST(RunPaintAttributes, Colours) {
  struct Row {
    std::string properties;
    std::string color;
  };
  // The rows go from the strongest rule to the weakest: deletion red, the run's own colour, the
  // link colour, then black. An empty hyperlink object is enough to count as a link, and
  // noDefaultStyle turns its colour off.
  const std::vector<Row> rows = {
      {R"~({"isDeletion":true,"color":"#ffffff","hyperlink":{}})~", "#c62828"},
      {R"~({"color":"#ffffff","hyperlink":{}})~", "#ffffff"},
      {R"~({"hyperlink":{}})~", "#0563c1"},
      {R"~({"hyperlink":{"noDefaultStyle":true}})~", "#000000"},
      {"{}", "#000000"},
  };
  for (const Row& row : rows) EXPECT_EQ(run_color(run(row.properties)), row.color) << row.properties;
}

TEST(RunPaintAttributes, Underlines) {
  struct Row {
    std::string properties;
    std::string expected;
  };
  // An underline object draws even without a style. dotDash comes out as plain dashed and wave as
  // a solid line, and a colour that isn't text falls back to the run's. At 24 points the line sits
  // lower and is thicker, 6 and 2 instead of 3 and 1. A string, false, a number or an array draws
  // nothing.
  const std::vector<Row> rows = {
      {R"~({"underline":{"style":"dotDash"},"color":"#0000ff"})~", R"~(y=3 h=1 color="#0000ff" dashed=true dotted=-)~"},
      {R"~({"underline":{"style":"dotted","color":"#ffffff"}})~", R"~(y=3 h=1 color="#ffffff" dashed=- dotted=true)~"},
      {R"~({"underline":{"color":5},"color":"#00ff00"})~", R"~(y=3 h=1 color="#00ff00" dashed=- dotted=-)~"},
      {R"~({"underline":{"style":"wave"},"fontSize":24})~", R"~(y=6 h=2 color="#000000" dashed=- dotted=-)~"},
      {R"~({"underline":"single"})~", "none"},
      {R"~({"underline":false})~", "none"},
      {R"~({"underline":1})~", "none"},
      {R"~({"underline":["single"]})~", "none"},
      {"{}", "none"},
  };
  for (const Row& row : rows) {
    // With the baseline at 0, y reads directly as the distance below it: the 3 here matches 103 on
    // baseline 100 in the painting rows.
    const auto d = run_underline_decoration(run(row.properties), {}, 0, 0, 10);
    // "none" means no decoration at all, as distinct from the "-" of a decoration that lacks a
    // key.
    EXPECT_EQ(d ? testing::pick(*d, {"y", "h", "color", "dashed", "dotted"}) : "none", row.expected) << row.properties;
  }
}

}  // namespace
}  // namespace qmd::display_builder::text_run_painting_test
