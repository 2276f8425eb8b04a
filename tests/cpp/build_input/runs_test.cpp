// The reading rules on the run records: the run union and its kinds, the run properties beside a
// run's own keys, the widget a run shows and the number normalisation in front of every read.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "build_input/run_records_json.hpp"
#include "read_rows.hpp"

namespace qmd::build_input::runs_test {
namespace {

using testing::direct;
using testing::expect_rows;
using testing::in_union;
using Runs = std::vector<RunIn>;

// A small record of every presence: required, optional left off the array's end, defaulted list,
// required again.
struct Probe {
  // Required, so the initial 0 does not stand in for an absent key: {"d":4,"b":"x"} is refused for
  // want of a.
  int64_t a = 0;
  // Null and absence both leave this empty, and an empty one is left out of the written text.
  std::optional<std::string> b;
  // Absence gives an empty list, which is still written as "c":[]; null is refused.
  std::vector<int64_t> c;
  // A required member after two that may be missing shows how far the reader counts before it
  // gives up on a short array.
  int64_t d = 0;
};
// The unnamed parameter is there only for its type, which ties this description to Probe.
constexpr auto describe_json(json::type_tag<Probe>) {
  // The order of the fields fixes both the array positions and the order of the written keys, and
  // the name given first is the one refusals quote ("expected struct Probe").
  return json::record<Probe>("Probe",
      json::field(&Probe::a, "a"),
      json::field(&Probe::b, "b").may_be_left_off(),
      json::field(&Probe::c, "c").defaulted(),
      json::field(&Probe::d, "d"));
}

// The same record is read from objects and arrays. Key order in an object does not matter, unknown
// keys are skipped and case counts, so "B" does not fill b.
TEST(ReadingRules, RecordsByKeyAndByPosition) {
  // A short array is refused at the first required member it cannot fill, and the length reported
  // is that member's position. "[1]" fills a, passes over b and c, which may be missing, and stops
  // at d, position 3, hence "invalid length 3". "[]" stops at a and reports 0. When several
  // required keys are absent, as in {"b":"x"}, the error names a, the first in the record's order.
  expect_rows(direct<Probe>, {
      {R"({"d":4,"a":1})", R"(ok {"a":1,"c":[],"d":4})"},
      {R"({"a":1,"d":4,"zz":{"x":[null,true]},"B":"ignored"})", R"(ok {"a":1,"c":[],"d":4})"},
      {R"({"d":4,"b":"x"})", "error: missing field `a`"},
      {R"({"b":"x"})", "error: missing field `a`"},
      {R"({"a":1})", "error: missing field `d`"},
      {R"({"a":1,"d":4,"c":null})", "error: invalid type: null, expected a sequence"},
      {R"({"a":null,"d":4})", "error: invalid type: null, expected i64"},
      {R"({"a":1,"d":4,"b":null})", R"(ok {"a":1,"c":[],"d":4})"},
      {R"([1,"x",[2],4])", R"(ok {"a":1,"b":"x","c":[2],"d":4})"},
      {"[]", "error: invalid length 0, expected struct Probe with 4 elements"},
      {"[1]", "error: invalid length 3, expected struct Probe with 4 elements"},
      {"[1,null,[],4,5]", "error: invalid length 5, expected fewer elements in array"},
      {"true", "error: invalid type: boolean `true`, expected struct Probe"},
  });
  // Five elements against four are refused on this road too; only the wording of the limit differs
  // from the array row above.
  EXPECT_EQ(in_union<Probe>("[1,null,[],4,5]"), "error: invalid length 5, expected 4 elements in sequence");
}

// Neither the first nor the last value wins when a stands twice: the read fails.
TEST(ReadingRules, RepeatedKeyInBuiltContent) {
  // A value holds each key once; content handed over member by member may not.
  auto content = json::parse_content(R"({"a":1,"d":2,"a":3})");
  // The content is dereferenced next, so a parse failure must end the test here.
  ASSERT_TRUE(content.ok());
  auto read = json::read_json_content<Probe>(*content);
  ASSERT_FALSE(read.ok());
  // The bare message is compared, not the "error: " text that shown builds for the rows.
  EXPECT_EQ(read.error().message, "duplicate field `a`");
}

// Normalising turns a double with an integral value into an integer before the record is read,
// which is why 3.0 fits an i64 member while 3.5 does not.
TEST(ReadingRules, NumbersNormalisedBeforeReading) {
  // The edges of i64 are covered at both ends. The lowest value, -2^63, is exact as a double and
  // converts as it is. The double 2^63 lies one past the largest i64 and comes out as
  // 9223372036854775807. The next double up, 9223372036854777856, is left alone and then refused.
  // Numbers nested in a list are normalised as well: [1,2.0,-3.0] becomes [1,2,-3].
  expect_rows(direct<Probe>, {
      {R"({"a":3.0,"d":-0.0})", R"(ok {"a":3,"c":[],"d":0})"},
      {R"({"a":3.5,"d":0})", "error: invalid type: floating point `3.5`, expected i64"},
      {R"({"a":-9223372036854775808.0,"d":9223372036854775808.0})",
       R"(ok {"a":-9223372036854775808,"c":[],"d":9223372036854775807})"},
      // Past 2^63 the double stays a double, which an integer member refuses.
      {R"({"a":9223372036854777856.0,"d":0})",
       "error: invalid type: floating point `9.223372036854778e18`, expected i64"},
      {R"({"a":1,"c":[1,2.0,-3.0],"d":0})", R"(ok {"a":1,"c":[1,2,-3],"d":0})"},
  });
}

// The kind decides which record the rest is read as. A kind the union does not know, including
// "Text" with a capital, becomes unsupported, and its other members are dropped unread, so a
// pmStart of 1.5 there raises no error.
TEST(RunUnion, KindsAndTheirRefusals) {
  // The kind need not come first among the keys, as the second row shows. In the array form it is
  // the first element, and the length in a refusal leaves it out: ["pageBreak",1] has one element
  // after the kind, and an unsupported run allows none. An empty object and an empty array both
  // lack the kind and give the same error. Values that are not text, 0 among them, are refused as
  // names.
  expect_rows(direct<Runs>, {
      {R"([{"kind":"text"}])", R"(ok [{"kind":"text","text":""}])"},
      {R"([{"text":"a","kind":"text"},{"kind":"text","text":"a"}])", R"(ok [{"kind":"text","text":"a"},{"kind":"text","text":"a"}])"},
      {R"([{"kind":"sectionBreak","x":[1,{}],"text":5}])", R"(ok [{"kind":"unsupported"}])"},
      {R"([{"kind":"unsupported"},{"kind":"Text"},{"kind":"footnoteReference","pmStart":1.5}])",
       R"(ok [{"kind":"unsupported"},{"kind":"unsupported"},{"kind":"unsupported"}])"},
      {"[{}]", "error: missing field `kind`"},
      {"[[]]", "error: missing field `kind`"},
      {R"([["pageBreak"]])", R"(ok [{"kind":"unsupported"}])"},
      {R"([["pageBreak",1]])", "error: invalid length 1, expected 0 elements in sequence"},
      {R"([{"kind":null}])", "error: invalid type: null, expected variant identifier"},
      {R"([{"kind":true}])", "error: invalid type: boolean `true`, expected variant identifier"},
      {R"([{"kind":["text"]}])", "error: invalid type: sequence, expected variant identifier"},
      {R"([{"kind":{}}])", "error: invalid type: map, expected variant identifier"},
      {R"([{"kind":0}])", "error: invalid type: integer `0`, expected variant identifier"},
      {R"([[0]])", "error: invalid type: integer `0`, expected variant identifier"},
      {R"(["text"])", R"(error: invalid type: string "text", expected internally tagged enum RunIn)"},
      {"[7]", "error: invalid type: integer `7`, expected internally tagged enum RunIn"},
      {"null", "error: invalid type: null, expected a sequence"},
      {"[]", "ok []"},
  });
  // Inside content a union took apart an integer kind is still no name.
  EXPECT_EQ(in_union<Runs>(R"([{"kind":1}])"), "error: invalid type: integer `1`, expected variant identifier");
}

// Each kind reads its own keys, and text, tab and field runs also take the run properties. A line
// break takes none, so bold on it vanishes instead of being kept or refused.
TEST(RunKinds, OwnKeysFormsAndRefusals) {
  // The array form depends on the kind: lineBreak accepts its two positions, while text and tab
  // refuse a sequence outright. Own keys are judged before run properties whatever their place in
  // the text, so {"bold":1,"text":5} reports the 5. The leaderGlyphs array runs glyph, count,
  // advance, font, fontSize, color; a seventh element is refused, and count is a u64, so -1 is out
  // of range.
  expect_rows(direct<Runs>, {
      {R"([{"kind":"text","text":null}])", "error: invalid type: null, expected a string"},
      {R"([{"kind":"text","text":5}])", "error: invalid type: integer `5`, expected a string"},
      {R"([{"kind":"text","pmStart":12.0,"pmEnd":13}])", R"(ok [{"kind":"text","text":"","pmStart":12,"pmEnd":13}])"},
      {R"([{"kind":"text","pmStart":12.5}])", "error: invalid type: floating point `12.5`, expected i64"},
      {R"([{"kind":"text","pmStart":9223372036854775808}])",
       "error: invalid value: integer `9223372036854775808`, expected i64"},
      {R"([{"kind":"text","bold":true,"Shadowy":1}])", R"(ok [{"kind":"text","text":"","bold":true}])"},
      {R"([{"kind":"lineBreak","bold":true,"pmStart":1,"text":5}])", R"(ok [{"kind":"lineBreak","pmStart":1}])"},
      {R"([["lineBreak",1,2]])", R"(ok [{"kind":"lineBreak","pmStart":1,"pmEnd":2}])"},
      {R"([["lineBreak"]])", R"(ok [{"kind":"lineBreak"}])"},
      {R"([["lineBreak",1,2,3]])", "error: invalid length 3, expected 2 elements in sequence"},
      {R"([["text","abc"]])", "error: invalid type: sequence, expected struct TextRunIn"},
      {R"([["tab"]])", "error: invalid type: sequence, expected struct TabRunIn"},
      // A bad own key is reported before a bad run-properties key that sorts first.
      {R"([{"kind":"text","bold":1,"text":5}])", "error: invalid type: integer `5`, expected a string"},
      {R"([{"kind":"tab","bold":true,"width":36}])", R"(ok [{"kind":"tab","width":36.0,"bold":true}])"},
      {R"([{"kind":"tab","width":"36"}])", R"(error: invalid type: string "36", expected f64)"},
      {R"([{"kind":"tab","leaderGlyphs":null},{"kind":"tab"}])", R"(ok [{"kind":"tab"},{"kind":"tab"}])"},
      {R"([{"kind":"tab","leaderGlyphs":{"glyph":"."}}])", R"(ok [{"kind":"tab","leaderGlyphs":{"glyph":"."}}])"},
      {R"([{"kind":"tab","leaderGlyphs":[".",3,4.5,"Arial",11,"#000"]}])",
       R"(ok [{"kind":"tab","leaderGlyphs":{"glyph":".","count":3,"advance":4.5,"font":"Arial","fontSize":11.0,"color":"#000"}}])"},
      {R"([{"kind":"tab","leaderGlyphs":[".",3,4.5,"Arial",11,"#000",1]}])",
       "error: invalid length 7, expected 6 elements in sequence"},
      {R"([{"kind":"tab","leaderGlyphs":{"count":-1}}])", "error: invalid value: integer `-1`, expected u64"},
      {R"([{"kind":"tab","leaderGlyphs":{"advance":"1"}}])", R"(error: invalid type: string "1", expected f64)"},
      {R"([{"kind":"tab","leaderGlyphs":"."}])", R"(error: invalid type: string ".", expected struct LeaderGlyphIn)"},
      {R"([{"kind":"field","fieldType":"PAGE","rawType":"PAGE","instruction":" PAGE ","fallback":"1","italic":false}])",
       R"(ok [{"kind":"field","fieldType":"PAGE","rawType":"PAGE","instruction":" PAGE ","fallback":"1","italic":false}])"},
      {R"([{"kind":"field","instruction":1}])", "error: invalid type: integer `1`, expected a string"},
  });
}

// Run properties sit flat among the run's own keys and are written after them. Null leaves a
// property unset, but false and an empty list count as given and are written back.
TEST(RunProperties, KeysBesideTheRunsOwn) {
  // Underline and modernEffects are held as given, so an object with unknown keys returns whole,
  // unlike language or hyperlink, which are records. The integer members differ in range:
  // bidiLevel is a u8, so 255 passes while 256 and -1 fail, and logicalOrder is a u64. Flags are
  // read one by one, so superscript and subscript set together are both kept. A bad item refuses
  // its whole list, as 2.5 does in commentIds.
  expect_rows(direct<Runs>, {
      {R"([{"kind":"text","Bold":true}])", R"(ok [{"kind":"text","text":""}])"},
      {R"([{"kind":"text","underline":false}])", R"(ok [{"kind":"text","text":"","underline":false}])"},
      {R"([{"kind":"text","underline":null}])", R"(ok [{"kind":"text","text":""}])"},
      {R"([{"kind":"text","underline":{"style":"double","x":[1]}}])",
       R"(ok [{"kind":"text","text":"","underline":{"style":"double","x":[1]}}])"},
      {R"([{"kind":"text","commentIds":[]}])", R"(ok [{"kind":"text","text":"","commentIds":[]}])"},
      {R"([{"kind":"text","commentIds":null}])", R"(ok [{"kind":"text","text":""}])"},
      {R"([{"kind":"text","commentIds":[1,2.5]}])", "error: invalid type: floating point `2.5`, expected i64"},
      {R"([{"kind":"text","commentIds":[1,null]}])", "error: invalid type: null, expected i64"},
      {R"([{"kind":"text","commentIds":1}])", "error: invalid type: integer `1`, expected a sequence"},
      {R"([{"kind":"text","fontSize":11}])", R"(ok [{"kind":"text","text":"","fontSize":11.0}])"},
      {R"([{"kind":"text","footnoteRefId":3.0}])", R"(ok [{"kind":"text","text":"","footnoteRefId":3}])"},
      {R"([{"kind":"text","footnoteRefId":3.5}])", "error: invalid type: floating point `3.5`, expected i64"},
      {R"([{"kind":"text","bidiLevel":255}])", R"(ok [{"kind":"text","text":"","bidiLevel":255}])"},
      {R"([{"kind":"text","bidiLevel":256}])", "error: invalid value: integer `256`, expected u8"},
      {R"([{"kind":"text","bidiLevel":-1}])", "error: invalid value: integer `-1`, expected u8"},
      {R"([{"kind":"text","logicalOrder":-1}])", "error: invalid value: integer `-1`, expected u64"},
      {R"([{"kind":"text","language":{}}])", R"(ok [{"kind":"text","text":"","language":{}}])"},
      {R"([{"kind":"text","language":["en-US"]}])", R"(ok [{"kind":"text","text":"","language":{"latin":"en-US"}}])"},
      {R"([{"kind":"text","language":["a","b","c","d"]}])", "error: invalid length 4, expected 3 elements in sequence"},
      {R"([{"kind":"text","language":"en"}])", R"(error: invalid type: string "en", expected struct RunLanguageIn)"},
      {R"([{"kind":"text","hyperlink":["https://x",true]}])",
       R"(ok [{"kind":"text","text":"","hyperlink":{"href":"https://x","noDefaultStyle":true}}])"},
      {R"([{"kind":"text","hyperlink":1}])", "error: invalid type: integer `1`, expected struct HyperlinkIn"},
      {R"([{"kind":"text","italic":"yes"}])", R"(error: invalid type: string "yes", expected a boolean)"},
      {R"([{"kind":"text","color":1}])", "error: invalid type: integer `1`, expected a string"},
      {R"([{"kind":"text","superscript":true,"subscript":true,"isInsertion":true,"isDeletion":true,"changeRevisionId":4.0}])",
       R"(ok [{"kind":"text","text":"","superscript":true,"subscript":true,"isInsertion":true,"isDeletion":true,"changeRevisionId":4}])"},
      {R"([{"kind":"text","modernEffects":[1,{"a":null}]}])", R"(ok [{"kind":"text","text":"","modernEffects":[1,{"a":null}]}])"},
  });
}

// The widget is read through a full text run, so an outcome also shows how the run holds it: a
// null widget leaves the run without one, while a bad widget refuses the whole list of runs.
TEST(InlineWidget, RequiredKeysArraysAndItems) {
  // Wraps the widget's text in a list with one text run, so that the rows below need only state
  // the widget itself.
  const auto widget = [](std::string_view w) {
    // The explicit std::string is needed because C++20 and earlier have no operator+ joining a
    // string and a string_view.
    return direct<Runs>(std::string(R"([{"kind":"text","inlineSdtWidget":)") + std::string(w) + "}]");
  };
  // The shared start of the accepted outcomes stops before the widget's opening brace, so each row
  // built on it has to close the widget, the run and the list with "}}]".
  const std::string ok = R"(ok [{"kind":"text","text":"","inlineSdtWidget":)";
  // Three members are required: kind, groupId and pos, at positions 0, 2 and 3. That explains the
  // lengths: ["k"] fills position 0, passes over position 1 and stops at 2, and ["k",null,"g"]
  // stops at 3. With a fourth element the array is enough, although the record has 14. List items
  // may mix forms, and ["A"] sets displayText. A selectedIndex of 5 beside two items is kept as
  // given.
  expect_rows(widget, {
      // The widget is written in the display list's form, which leaves an empty list of items
      // out; read back, an absent list and an empty one are the same.
      {R"({"kind":"checkbox","groupId":"g","pos":7.0,"placeholder":"x"})", ok + R"({"kind":"checkbox","groupId":"g","pos":7}}])"},
      {R"({"kind":"k","pos":1})", "error: missing field `groupId`"},
      {R"({"kind":"k"})", "error: missing field `groupId`"},
      {R"({"tag":"t"})", "error: missing field `kind`"},
      {"[]", "error: invalid length 0, expected struct InlineSdtWidgetAttrs with 14 elements"},
      {R"(["k"])", "error: invalid length 2, expected struct InlineSdtWidgetAttrs with 14 elements"},
      {R"(["k",null,"g"])", "error: invalid length 3, expected struct InlineSdtWidgetAttrs with 14 elements"},
      {R"(["k",null,"g",7])", ok + R"({"kind":"k","groupId":"g","pos":7}}])"},
      {R"({"kind":"k","groupId":"g","pos":7.5})", "error: invalid type: floating point `7.5`, expected i64"},
      {R"({"kind":"k","groupId":"g","pos":-3})", ok + R"({"kind":"k","groupId":"g","pos":-3}}])"},
      {R"({"kind":"k","groupId":"g","pos":null})", "error: invalid type: null, expected i64"},
      {R"({"kind":"k","groupId":1,"pos":1})", "error: invalid type: integer `1`, expected a string"},
      {R"({"kind":"k","groupId":"g","pos":1,"listItems":null})", "error: invalid type: null, expected a sequence"},
      {R"({"kind":"k","groupId":"g","pos":1,"listItems":[{},["A"]],"selectedIndex":5})",
       ok + R"({"kind":"k","groupId":"g","pos":1,"selectedIndex":5,"listItems":[{},{"displayText":"A"}]}}])"},
      {R"({"kind":"k","groupId":"g","pos":1,"listItems":[null]})",
       "error: invalid type: null, expected struct InlineSdtListItemAttrs"},
      {R"({"kind":"k","groupId":"g","pos":1,"checked":1})", "error: invalid type: integer `1`, expected a boolean"},
      {R"("checkbox")", R"(error: invalid type: string "checkbox", expected struct InlineSdtWidgetAttrs)"},
      {"null", R"(ok [{"kind":"text","text":""}])"},
  });
}

// Nothing but the kind is required of an image: src falls back to an empty text, width and height
// to 0.0 and effects to an empty list, and these four are written even when absent from the input.
TEST(ImageRun, MembersAnchorsAndBounds) {
  // The members are pasted straight after the kind, so a row's text must begin with its own comma;
  // an empty text leaves {"kind":"image"}.
  const auto image = [](std::string_view members) {
    return direct<Runs>(std::string(R"([{"kind":"image")") + std::string(members) + "}]");
  };
  // The prefix ends right before the value of src, so an accepted row starts with that value in
  // quotes, even when it is empty.
  const std::string ok = R"(ok [{"kind":"image","src":)";
  // Effects and inlineShape are held unchecked at this point, so "not a shape" passes, while
  // outline, rotationBounds and position are read as records. An anchor axis in array form runs
  // relativeTo, posOffset, align: ["center",0,"margin"] therefore puts "center" in relativeTo and
  // "margin" in align. A posOffset is an f64, so 914400 is written as 914400.0, whereas
  // relativeHeight is a u64 and refuses both -1 and 1.5. Keys such as distTop, simplePos and
  // behindDoc are skipped.
  expect_rows(image, {
      {"", ok + R"("","width":0.0,"height":0.0,"effects":[]}])"},
      {R"(,"src":"media/a.png","width":96,"height":48)", ok + R"("media/a.png","width":96.0,"height":48.0,"effects":[]}])"},
      {R"(,"distTop":1,"distBottom":2,"distLeft":3,"distRight":4,"wrapText":"both","wrapPolygon":[[0,0]],"allowOverlap":true,"layoutInCell":false,"effectExtent":{"l":1})",
       ok + R"("","width":0.0,"height":0.0,"effects":[]}])"},
      {R"(,"width":null)", "error: invalid type: null, expected f64"},
      {R"(,"src":3)", "error: invalid type: integer `3`, expected a string"},
      {R"(,"outline":{"width":1.5,"color":"#000000","style":"dashed"},"inlineShape":"not a shape","effects":[null,{"glow":1}])",
       ok + R"("","width":0.0,"height":0.0,"effects":[null,{"glow":1}],"outline":{"color":"#000000","style":"dashed","width":1.5},"inlineShape":"not a shape"}])"},
      {R"(,"outline":null,"effects":[])", ok + R"("","width":0.0,"height":0.0,"effects":[]}])"},
      {R"(,"effects":null)", "error: invalid type: null, expected a sequence"},
      {R"(,"rotationBounds":{"width":120,"height":80.5})",
       ok + R"("","width":0.0,"height":0.0,"rotationBounds":{"width":120.0,"height":80.5},"effects":[]}])"},
      {R"(,"rotationBounds":"wide")", R"(error: invalid type: string "wide", expected struct RotationBoundsIn)"},
      {R"(,"rotationBounds":[1,2,3,4,5])", "error: invalid length 5, expected 4 elements in sequence"},
      {R"(,"position":{"relativeHeight":5})", ok + R"("","width":0.0,"height":0.0,"position":{"relativeHeight":5},"effects":[]}])"},
      {R"(,"position":{"horizontal":{"align":"center","relativeTo":"page"},"vertical":{"posOffset":914400,"relativeTo":"paragraph"},"useSimplePos":false,"simplePos":{"x":0},"relativeHeight":251658240,"behindDoc":true})",
       ok + R"("","width":0.0,"height":0.0,"position":{"horizontal":{"relativeTo":"page","align":"center"},"vertical":{"relativeTo":"paragraph","posOffset":914400.0},"relativeHeight":251658240},"effects":[]}])"},
      {R"(,"position":[null,{"relativeTo":"page"}])", ok + R"("","width":0.0,"height":0.0,"position":{"vertical":{"relativeTo":"page"}},"effects":[]}])"},
      {R"(,"position":{"horizontal":["center",0,"margin"]})",
       ok + R"("","width":0.0,"height":0.0,"position":{"horizontal":{"relativeTo":"center","posOffset":0.0,"align":"margin"}},"effects":[]}])"},
      {R"(,"position":{"relativeHeight":-1})", "error: invalid value: integer `-1`, expected u64"},
      {R"(,"position":{"relativeHeight":1.5})", "error: invalid type: floating point `1.5`, expected u64"},
      {R"(,"position":{"vertical":{"posOffset":"12"}})", R"(error: invalid type: string "12", expected f64)"},
      {R"(,"position":"page")", R"(error: invalid type: string "page", expected struct AnchorPosIn)"},
      {R"(,"pmStart":4.0,"pmEnd":4.5)", "error: invalid type: floating point `4.5`, expected i64"},
      {R"(,"hlinkHref":"https://x","flipH":1)", "error: invalid type: integer `1`, expected a boolean"},
  });
  // Unlike text and tab runs, an image may be given as an array. After the kind come src and
  // width, so ["image","a.png",50] sets those two and leaves height at 0.0.
  expect_rows(direct<Runs>, {
      {R"([["image","a.png",50]])", R"(ok [{"kind":"image","src":"a.png","width":50.0,"height":0.0,"effects":[]}])"},
      {R"([["image"]])", R"(ok [{"kind":"image","src":"","width":0.0,"height":0.0,"effects":[]}])"},
  });
}

// Content handed over member by member, as parsed, so that a key may stand twice.
std::string members(std::string_view text) {
  auto content = json::parse_content(text);
  // A marker text makes the row fail with a readable difference. A fatal assertion could not stand
  // here, since those need a function that returns void.
  if (!content.ok()) return "unparsed";
  // Using shown gives these rows the same "ok " and "error: " texts as direct and in_union, so
  // expect_rows can compare them. The content is not normalised on this path.
  return testing::shown(json::read_json_content<Runs>(*content));
}

// Rows of the runs' earlier description that still hold; where it differs the outcome here is
// this reader's (noted on the row).
TEST(RunKinds, EarlierDescriptionRows) {
  // When a run's own key and a property are both bad, the own key is named: pmStart "1" is
  // reported, not bold "x". A key that belongs to another kind, such as width on a text run, is
  // skipped. A changeDate is plain text and is not parsed as a date, and a language holding only
  // the unknown key hint still gives a present, empty record.
  expect_rows(direct<Runs>, {
      {R"([{"kind":"text","text":""}])", R"(ok [{"kind":"text","text":""}])"},
      {R"([{"kind":"paragraph","text":null}])", R"(ok [{"kind":"unsupported"}])"},
      {R"([{"text":"a"}])", "error: missing field `kind`"},
      {R"([{"kind":"tab","width":12,"leaderGlyphs":null}])", R"(ok [{"kind":"tab","width":12.0}])"},
      {R"([{"kind":"text","pmStart":-1,"width":3}])", R"(ok [{"kind":"text","text":"","pmStart":-1}])"},
      {R"([{"kind":"text","pmStart":"1"}])", R"(error: invalid type: string "1", expected i64)"},
      {R"([{"kind":"text","pmStart":"1","bold":"x"}])", R"(error: invalid type: string "1", expected i64)"},
      {R"([{"kind":"text","bold":false}])", R"(ok [{"kind":"text","text":"","bold":false}])"},
      {R"([{"kind":"text","bold":1}])", "error: invalid type: integer `1`, expected a boolean"},
      {R"([{"kind":"text","underline":"wavy"}])", R"(ok [{"kind":"text","text":"","underline":"wavy"}])"},
      {R"([{"kind":"text","fontSize":"11"}])", R"(error: invalid type: string "11", expected f64)"},
      {R"([{"kind":"text","changeDate":"not a date"}])", R"(ok [{"kind":"text","text":"","changeDate":"not a date"}])"},
      {R"([{"kind":"text","hyperlink":{"history":false}}])", R"(ok [{"kind":"text","text":"","hyperlink":{"history":false}}])"},
      {R"([{"kind":"text","hyperlink":{"history":1}}])", "error: invalid type: integer `1`, expected a boolean"},
      {R"([{"kind":"text","language":{"hint":"eastAsia"}}])", R"(ok [{"kind":"text","text":"","language":{}}])"},
      {R"([{"kind":"tab","leaderGlyphs":{"count":0,"advance":4}}])", R"(ok [{"kind":"tab","leaderGlyphs":{"count":0,"advance":4.0}}])"},
      {R"([{"kind":"tab","leaderGlyphs":{"count":2.5}}])", "error: invalid type: floating point `2.5`, expected u64"},
      {R"([{"kind":"tab","leaderGlyphs":[".",3]}])", R"(ok [{"kind":"tab","leaderGlyphs":{"glyph":".","count":3}}])"},
  });
  // Repeats are caught at four places: the kind itself, a run's own key, a run property and a key
  // inside a nested record. A null counts as an occurrence, so bold given as null and then true is
  // refused although null alone would read as absent.
  expect_rows(members, {
      {R"([{"kind":"text","kind":"tab"}])", "error: duplicate field `kind`"},
      {R"([{"kind":"text","text":"a","text":"b"}])", "error: duplicate field `text`"},
      {R"([{"kind":"text","bold":null,"bold":true}])", "error: duplicate field `bold`"},
      {R"([{"kind":"text","language":{"latin":"a","latin":"b"}}])", "error: duplicate field `latin`"},
  });
}

}  // namespace
}  // namespace qmd::build_input::runs_test
