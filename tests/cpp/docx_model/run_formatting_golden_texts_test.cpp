// The exact compact texts of the run-formatting records with every member present: colours,
// shading, fonts, languages and underlines, the text effects, the run formatting itself and the
// tracked changes of run formatting. One table per family, a row per record.
#include <gtest/gtest.h>

#include <vector>

#include "docx_model/run_formatting_colors_json.hpp"
#include "docx_model/run_property_change_json.hpp"
#include "docx_model/text_effects_json.hpp"
#include "docx_model/text_formatting_json.hpp"
#include "docx_model/tracked_change_info_json.hpp"
#include "support/golden_texts.hpp"
#include "support/made_record.hpp"

namespace qmd::docx::run_formatting_golden_texts_test {

using qmd::testing::made;

namespace {

using testing::expect_golden_texts;
using testing::golden;

// The records are filled by position, so the values follow declaration order. Because neighbouring
// members of the same type get different values, swapping two of them in the struct or in the
// writer shows up as text under the wrong key.
TEST(RunFormattingGoldenTexts, Colors) {
  // Adjacent raw strings join into one literal, so a piece that ends in a comma continues directly
  // with the next key and no whitespace enters the expected text. The flag set to false must still
  // be written, since only an absent member is left out.
  expect_golden_texts({
      golden("ColorValue",
             ColorValue{"1F4E79", "accent1", "99", "BF", false, 0.75, 0.25, 1.5, 0.5},
             R"({"rgb":"1F4E79","themeColor":"accent1","themeTint":"99","themeShade":"BF","auto":false,)"
             R"("luminanceModulation":0.75,"luminanceOffset":0.25,"saturationModulation":1.5,"alpha":0.5})"),
      golden("ShadingProperties",
             ShadingProperties{ColorValue{.rgb = "000000"}, ColorValue{.theme_color = "accent2"}, "pct10"},
             R"({"color":{"rgb":"000000"},"fill":{"themeColor":"accent2"},"pattern":"pct10"})"),
      golden("FontFamily",
             FontFamily{"Arial", "Arial Narrow", "MS Mincho", "Arial Unicode", "minorHAnsi", "majorHAnsi",
                        "minorEastAsia", "minorBidi", "eastAsia"},
             R"({"ascii":"Arial","hAnsi":"Arial Narrow","eastAsia":"MS Mincho","cs":"Arial Unicode",)"
             R"("asciiTheme":"minorHAnsi","hAnsiTheme":"majorHAnsi","eastAsiaTheme":"minorEastAsia",)"
             R"("csTheme":"minorBidi","hint":"eastAsia"})"),
      golden("RunLanguage", RunLanguage{"en-GB", "ja-JP", "he-IL"},
             R"({"latin":"en-GB","eastAsia":"ja-JP","bidi":"he-IL"})"),
      golden("UnderlineValue", UnderlineValue{"wave", ColorValue{.auto_ = true}},
             R"({"style":"wave","color":{"auto":true}})"),
  });
}

// Whole numbers given as integers land in floating members and come out with ".0", so a blur
// radius of 3 is written as 3.0.
TEST(RunFormattingGoldenTexts, TextEffects) {
  // The gradient stops keep their order in the array. In the last row each nested effect sets a
  // single member, which shows that the inner records leave out their absent members even when the
  // outer record is full.
  expect_golden_texts({
      golden("TextGlow", TextGlow{"#1565c0", 4.5}, R"({"color":"#1565c0","radius":4.5})"),
      golden("TextShadow", TextShadow{"#000000", 3, 2.5, 45},
             R"({"color":"#000000","blurRadius":3.0,"distance":2.5,"direction":45.0})"),
      golden("TextReflection", TextReflection{0.5, 0.6, 0.125, 1.25, 90},
             R"({"blurRadius":0.5,"startOpacity":0.6,"endOpacity":0.125,"distance":1.25,"direction":90.0})"),
      golden("TextGradientStop", TextGradientStop{0.25, "#ff0000"}, R"({"position":0.25,"color":"#ff0000"})"),
      golden("TextFill",
             TextFill{"gradient", "#00ff00", 90,
                      std::vector<TextGradientStop>{{0, "#ff0000"}, {1, "#0000ff"}}},
             R"({"kind":"gradient","color":"#00ff00","angle":90.0,)"
             R"("stops":[{"position":0.0,"color":"#ff0000"},{"position":1.0,"color":"#0000ff"}]})"),
      golden("TextOutline", TextOutline{"#222222", 0.75, "sysDash", false},
             R"({"color":"#222222","width":0.75,"dash":"sysDash","noFill":false})"),
      golden("TextModernEffects",
             TextModernEffects{TextGlow{.radius = 1}, TextShadow{.direction = 2}, TextReflection{.distance = 3},
                               TextFill{.kind = "solid"}, TextOutline{.dash = "dash"}},
             R"({"glow":{"radius":1.0},"shadow":{"direction":2.0},"reflection":{"distance":3.0},)"
             R"("textFill":{"kind":"solid"},"textOutline":{"dash":"dash"}})"),
  });
}

// Builds the record that the TextFormatting row compares. Members are assigned by name, so the
// order of these lines has no effect on the output; it follows the expected text only to make the
// two easy to compare. A member added to the record needs a value here and its key at the matching
// place in that text.
TextFormatting every_text_formatting_member() {
  return made<TextFormatting>([&](TextFormatting& r) {
    // Flags that could be mistaken for each other get opposite values, here bold true and bold_cs
    // false. A writer that swapped the two keys would fail, and so would one that dropped a flag
    // for being false.
    r.bold = true;
    r.bold_cs = false;
    r.italic = true;
    r.italic_cs = false;
    // Only the style is set, so the nested object must appear without a color key.
    r.underline = UnderlineValue{.style = "double"};
    r.strike = true;
    r.double_strike = false;
    r.vert_align = "superscript";
    r.small_caps = true;
    r.all_caps = false;
    r.hidden = true;
    r.color = ColorValue{.rgb = "FF0000"};
    r.highlight = "yellow";
    r.shading = ShadingProperties{.pattern = "clear"};
    r.font_size = 24;
    // The fraction sets this size apart from font_size, and it is written as 22.5 while 24 becomes
    // 24.0.
    r.font_size_cs = 22.5;
    r.font_family = FontFamily{.ascii = "Calibri"};
    r.language = RunLanguage{.latin = "fr-FR"};
    // The one negative number in the record, written as -20.0.
    r.spacing = -20;
    r.position = 6;
    r.scale = 150;
    r.kerning = 28;
    r.effect = "shimmer";
    r.emphasis_mark = "dot";
    r.emboss = true;
    r.imprint = false;
    r.outline = true;
    r.shadow = false;
    // Nests three levels deep: modernEffects holds glow, which holds only a radius.
    r.modern_effects = TextModernEffects{.glow = TextGlow{.radius = 3}};
    r.rtl = true;
    // This is a flag of its own, separate from the font family's text member with the same name.
    r.cs = false;
    r.snap_to_grid = true;
    r.style_id = "Strong";
  });
}

// Compares one long line of text, so a change in key order, key spelling or number form fails this
// row. Keys are the camel-case forms of the member names, such as snapToGrid for snap_to_grid.
TEST(RunFormattingGoldenTexts, TextFormatting) {
  expect_golden_texts({
      golden("TextFormatting", every_text_formatting_member(),
             R"({"bold":true,"boldCs":false,"italic":true,"italicCs":false,"underline":{"style":"double"},)"
             R"("strike":true,"doubleStrike":false,"vertAlign":"superscript","smallCaps":true,"allCaps":false,)"
             R"("hidden":true,"color":{"rgb":"FF0000"},"highlight":"yellow","shading":{"pattern":"clear"},)"
             R"("fontSize":24.0,"fontSizeCs":22.5,"fontFamily":{"ascii":"Calibri"},"language":{"latin":"fr-FR"},)"
             R"("spacing":-20.0,"position":6.0,"scale":150.0,"kerning":28.0,"effect":"shimmer",)"
             R"("emphasisMark":"dot","emboss":true,"imprint":false,"outline":true,"shadow":false,)"
             R"("modernEffects":{"glow":{"radius":3.0}},"rtl":true,"cs":false,"snapToGrid":true,)"
             R"("styleId":"Strong"})"),
  });
}

// The change record writes a "type" key first, although the initializer below does not set one.
// The nested info has no such tag.
TEST(RunFormattingGoldenTexts, RunPropertyChange) {
  // Ids are floating numbers, so 7.5 is kept and 3 is written as 3.0. The previous formatting sets
  // bold and the current one italic, so exchanging the two would change the text.
  expect_golden_texts({
      golden("PropertyChangeInfo", PropertyChangeInfo{7.5, "Ann", "2024-05-06T07:08:09Z", "00A1B2C3"},
             R"({"id":7.5,"author":"Ann","date":"2024-05-06T07:08:09Z","rsid":"00A1B2C3"})"),
      golden("RunPropertyChange",
             RunPropertyChange{.info = PropertyChangeInfo{3, "Bo", "2024-01-02T00:00:00Z", "00FF00FF"},
                               .previous_formatting = made<TextFormatting>([&](TextFormatting& r) { r.bold = true; }),
                               .current_formatting = made<TextFormatting>([&](TextFormatting& r) { r.italic = true; })},
             R"({"type":"runPropertyChange","info":{"id":3.0,"author":"Bo","date":"2024-01-02T00:00:00Z",)"
             R"("rsid":"00FF00FF"},"previousFormatting":{"bold":true},"currentFormatting":{"italic":true}})"),
  });
}

// This info carries an id, an author and a date but no rsid, unlike PropertyChangeInfo above, so
// the two types are not interchangeable in the JSON.
TEST(RunFormattingGoldenTexts, TrackedChangeInfo) {
  // The date is held as text and comes out exactly as given, while the integer id 9 becomes 9.0.
  expect_golden_texts({
      golden("TrackedChangeInfo", TrackedChangeInfo{9, "Cy", "2023-01-01T00:00:00Z"},
             R"({"id":9.0,"author":"Cy","date":"2023-01-01T00:00:00Z"})"),
  });
}

}  // namespace
}  // namespace qmd::docx::run_formatting_golden_texts_test
