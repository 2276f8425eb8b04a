// Run formatting layered over its defaults and styles, its marks, and the attribute map.
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "json/content.hpp"
#include "json/value_writer.hpp"
#include "seeding/run_formatting.hpp"
#include "json_values.hpp"

namespace qmd::seeding::run_formatting_test {
namespace {

using json::Value;
using testing::maybe;
using testing::parsed;
using testing::ptr;
using testing::text_of;

// Each mark as its name and its attributes in production order.
std::string marks_text(const SeededMarks& marks) {
  std::string out;
  for (const SeededMark& m : marks) {
    // The separator goes in only once something has been written, so an empty mark list gives ""
    // and a single mark stands alone. The case tables below count on that when they expect "".
    if (!out.empty()) out += ' ';
    // Attributes are written in list order with their nulls kept, so an expectation pins the order
    // as well as the values. A mark without attributes reads "bold{}".
    out += m.name + write_pairs_object(m.attributes);
  }
  return out;
}

// A nullptr side means no value is given, which is a different case from the JSON text "null". The
// expected text "absent" stands for a merge that gives no value at all.
struct MergeCase {
  const char* base;
  const char* overlay;
  const char* merged;
};

// Clearing a font slot works in both directions, because the plain font and the theme font name
// the same slot: an overlay "ascii" drops the base's "asciiTheme", and an overlay "csTheme" drops
// the base's "cs". Slots the overlay does not name, such as "hAnsi", stay.
TEST(RunFormatting, MergeLayersOverlayOverBase) {
  // A null in the overlay is a value like any other: over bold true it leaves "bold":null, not the
  // base's true. An overlay that is not an object changes nothing, so "x" with 5 stays "x"
  // although the base is no object either.
  const MergeCase cases[] = {
      // An automatic-only colour never hides a set one, nor adds itself.
      {"{\"color\":{\"rgb\":\"FF0000\"}}", "{\"color\":{\"auto\":true}}", "{\"color\":{\"rgb\":\"FF0000\"}}"},
      {"{\"color\":{\"rgb\":\"FF0000\"}}", "{\"color\":{\"auto\":true,\"themeColor\":\"accent1\"}}",
       "{\"color\":{\"auto\":true,\"themeColor\":\"accent1\"}}"},
      {"{\"bold\":true}", "{\"color\":{\"auto\":true}}", "{\"bold\":true}"},
      {"{\"color\":{\"rgb\":\"FF0000\"}}", "{\"color\":\"red\"}", "{\"color\":\"red\"}"},
      // A font slot the overlay names loses its theme font; other slots and a hint carry over.
      {"{\"fontFamily\":{\"ascii\":\"A\",\"asciiTheme\":\"minorHAnsi\",\"hAnsi\":\"A\"}}",
       "{\"fontFamily\":{\"ascii\":\"B\"}}", "{\"fontFamily\":{\"ascii\":\"B\",\"hAnsi\":\"A\"}}"},
      {"{\"fontFamily\":{\"cs\":\"X\",\"hAnsi\":\"A\",\"hint\":\"default\"}}",
       "{\"fontFamily\":{\"csTheme\":\"minorBidi\",\"hint\":\"eastAsia\"}}",
       "{\"fontFamily\":{\"csTheme\":\"minorBidi\",\"hAnsi\":\"A\",\"hint\":\"eastAsia\"}}"},
      {"{\"fontFamily\":\"A\"}", "{\"fontFamily\":{\"ascii\":\"B\"}}", "{\"fontFamily\":{\"ascii\":\"B\"}}"},
      // Other objects merge one level deep; a non-object value replaces.
      {"{\"underline\":{\"style\":\"single\",\"color\":\"00FF00\"}}", "{\"underline\":{\"style\":\"double\"}}",
       "{\"underline\":{\"color\":\"00FF00\",\"style\":\"double\"}}"},
      {"{\"shading\":3}", "{\"shading\":{\"pattern\":\"clear\"}}", "{\"shading\":{\"pattern\":\"clear\"}}"},
      {"{\"bold\":true,\"italic\":true}", "{\"bold\":null}", "{\"bold\":null,\"italic\":true}"},
      // Bases and overlays that are not objects.
      {"\"x\"", "{\"color\":{\"auto\":true}}", "{\"color\":{\"auto\":true}}"},
      {nullptr, "{\"color\":{\"auto\":true}}", "{\"color\":{\"auto\":true}}"},
      {"\"x\"", "5", "\"x\""},
      {"[1]", nullptr, "[1]"},
      {nullptr, "null", "absent"},
  };
  for (const auto& c : cases) {
    const auto base = maybe(c.base);
    const auto overlay = maybe(c.overlay);
    // The rows have no names, so both inputs go into the failure message. A nullptr side is fine
    // there: gtest's message prints a null pointer as "(null)".
    EXPECT_EQ(text_of(merge_run_formatting(ptr(base), ptr(overlay))), c.merged) << c.base << " + " << c.overlay;
  }
}

// Members are replaced whole here: {"x":1} under {"y":2} leaves only "y", where
// merge_run_formatting would combine the members of two such objects.
TEST(RunFormatting, ShallowMergeKeepsOnlyObjects) {
  // A side that is not an object counts as missing. That is why "s" with 5 is absent here, while
  // merge_run_formatting hands a base that is not an object back unchanged.
  const MergeCase cases[] = {
      {"{\"a\":1,\"b\":{\"x\":1}}", "{\"b\":{\"y\":2},\"c\":3}", "{\"a\":1,\"b\":{\"y\":2},\"c\":3}"},
      {"\"s\"", "{\"c\":3}", "{\"c\":3}"},
      {"{\"a\":1}", "5", "{\"a\":1}"},
      {"\"s\"", "5", "absent"},
      {nullptr, nullptr, "absent"},
  };
  for (const auto& c : cases) {
    const auto base = maybe(c.base);
    const auto overlay = maybe(c.overlay);
    EXPECT_EQ(text_of(merge_object_shallow(ptr(base), ptr(overlay))), c.merged) << c.base << " + " << c.overlay;
  }
}

// Toggles go by truthiness: 0, "" and false give no mark, 1 does. Either strike member gives the
// one strike mark, and "double" tells whether doubleStrike was truthy, so strike true with
// doubleStrike 0 gives "double":false.
TEST(RunFormatting, MarksOfOneFormattingObject) {
  // Some marks go by the presence of a member and not by its value: "fontSizeCs":null still gives
  // a fontSize mark, and "modernEffects":null a modernTextEffects mark. The last row names its
  // members in the reverse of the expected order, snapToGrid apart, so the order seen must come
  // from the derivation and not from the input.
  const std::pair<const char*, const char*> cases[] = {
      {"{\"bold\":0,\"italic\":\"\",\"strike\":false}", ""},
      {"{\"bold\":1}", "bold{}"},
      {"{\"doubleStrike\":true}", "strike{\"double\":true}"},
      {"{\"strike\":true,\"doubleStrike\":0}", "strike{\"double\":false}"},
      {"{\"underline\":{\"style\":\"none\",\"color\":\"FF0000\"}}", ""},
      {"{\"underline\":{}}", "underline{\"style\":null,\"color\":null}"},
      {"{\"underline\":\"single\"}", ""},
      {"{\"color\":\"FF0000\"}", ""},
      {"{\"color\":{\"auto\":true,\"rgb\":\"A1B2C3\"}}", ""},
      {"{\"color\":{\"auto\":false,\"rgb\":\"A1B2C3\"}}",
       "textColor{\"rgb\":\"A1B2C3\",\"themeColor\":null,\"themeTint\":null,\"themeShade\":null}"},
      // Highlight: a plain shading fill, then a named highlight over it.
      {"{\"shading\":{\"fill\":{\"rgb\":\"FFFF00\"},\"pattern\":\"clear\"}}", "highlight{\"color\":\"#FFFF00\"}"},
      {"{\"shading\":{\"fill\":{\"rgb\":\"FFFF00\"}}}", "highlight{\"color\":\"#FFFF00\"}"},
      {"{\"shading\":{\"fill\":{\"rgb\":\"FFFF00\"},\"pattern\":\"pct10\"}}", ""},
      {"{\"shading\":{\"fill\":{\"rgb\":\"FFFF00\",\"auto\":true}}}", ""},
      {"{\"shading\":{\"fill\":{\"rgb\":\"#ABCDEF\"}}}", "highlight{\"color\":\"#ABCDEF\"}"},
      {"{\"shading\":{\"fill\":{\"rgb\":\"\"}}}", "highlight{\"color\":\"#\"}"},
      {"{\"shading\":{\"fill\":{\"rgb\":\"FFFF00\"}},\"highlight\":\"yellow\"}", "highlight{\"color\":\"yellow\"}"},
      {"{\"shading\":{\"fill\":{\"rgb\":\"FFFF00\"}},\"highlight\":\"none\"}", "highlight{\"color\":\"#FFFF00\"}"},
      {"{\"highlight\":\"none\"}", ""},
      // Only an explicit false snaps off the grid.
      {"{\"snapToGrid\":true}", ""},
      {"{\"snapToGrid\":0}", ""},
      {"{\"snapToGrid\":false}", "snapToGrid{}"},
      {"{\"vertAlign\":\"baseline\"}", ""},
      {"{\"vertAlign\":\"subscript\"}", "subscript{}"},
      {"{\"fontSizeCs\":null}", "fontSize{\"size\":null,\"sizeCs\":null}"},
      {"{\"emphasisMark\":\"none\",\"effect\":\"none\"}", ""},
      {"\"bold\"", ""},
      // Every mark at once comes out in the fixed order.
      {"{\"styleId\":\"S\",\"modernEffects\":null,\"effect\":\"shimmer\",\"emphasisMark\":\"dot\",\"kerning\":24,"
       "\"rtl\":true,\"hidden\":1,\"outline\":true,\"shadow\":true,\"imprint\":true,\"emboss\":true,\"smallCaps\":true,"
       "\"allCaps\":true,\"vertAlign\":\"superscript\",\"fontFamily\":{\"ascii\":\"A\",\"csTheme\":\"minorBidi\"},"
       "\"fontSize\":20,\"highlight\":\"red\",\"color\":{\"themeColor\":\"accent2\"},\"strike\":true,"
       "\"underline\":{\"style\":\"single\"},\"italic\":true,\"bold\":true,\"snapToGrid\":false}",
       "bold{} italic{} underline{\"style\":\"single\",\"color\":null} strike{\"double\":false} "
       "textColor{\"rgb\":null,\"themeColor\":\"accent2\",\"themeTint\":null,\"themeShade\":null} "
       "highlight{\"color\":\"red\"} fontSize{\"size\":20,\"sizeCs\":null} "
       "fontFamily{\"ascii\":\"A\",\"hAnsi\":null,\"eastAsia\":null,\"cs\":null,\"asciiTheme\":null,"
       "\"hAnsiTheme\":null,\"eastAsiaTheme\":null,\"csTheme\":\"minorBidi\"} superscript{} allCaps{} smallCaps{} "
       "emboss{} imprint{} textShadow{} textOutline{} hidden{} rtl{} snapToGrid{} "
       "characterSpacing{\"spacing\":null,\"position\":null,\"scale\":null,\"kerning\":24} "
       "emphasisMark{\"type\":\"dot\"} textEffect{\"effect\":\"shimmer\"} modernTextEffects{\"effects\":null} "
       "runStyle{\"styleId\":\"S\"}"},
  };
  for (const auto& [formatting, marks] : cases) {
    const Value f = parsed(formatting);
    EXPECT_EQ(marks_text(formatting_marks(&f)), marks) << formatting;
  }
  // No formatting at all is valid input and gives no marks, as a formatting that is not an object
  // does.
  EXPECT_TRUE(formatting_marks(nullptr).empty());
}

// Three layers meet here: the base, the "rPr" of the style the run names, and the run's own
// formatting on top. The inheritedHyperlink flag follows a mark's other attributes, and only where
// a hyperlink style supplied that colour or underline.
TEST(RunFormatting, HyperlinkStylesFlagTheColourAndUnderlineTheyGive) {
  // The odd casing shows that hyperlink styles are matched without regard to case. "Plain" is the
  // counterpart: its colour is layered in the same way but gets no flag.
  StyleTable styles;
  styles.emplace("hyperLINK", parsed("{\"rPr\":{\"color\":{\"rgb\":\"0563C1\"},\"underline\":{\"style\":\"single\"}}}"));
  styles.emplace("Link2", parsed("{\"name\":\"FOLLOWEDhyperlink\",\"rPr\":{\"color\":{\"rgb\":\"954F72\"}}}"));
  styles.emplace("Plain", parsed("{\"name\":\"Plain\",\"rPr\":{\"color\":{\"rgb\":\"111111\"}}}"));
  // Every row expects bold, so the base has to survive the style, the run's own formatting, and
  // even a run that is not an object, such as 7.
  const Value base = parsed("{\"bold\":true}");
  // Colour and underline are judged separately. With "color":null the run's null hides the style's
  // colour, so no textColor mark comes out, yet the underline from the same style is still
  // flagged.
  const std::pair<const char*, const char*> cases[] = {
      {"{\"formatting\":{\"styleId\":\"hyperLINK\"}}",
       "bold{} underline{\"style\":\"single\",\"color\":null,\"inheritedHyperlink\":true} "
       "textColor{\"rgb\":\"0563C1\",\"themeColor\":null,\"themeTint\":null,\"themeShade\":null,"
       "\"inheritedHyperlink\":true} runStyle{\"styleId\":\"hyperLINK\"}"},
      // The run's own colour is not the style's: no flag on it.
      {"{\"formatting\":{\"styleId\":\"hyperLINK\",\"color\":{\"rgb\":\"FF0000\"}}}",
       "bold{} underline{\"style\":\"single\",\"color\":null,\"inheritedHyperlink\":true} "
       "textColor{\"rgb\":\"FF0000\",\"themeColor\":null,\"themeTint\":null,\"themeShade\":null} "
       "runStyle{\"styleId\":\"hyperLINK\"}"},
      {"{\"formatting\":{\"styleId\":\"hyperLINK\",\"color\":null}}",
       "bold{} underline{\"style\":\"single\",\"color\":null,\"inheritedHyperlink\":true} "
       "runStyle{\"styleId\":\"hyperLINK\"}"},
      // Recognised by its name as well as by its id.
      {"{\"formatting\":{\"styleId\":\"Link2\"}}",
       "bold{} textColor{\"rgb\":\"954F72\",\"themeColor\":null,\"themeTint\":null,\"themeShade\":null,"
       "\"inheritedHyperlink\":true} runStyle{\"styleId\":\"Link2\"}"},
      {"{\"formatting\":{\"styleId\":\"Plain\"}}",
       "bold{} textColor{\"rgb\":\"111111\",\"themeColor\":null,\"themeTint\":null,\"themeShade\":null} "
       "runStyle{\"styleId\":\"Plain\"}"},
      // A style the table lacks adds nothing, whatever its name.
      {"{\"formatting\":{\"styleId\":\"Hyperlink\"}}", "bold{} runStyle{\"styleId\":\"Hyperlink\"}"},
      {"{\"content\":[]}", "bold{}"},
      {"7", "bold{}"},
  };
  for (const auto& [run, marks] : cases) EXPECT_EQ(marks_text(run_marks(parsed(run), &base, styles)), marks) << run;
  // The base may be null, and with no run formatting either there is nothing to derive marks from.
  EXPECT_TRUE(run_marks(parsed("{}"), nullptr, styles).empty());
}

// Each kind of mark has its own form in the map: a flag such as bold becomes true, highlight
// becomes its bare colour string, and others become an object of their attributes without the
// nulls. So textColor keeps only "themeColor" here, though its mark carries four attributes.
TEST(RunFormatting, MarksBecomeTheTextAttributeMap) {
  const Value f = parsed("{\"bold\":true,\"color\":{\"themeColor\":\"accent2\"},\"underline\":{\"style\":\"single\"},"
                         "\"snapToGrid\":false,\"highlight\":\"red\",\"styleId\":\"S\"}");
  // The marks come out as bold, underline, textColor, highlight, snapToGrid, runStyle. The text
  // differs in order because object members are written sorted.
  EXPECT_EQ(json::value_to_text(Value(marks_to_attributes(formatting_marks(&f)))),
            "{\"bold\":true,\"highlight\":\"red\",\"runStyle\":{\"styleId\":\"S\"},\"snapToGrid\":false,"
            "\"textColor\":{\"themeColor\":\"accent2\"},\"underline\":{\"style\":\"single\"}}");

  // An object mark left with no attributes still shows, as "del":{}, while a highlight without a
  // colour gives no entry. Comments and note references never reach the map. In the fontSize row
  // the second mark replaces 20, and within it the later of the two sizes, 28, wins over 24.
  const std::pair<SeededMarks, const char*> cases[] = {
      {{{"insertion", {{"revisionId", 7}, {"author", "A"}}}}, "{\"ins\":{\"author\":\"A\",\"id\":7}}"},
      {{{"deletion", {{"date", Value()}}}}, "{\"del\":{}}"},
      {{{"comment", {{"id", "1"}}}, {"footnoteRef", {{"id", "2"}}}}, "{}"},
      // Flag marks take nothing from their attributes; a later mark of a name wins.
      {{{"bold", {{"x", 1}}}, {"fontSize", {{"size", 20}}}, {"fontSize", {{"size", 24}, {"size", 28}}}},
       "{\"bold\":true,\"fontSize\":{\"size\":28}}"},
      {{{"highlight", {}}}, "{}"},
      {{{"hyperlink", {{"href", "h"}, {"tooltip", Value()}}}}, "{\"hyperlink\":{\"href\":\"h\"}}"},
      {{}, "{}"},
  };
  for (const auto& [marks, attributes] : cases) {
    EXPECT_EQ(json::value_to_text(Value(marks_to_attributes(marks))), attributes) << attributes;
  }
}

TEST(RunFormatting, EmbedSegmentsCarryTheirRunsMarks) {
  // The comment mark is there to part the two lists: it has to stay in the segment's marks and be
  // left out of its attributes.
  const SeededMarks marks{{"italic", {}}, {"comment", {{"id", "c"}}}};
  const SeededSegment s = make_embed_segment("break", json::make_object({{"a", 1}}), marks, "c", 1);
  EXPECT_EQ(s.embed().kind, "break");
  EXPECT_EQ(json::value_to_text(Value(s.embed().payload)), "{\"a\":1}");
  EXPECT_EQ(json::value_to_text(Value(s.attributes)), "{\"italic\":true}");
  EXPECT_EQ(s.marks, marks);
  EXPECT_EQ(s.comment_id, "c");
  EXPECT_EQ(s.length, 1u);

  const SeededSegment bare = make_embed_segment("image", json::Object(), {}, std::nullopt, 1);
  EXPECT_TRUE(bare.attributes.empty());
  EXPECT_TRUE(bare.marks.empty());
}

// The marks and attributes of a formatting met again are what a fresh derivation gives, and a
// formatting that differs only in a number's kind or sign is never served the other's.
TEST(RunFormatting, RepeatedFormattingsDeriveWhatFreshOnesDo) {
  // 0.0, -0.0 and 0 compare equal as numbers, so a lookup by numeric equality would serve one the
  // result of another. The fourth entry repeats the first, so a formatting is met again within a
  // single round too.
  const char* formattings[] = {"{\"bold\":true,\"fontSize\":0.0}", "{\"bold\":true,\"fontSize\":-0.0}",
                               "{\"bold\":true,\"fontSize\":0}", "{\"bold\":true,\"fontSize\":0.0}"};
  std::vector<std::string> first;
  // The first round records the texts and the second compares with them, when every formatting has
  // been met before.
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < std::size(formattings); ++i) {
      const Value f = parsed(formattings[i]);
      const SeededMarks marks = formatting_marks(&f);
      // Both outputs go into the text, so a mix-up in either shows. The marks half is not enough
      // by itself: write_pairs_object spells a whole float as an integer (5.0 as 5), which hides
      // the number's kind.
      const std::string text = marks_text(marks) + " " + json::value_to_text(Value(marks_to_attributes(marks)));
      if (round == 0) first.push_back(text);
      else EXPECT_EQ(text, first[i]) << formattings[i];
    }
  }
  EXPECT_EQ(first[0], first[3]);
  // Without these two checks the test could pass on texts that never tell the numbers apart.
  EXPECT_NE(first[0], first[1]);
  EXPECT_NE(first[0], first[2]);
}

}  // namespace
}  // namespace qmd::seeding::run_formatting_test
