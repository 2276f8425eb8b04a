// The exact compact texts of the style, numbering, settings and theme records that no other test
// writes with every member present. A round trip reads and writes with the same description, so
// it cannot see a misspelt key; a text written by hand can.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "docx_model/document_settings_json.hpp"
#include "docx_model/numbering_json.hpp"
#include "docx_model/run_property_change_json.hpp"
#include "docx_model/style_sheet_json.hpp"
#include "docx_model/theme_json.hpp"

namespace qmd::docx::style_numbering_records_test {
namespace {

// The record read from `text` and written again, or the reader's refusal.
template <class T>
std::string rewritten(std::string_view text) {
  auto r = json::read_json_text<T>(text);
  return r.ok() ? json::to_json_text(*r) : r.error().message;
}

struct GoldenText {
  std::string_view record;
  std::string (*rewrite)(std::string_view);
  std::string_view text;
};

const GoldenText kGoldenTexts[] = {
    {"ThemeFontLanguages", &rewritten<ThemeFontLanguages>, R"({"eastAsia":"ja-JP","bidi":"ar-SA"})"},
    {"CompatibilityFlags", &rewritten<CompatibilityFlags>,
     R"({"compatibilityMode":15,"noLeading":true,"doNotExpandShiftReturn":true,"useWord97LineBreakRules":true,)"
     R"("balanceSingleByteDoubleByteWidth":true})"},
    {"RevisionView", &rewritten<RevisionView>,
     R"({"markup":false,"comments":true,"insertionsDeletions":false,"formatting":true})"},
    {"LevelOverride", &rewritten<LevelOverride>, R"({"ilvl":2.0,"startOverride":5.0})"},
    {"DocumentDefaults", &rewritten<DocumentDefaults>, R"({"rPr":{"bold":true},"pPr":{"styleId":"Body"}})"},
    {"LatentStyles", &rewritten<LatentStyles>,
     R"({"defLockedState":true,"defUIPriority":99.0,"defSemiHidden":true,"defUnhideWhenUsed":true,)"
     R"("defQFormat":true,"count":376.0})"},
    {"TableStyleConditionalFormatting", &rewritten<TableStyleConditionalFormatting>,
     R"({"type":"firstRow","pPr":{"styleId":"Head"},"rPr":{"italic":true},"tblPr":{"styleId":"Grid"},)"
     R"("trPr":{"cantSplit":true},"tcPr":{"noWrap":true}})"},
    {"RunPropertyChangeKind", &rewritten<RunPropertyChangeKind>, R"("runPropertyChange")"},
};

TEST(StyleNumberingRecords, EveryKeyIsWrittenAsItIsRead) {
  for (const GoldenText& g : kGoldenTexts) EXPECT_EQ(g.rewrite(g.text), g.text) << g.record;
}

// The theme is written only: its font maps keep their insertion order.
TEST(StyleNumberingRecords, ThemeFontSchemeText) {
  ThemeFontScheme scheme;
  scheme.major_font = ThemeFonts{"Calibri Light", "", "", {}};
  scheme.minor_font.latin = "Calibri";
  scheme.minor_font.ea = "MS Mincho";
  scheme.minor_font.cs = "Arial";
  scheme.minor_font.fonts.put("Jpan", "Yu Mincho");
  scheme.minor_font.fonts.put("Arab", "Times New Roman");
  EXPECT_EQ(json::to_json_text(scheme),
            R"({"majorFont":{"latin":"Calibri Light","ea":"","cs":"","fonts":{}},)"
            R"("minorFont":{"latin":"Calibri","ea":"MS Mincho","cs":"Arial",)"
            R"("fonts":{"Jpan":"Yu Mincho","Arab":"Times New Roman"}}})");
}

}  // namespace
}  // namespace qmd::docx::style_numbering_records_test
