// The exact compact texts of the paragraph and table formatting records with every member
// present: borders, tab stops, spacing flags, frames, numbering references, list rendering,
// paragraph formatting, table measurements, margins, looks and floating positions, table, row
// and cell formatting, and the tracked changes of all of them. One table per family, a row per
// record.
#include <gtest/gtest.h>

#include <vector>

#include "docx_model/borders_json.hpp"
#include "docx_model/list_rendering_json.hpp"
#include "docx_model/paragraph_formatting_json.hpp"
#include "docx_model/paragraph_parts_json.hpp"
#include "docx_model/property_changes_json.hpp"
#include "docx_model/row_cell_formatting_json.hpp"
#include "docx_model/table_formatting_json.hpp"
#include "support/golden_texts.hpp"

namespace qmd::docx::paragraph_table_golden_texts_test {
namespace {

using testing::expect_golden_texts;
using testing::golden;

BorderSpec line(const char* style) { return BorderSpec{.style = style}; }
TableMeasurement dxa(double value) { return TableMeasurement{value, "dxa"}; }

TEST(ParagraphTableGoldenTexts, Borders) {
  expect_golden_texts({
      golden("BorderSpec", BorderSpec{"double", ColorValue{.rgb = "FF0000"}, 4.5, 1, false, true},
             R"({"style":"double","color":{"rgb":"FF0000"},"size":4.5,"space":1.0,"shadow":false,"frame":true})"),
      golden("Borders",
             Borders{line("single"), line("double"), line("dotted"), line("dashed"), line("thick"), line("wave"),
                     line("triple"), line("dotDash"), line("inset"), line("outset"), line("thinThickSmallGap"),
                     line("nil")},
             R"({"top":{"style":"single"},"bottom":{"style":"double"},"left":{"style":"dotted"},)"
             R"("right":{"style":"dashed"},"insideH":{"style":"thick"},"insideV":{"style":"wave"},)"
             R"("between":{"style":"triple"},"bar":{"style":"dotDash"},"start":{"style":"inset"},)"
             R"("end":{"style":"outset"},"tl2br":{"style":"thinThickSmallGap"},"tr2bl":{"style":"nil"}})"),
  });
}

TEST(ParagraphTableGoldenTexts, ParagraphParts) {
  expect_golden_texts({
      golden("TabStop", TabStop{720.5, "decimal", "dot"}, R"({"position":720.5,"alignment":"decimal","leader":"dot"})"),
      golden("SpacingExplicit", SpacingExplicit{true, false}, R"({"before":true,"after":false})"),
      golden("ParagraphFrame", ParagraphFrame{2880.5, 1440, "page", "margin", 100, -200, "center", "bottom", "around"},
             R"({"width":2880.5,"height":1440.0,"hAnchor":"page","vAnchor":"margin","x":100.0,"y":-200.0,)"
             R"("xAlign":"center","yAlign":"bottom","wrap":"around"})"),
      golden("NumberingProperties", NumberingProperties{3, 1}, R"({"numId":3.0,"ilvl":1.0})"),
  });
}

ParagraphFormatting every_paragraph_formatting_member() {
  return ParagraphFormatting{.alignment = "center",
                             .bidi = false,
                             .space_before = 120,
                             .space_after = 240,
                             .space_before_lines = 50,
                             .space_after_lines = 100,
                             .line_spacing = 276,
                             .line_spacing_rule = "auto",
                             .before_autospacing = true,
                             .after_autospacing = false,
                             .spacing_explicit = SpacingExplicit{.before = true},
                             .indent_left = 720,
                             .indent_right = 360,
                             .indent_first_line = -360,
                             .hanging_indent = true,
                             .indent_left_chars = 200,
                             .indent_right_chars = 100,
                             .indent_first_line_chars = -150,
                             .hanging_indent_chars = true,
                             .borders = Borders{.bar = line("single")},
                             .shading = ShadingProperties{.pattern = "solid"},
                             .tabs = std::vector<TabStop>{{1440, "left", std::nullopt}},
                             .keep_next = true,
                             .keep_lines = false,
                             .widow_control = true,
                             .page_break_before = false,
                             .contextual_spacing = true,
                             .num_pr = NumberingProperties{3, 0},
                             .num_pr_from_style = NumberingProperties{.num_id = 4},
                             .outline_level = 2,
                             .style_id = "Heading3",
                             .frame = ParagraphFrame{.wrap = "around"},
                             .suppress_line_numbers = true,
                             .suppress_auto_hyphens = false,
                             .snap_to_grid = true,
                             .auto_space_de = false,
                             .auto_space_dn = true,
                             .run_properties = TextFormatting{.bold = true}};
}

TEST(ParagraphTableGoldenTexts, ParagraphFormatting) {
  expect_golden_texts({
      golden("ParagraphFormatting", every_paragraph_formatting_member(),
             R"({"alignment":"center","bidi":false,"spaceBefore":120.0,"spaceAfter":240.0,"spaceBeforeLines":50.0,)"
             R"("spaceAfterLines":100.0,"lineSpacing":276.0,"lineSpacingRule":"auto","beforeAutospacing":true,)"
             R"("afterAutospacing":false,"spacingExplicit":{"before":true},"indentLeft":720.0,"indentRight":360.0,)"
             R"("indentFirstLine":-360.0,"hangingIndent":true,"indentLeftChars":200.0,"indentRightChars":100.0,)"
             R"("indentFirstLineChars":-150.0,"hangingIndentChars":true,"borders":{"bar":{"style":"single"}},)"
             R"("shading":{"pattern":"solid"},"tabs":[{"position":1440.0,"alignment":"left"}],"keepNext":true,)"
             R"("keepLines":false,"widowControl":true,"pageBreakBefore":false,"contextualSpacing":true,)"
             R"("numPr":{"numId":3.0,"ilvl":0.0},"numPrFromStyle":{"numId":4.0},"outlineLevel":2.0,)"
             R"("styleId":"Heading3","frame":{"wrap":"around"},"suppressLineNumbers":true,)"
             R"("suppressAutoHyphens":false,"snapToGrid":true,"autoSpaceDE":false,"autoSpaceDN":true,)"
             R"("runProperties":{"bold":true}})"),
  });
}

TEST(ParagraphTableGoldenTexts, ListRendering) {
  expect_golden_texts({
      golden("ListRendering",
             ListRendering{"%1.%2.", 1, 7, false, "lowerLetter", true, "Symbol", 11, true, false,
                           ColorValue{.rgb = "2F5496"}, "space", {"decimal", "lowerLetter"}, 5, 3, 1080,
                           -360, true},
             R"({"marker":"%1.%2.","level":1.0,"numId":7.0,"isBullet":false,"numFmt":"lowerLetter",)"
             R"("markerHidden":true,"markerFontFamily":"Symbol","markerFontSize":11.0,"markerBold":true,)"
             R"("markerItalic":false,"markerColor":{"rgb":"2F5496"},"markerSuffix":"space",)"
             R"("levelNumFmts":["decimal","lowerLetter"],"abstractNumId":5.0,"startOverride":3.0,)"
             R"("indentLeft":1080.0,"indentFirstLine":-360.0,"hangingIndent":true})"),
  });
}

TEST(ParagraphTableGoldenTexts, TableFormatting) {
  expect_golden_texts({
      golden("TableMeasurement", TableMeasurement{5000, "pct"}, R"({"value":5000.0,"type":"pct"})"),
      golden("CellMargins", CellMargins{dxa(100), dxa(110), dxa(120), dxa(130), dxa(140), dxa(150)},
             R"({"top":{"value":100.0,"type":"dxa"},"bottom":{"value":110.0,"type":"dxa"},)"
             R"("left":{"value":120.0,"type":"dxa"},"right":{"value":130.0,"type":"dxa"},)"
             R"("start":{"value":140.0,"type":"dxa"},"end":{"value":150.0,"type":"dxa"}})"),
      golden("TableLook", TableLook{true, true, false, false, false, true, "04A0"},
             R"({"firstColumn":true,"firstRow":true,"lastColumn":false,"lastRow":false,"noHBand":false,)"
             R"("noVBand":true,"value":"04A0"})"),
      golden("FloatingTableProperties",
             FloatingTableProperties{"margin", "text", -120, "center", 1, "top", 10, 20, 180, 190},
             R"({"horzAnchor":"margin","vertAnchor":"text","tblpX":-120.0,"tblpXSpec":"center","tblpY":1.0,)"
             R"("tblpYSpec":"top","topFromText":10.0,"bottomFromText":20.0,"leftFromText":180.0,)"
             R"("rightFromText":190.0})"),
      golden("TableFormatting",
             TableFormatting{dxa(9000), "center", dxa(15), dxa(108), Borders{.inside_h = line("single")},
                             CellMargins{.left = dxa(115)}, "fixed", "Grid1", TableLook{.value = "0420"},
                             ShadingProperties{.pattern = "pct5"}, "never", FloatingTableProperties{.tblp_x = 5},
                             true, 1, 2},
             R"({"width":{"value":9000.0,"type":"dxa"},"justification":"center",)"
             R"("cellSpacing":{"value":15.0,"type":"dxa"},"indent":{"value":108.0,"type":"dxa"},)"
             R"("borders":{"insideH":{"style":"single"}},"cellMargins":{"left":{"value":115.0,"type":"dxa"}},)"
             R"("layout":"fixed","styleId":"Grid1","look":{"value":"0420"},"shading":{"pattern":"pct5"},)"
             R"("overlap":"never","floating":{"tblpX":5.0},"bidi":true,"styleRowBandSize":1.0,)"
             R"("styleColBandSize":2.0})"),
  });
}

TEST(ParagraphTableGoldenTexts, RowCellFormatting) {
  expect_golden_texts({
      golden("ConditionalFormatStyle",
             ConditionalFormatStyle{true, false, true, false, true, false, true, false, true, false, true, false},
             R"({"firstRow":true,"lastRow":false,"firstColumn":true,"lastColumn":false,"oddHBand":true,)"
             R"("evenHBand":false,"oddVBand":true,"evenVBand":false,"nwCell":true,"neCell":false,"swCell":true,)"
             R"("seCell":false})"),
      golden("TableRowFormatting",
             TableRowFormatting{dxa(400), "atLeast", true, false, "center", false,
                                ConditionalFormatStyle{.first_row = true}, 1, 2, dxa(100),
                                TableMeasurement{200, "pct"}},
             R"({"height":{"value":400.0,"type":"dxa"},"heightRule":"atLeast","header":true,"cantSplit":false,)"
             R"("justification":"center","hidden":false,"conditionalFormat":{"firstRow":true},"gridBefore":1.0,)"
             R"("gridAfter":2.0,"widthBefore":{"value":100.0,"type":"dxa"},)"
             R"("widthAfter":{"value":200.0,"type":"pct"}})"),
      golden("TableCellFormatting",
             TableCellFormatting{dxa(2400), Borders{.tl2br = line("single")}, CellMargins{.start = dxa(80)},
                                 ShadingProperties{.pattern = "pct25"}, "center", "btLr", 2, "restart", true,
                                 false, true, ConditionalFormatStyle{.se_cell = true}},
             R"({"width":{"value":2400.0,"type":"dxa"},"borders":{"tl2br":{"style":"single"}},)"
             R"("margins":{"start":{"value":80.0,"type":"dxa"}},"shading":{"pattern":"pct25"},)"
             R"("verticalAlign":"center","textDirection":"btLr","gridSpan":2.0,"vMerge":"restart",)"
             R"("fitText":true,"noWrap":false,"hideMark":true,"conditionalFormat":{"seCell":true}})"),
  });
}

TEST(ParagraphTableGoldenTexts, PropertyChanges) {
  const TrackedChangeInfo info{4, "Di", "2024-03-04T05:06:07Z"};
  expect_golden_texts({
      golden("TableStructuralChangeInfo", TableStructuralChangeInfo{"tableCellMerge", info, "cont", "rest"},
             R"({"type":"tableCellMerge","info":{"id":4.0,"author":"Di","date":"2024-03-04T05:06:07Z"},)"
             R"("vMerge":"cont","vMergeOrig":"rest"})"),
      golden("ParagraphPropertyChange",
             ParagraphPropertyChange{"paragraphPropertyChange", info,
                                     json::Shared<ParagraphFormatting>(ParagraphFormatting{.style_id = "Before"}),
                                     json::Shared<ParagraphFormatting>(ParagraphFormatting{.style_id = "After"})},
             R"({"type":"paragraphPropertyChange","info":{"id":4.0,"author":"Di","date":"2024-03-04T05:06:07Z"},)"
             R"("previousFormatting":{"styleId":"Before"},"currentFormatting":{"styleId":"After"}})"),
      golden("TablePropertyChange",
             TablePropertyChange{"tablePropertyChange", info, TableFormatting{.style_id = "T1"},
                                 TableFormatting{.style_id = "T2"}},
             R"({"type":"tablePropertyChange","info":{"id":4.0,"author":"Di","date":"2024-03-04T05:06:07Z"},)"
             R"("previousFormatting":{"styleId":"T1"},"currentFormatting":{"styleId":"T2"}})"),
      golden("TableRowPropertyChange",
             TableRowPropertyChange{"tableRowPropertyChange", info, TableRowFormatting{.hidden = true},
                                    TableRowFormatting{.header = true}},
             R"({"type":"tableRowPropertyChange","info":{"id":4.0,"author":"Di","date":"2024-03-04T05:06:07Z"},)"
             R"("previousFormatting":{"hidden":true},"currentFormatting":{"header":true}})"),
      golden("TableCellPropertyChange",
             TableCellPropertyChange{"tableCellPropertyChange", info, TableCellFormatting{.no_wrap = true},
                                     TableCellFormatting{.fit_text = true}},
             R"({"type":"tableCellPropertyChange","info":{"id":4.0,"author":"Di","date":"2024-03-04T05:06:07Z"},)"
             R"("previousFormatting":{"noWrap":true},"currentFormatting":{"fitText":true}})"),
  });
}

}  // namespace
}  // namespace qmd::docx::paragraph_table_golden_texts_test
