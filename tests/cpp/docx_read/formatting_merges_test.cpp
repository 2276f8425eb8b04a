/*
 * Checks how an overlay formatting is laid over a base one for runs, paragraphs, tables, rows and
 * cells. Each case gives both sides as JSON; expect_merges parses them, calls the merge function
 * under test and compares the result as compact JSON. Absent formatting is an empty string on the
 * way in and "none" on the way out. The cases mostly pin down how deep a merge goes: some members
 * are replaced whole, others are combined member by member.
 */
#include "docx_read/formatting_merges.hpp"
#include "docx_model/paragraph_formatting_json.hpp"
#include "docx_model/row_cell_formatting_json.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qmd::docx::formatting_merges_test {

namespace {

// The base and overlay as JSON texts ("" for none) and the merged compact text.
struct MergeCase {
  // Printed when a case fails, as the cases of one test share a single assertion.
  const char* name;
  const char* base;
  const char* overlay;
  // Compared as exact text, so members must stand in the order the JSON writer gives them, which
  // can differ from the order in the inputs.
  const char* expected;
};

// T is named by the caller because it cannot be deduced from the JSON texts; Merge is deduced from
// the function passed.
template <class T, class Merge>
void expect_merges(Merge merge, const std::vector<MergeCase>& cases) {
  auto read = [](std::string_view text) -> std::optional<T> {
    if (text.empty()) return std::nullopt;
    auto r = json::read_json_text<T>(text);
    // EXPECT is needed because ASSERT returns without a value, which a lambda returning an
    // optional cannot do. A text that fails to parse is reported and then treated as no
    // formatting.
    EXPECT_TRUE(r.ok()) << text;
    return r.ok() ? std::optional<T>(*r) : std::nullopt;
  };
  for (const auto& [name, base, overlay, expected] : cases) {
    auto got = merge(read(base), read(overlay));
    // Both branches become a std::string, so the comparison is by content and not by pointer.
    EXPECT_EQ(got ? json::to_json_text(*got) : "none", expected) << name;
  }
}

TEST(FormattingMerges, RunFormatting) {
  // An overlay font displaces the base font and its theme partner: ascii "B" drops asciiTheme but
  // leaves hAnsi "H". A new shading fill drops the old rgb and alpha together, while the pattern
  // stays. An auto colour with nothing else counts as no colour once there is a base, yet survives
  // when the overlay stands alone. In the last case the base shadow goes with the old effects, and
  // the opacity of 1.0 is not written out.
  expect_merges<TextFormatting>(merge_style_formatting, {
      {"none over none", "", "", "none"},
      {"overlay alone is kept unchanged, bare auto colour included", "", R"({"color":{"auto":true}})",
       R"({"color":{"auto":true}})"},
      {"base alone", R"({"bold":true})", "", R"({"bold":true})"},
      {"no toggles", R"({"bold":true,"italic":true})", R"({"bold":false})", R"({"bold":false,"italic":true})"},
      {"a bare auto colour keeps the base colour", R"({"color":{"rgb":"FF0000"}})", R"({"color":{"auto":true}})",
       R"({"color":{"rgb":"FF0000"}})"},
      {"a bare auto colour over no colour leaves none", R"({"bold":true})", R"({"color":{"auto":true}})",
       R"({"bold":true})"},
      {"auto with a theme colour replaces", R"({"color":{"rgb":"FF0000"}})",
       R"({"color":{"themeColor":"accent1","auto":true}})", R"({"color":{"themeColor":"accent1","auto":true}})"},
      {"underline keeps the base's colour", R"({"underline":{"style":"double","color":{"rgb":"00FF00"}}})",
       R"({"underline":{"style":"single"}})", R"({"underline":{"style":"single","color":{"rgb":"00FF00"}}})"},
      {"font pairs go together", R"({"fontFamily":{"ascii":"A","asciiTheme":"minorHAnsi","hAnsi":"H"}})",
       R"({"fontFamily":{"ascii":"B"}})", R"({"fontFamily":{"ascii":"B","hAnsi":"H"}})"},
      {"a hint alone keeps the fonts", R"({"fontFamily":{"ascii":"A","asciiTheme":"minorHAnsi"}})",
       R"({"fontFamily":{"hint":"eastAsia"}})", R"({"fontFamily":{"ascii":"A","asciiTheme":"minorHAnsi","hint":"eastAsia"}})"},
      {"languages member by member", R"({"language":{"latin":"en-US","bidi":"ar-SA"}})",
       R"({"language":{"eastAsia":"ja-JP"}})", R"({"language":{"latin":"en-US","eastAsia":"ja-JP","bidi":"ar-SA"}})"},
      {"shading member by member, colours whole", R"({"shading":{"fill":{"rgb":"FFFF00","alpha":0.5},"pattern":"clear"}})",
       R"({"shading":{"fill":{"themeColor":"accent2"}}})", R"({"shading":{"fill":{"themeColor":"accent2"},"pattern":"clear"}})"},
      {"modern effects replace whole",
       R"({"modernEffects":{"glow":{"radius":4.0,"color":"#000000","opacity":1.0},"shadow":{"blur":1.0,"distance":1.0,"direction":0.0,"color":"#000000","opacity":1.0}}})",
       R"({"modernEffects":{"glow":{"radius":2.0,"color":"#FFFFFF","opacity":1.0}}})",
       R"({"modernEffects":{"glow":{"color":"#FFFFFF","radius":2.0}}})"},
  });
}

TEST(FormattingMerges, ParagraphFormatting) {
  // The first-line indent and its hanging flag move together, led by the indent: an overlay of 720
  // without a flag clears the base's true, while a flag alone is ignored. numPr combines numId 3
  // with ilvl 2, but numPrFromStyle, tabs and each border side are taken whole, so the new top
  // border loses the red of the old one.
  expect_merges<ParagraphFormatting>(merge_paragraph_formatting, {
      {"a hanging flag without an indent changes nothing", R"({"indentFirstLine":-360.0,"hangingIndent":true})",
       R"({"hangingIndent":false})", R"({"indentFirstLine":-360.0,"hangingIndent":true})"},
      {"an indent without a flag clears the flag", R"({"indentFirstLine":-360.0,"hangingIndent":true})",
       R"({"indentFirstLine":720.0})", R"({"indentFirstLine":720.0})"},
      {"numPr member by member", R"({"numPr":{"numId":3.0,"ilvl":0.0}})", R"({"numPr":{"ilvl":2.0}})",
       R"({"numPr":{"numId":3.0,"ilvl":2.0}})"},
      {"numPrFromStyle whole", R"({"numPrFromStyle":{"numId":3.0}})", R"({"numPrFromStyle":{"ilvl":2.0}})",
       R"({"numPrFromStyle":{"ilvl":2.0}})"},
      {"tabs replace whole",
       R"({"tabs":[{"position":1.0,"alignment":"left"},{"position":2.0,"alignment":"left"},{"position":3.0,"alignment":"left"}]})",
       R"({"tabs":[{"position":5.0,"alignment":"right"},{"position":6.0,"alignment":"left"}]})",
       R"({"tabs":[{"position":5.0,"alignment":"right"},{"position":6.0,"alignment":"left"}]})"},
      {"border sides replace whole", R"({"borders":{"top":{"style":"single","color":{"rgb":"FF0000"}},"left":{"style":"dotted"}}})",
       R"({"borders":{"top":{"style":"double"}}})", R"({"borders":{"top":{"style":"double"},"left":{"style":"dotted"}}})"},
      {"run properties merge as runs do", R"({"runProperties":{"bold":true}})", R"({"runProperties":{"italic":true},"autoSpaceDE":false})",
       R"({"autoSpaceDE":false,"runProperties":{"bold":true,"italic":true}})"},
  });
}

TEST(FormattingMerges, TableRowAndCellFormatting) {
  // Table borders go deeper than paragraph borders: the new top side keeps size 4.0, and its
  // colour gains accent1 beside the old rgb and luminanceModulation. A side the base lacks keeps
  // only part of its colour, as the 0.5 is dropped. Margins are replaced a whole side at a time,
  // value and type together.
  expect_merges<TableFormatting>(merge_table_formatting, {
      {"border colours merge member by member",
       R"({"borders":{"top":{"style":"single","color":{"rgb":"FF0000","luminanceModulation":0.5},"size":4.0}}})",
       R"({"borders":{"top":{"style":"double","color":{"themeColor":"accent1"}}}})",
       R"({"borders":{"top":{"style":"double","color":{"rgb":"FF0000","themeColor":"accent1","luminanceModulation":0.5},"size":4.0}}})"},
      {"a new side loses its colour's numbers", R"({"borders":{}})",
       R"({"borders":{"left":{"style":"single","color":{"rgb":"FF0000","luminanceModulation":0.5}}}})",
       R"({"borders":{"left":{"style":"single","color":{"rgb":"FF0000"}}}})"},
      {"a side without colour keeps the base's", R"({"borders":{"top":{"style":"single","color":{"rgb":"FF0000"}}}})",
       R"({"borders":{"top":{"style":"double"}}})", R"({"borders":{"top":{"style":"double","color":{"rgb":"FF0000"}}}})"},
      {"look member by member", R"({"look":{"firstRow":true,"lastRow":true}})", R"({"look":{"firstRow":false}})",
       R"({"look":{"firstRow":false,"lastRow":true}})"},
      {"margins side by side", R"({"cellMargins":{"top":{"value":1.0,"type":"dxa"},"left":{"value":2.0,"type":"dxa"}}})",
       R"({"cellMargins":{"top":{"value":5.0,"type":"pct"}}})",
       R"({"cellMargins":{"top":{"value":5.0,"type":"pct"},"left":{"value":2.0,"type":"dxa"}}})"},
  });
  // An explicit false in the overlay wins over the base's true; only an absent member, here
  // cantSplit, lets the base show through.
  expect_merges<TableRowFormatting>(merge_table_row_formatting, {
      {"every member replaced", R"({"header":true,"cantSplit":true})", R"({"header":false})",
       R"({"header":false,"cantSplit":true})"},
  });
  // A cell's fill keeps rgb FFFF00 and gains accent1, whereas the same kind of overlay on a run's
  // shading replaces the fill whole.
  expect_merges<TableCellFormatting>(merge_table_cell_formatting, {
      {"shading colours merge", R"({"shading":{"fill":{"rgb":"FFFF00"},"pattern":"clear"}})",
       R"({"shading":{"fill":{"themeColor":"accent1"}}})",
       R"({"shading":{"fill":{"rgb":"FFFF00","themeColor":"accent1"},"pattern":"clear"}})"},
  });
}

}  // namespace
}  // namespace qmd::docx::formatting_merges_test
