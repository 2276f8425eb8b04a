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
#include "support/made_record.hpp"

namespace qmd::docx::paragraph_table_golden_texts_test {

using qmd::testing::made;

namespace {

using testing::expect_golden_texts;
using testing::golden;

// Sets nothing but the style, so a border made here writes as a one-key object such as
// {"style":"single"} and the expected texts stay short.
BorderSpec line(const char* style) { return BorderSpec{.style = style}; }
// Fixes the unit to dxa, leaving the number as the part that tells one measurement from another in
// a row.
TableMeasurement dxa(double value) { return TableMeasurement{value, "dxa"}; }

// Initialisers are positional, so they must follow the member order of the records. Each side gets
// a different style; two sides swapped in the record or in the writer would therefore change the
// text. The first row also shows that the whole number 1 is written as 1.0, while 4.5 keeps its
// own fraction.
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

// Covers fractions, whole numbers and negatives in one pass: 720.5 stays as it is, 1440 becomes
// 1440.0 and -200 becomes -200.0. The frame's neighbouring text members get different words, so an
// exchange between them would show up.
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

// Assigns the members in the order in which the writer emits them, which makes it easy to compare
// with the expected text below. Nested records get a single member each, since their full texts
// have rows of their own. A member added to the record needs a line here and a matching piece in
// the expected text, or it stays untested.
ParagraphFormatting every_paragraph_formatting_member() {
  return made<ParagraphFormatting>([&](ParagraphFormatting& r) {
    r.alignment = "center";
    r.bidi = false;
    r.space_before = 120;
    // Booleans are given both values across the record because false must be written too:
    // "bidi":false means something other than a missing bidi key.
    r.space_after = 240;
    r.space_before_lines = 50;
    r.space_after_lines = 100;
    r.line_spacing = 276;
    r.line_spacing_rule = "auto";
    r.before_autospacing = true;
    r.after_autospacing = false;
    r.spacing_explicit = SpacingExplicit{.before = true};
    r.indent_left = 720;
    r.indent_right = 360;
    // The sign is kept as given: the negative indent is written as -360.0 beside a separate
    // hangingIndent flag, and neither is folded into the other.
    r.indent_first_line = -360;
    r.hanging_indent = true;
    r.indent_left_chars = 200;
    r.indent_right_chars = 100;
    r.indent_first_line_chars = -150;
    r.hanging_indent_chars = true;
    r.borders = Borders{.bar = line("single")};
    r.shading = ShadingProperties{.pattern = "solid"};
    // The third tab stop member is the leader. Passing nullopt drops its key, so the array holds
    // {"position":1440.0,"alignment":"left"}.
    r.tabs = std::vector<TabStop>{{1440, "left", std::nullopt}};
    r.keep_next = true;
    r.keep_lines = false;
    r.widow_control = true;
    r.page_break_before = false;
    r.contextual_spacing = true;
    // Level 0 is a present value and writes "ilvl":0.0. The next record leaves the level unset and
    // writes just "numId":4.0, so zero and absent stay distinct.
    r.num_pr = NumberingProperties{3, 0};
    r.num_pr_from_style = NumberingProperties{.num_id = 4};
    r.outline_level = 2;
    r.style_id = "Heading3";
    r.frame = ParagraphFrame{.wrap = "around"};
    r.suppress_line_numbers = true;
    r.suppress_auto_hyphens = false;
    r.snap_to_grid = true;
    // This key and the next end in capitals, autoSpaceDE and autoSpaceDN, so they can't be derived
    // by plain camel-casing of the member names.
    r.auto_space_de = false;
    r.auto_space_dn = true;
    // The run properties are a whole text formatting record nested inside the paragraph record,
    // written in place as an object under runProperties.
    r.run_properties = made<TextFormatting>([&](TextFormatting& f) { f.bold = true; });
  });
}

// One text covers the whole record, so a renamed key, a changed order or a lost member all fail
// here. When a change is meant, edit the expected text together with the helper above.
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

// The long positional list must match the member order exactly. Several neighbours share a type,
// for example level 1 beside numbering 7, and 5, 3, 1080 and -360 near the end; their values
// differ so that a swap can't go unnoticed. The inner braces with two strings fill levelNumFmts,
// which becomes a JSON array in the given order.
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

// The margins run from 100 to 150 in steps of ten, following the order top, bottom, left, right,
// start, end. A side written under the wrong key would thus carry a number that gives it away. In
// the same way the floating offsets 10, 20, 180 and 190 are all different.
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
             made<TableFormatting>([&](TableFormatting& r) {
               // The measurements of this table use different numbers, 9000, 15, 108 and 115,
               // because width, cellSpacing, indent and the left margin share one type and could
               // otherwise be exchanged without a visible effect.
               r.width = dxa(9000);
               r.justification = "center";
               r.cell_spacing = dxa(15);
               r.indent = dxa(108);
               r.borders = Borders{.inside_h = line("single")};
               r.cell_margins = CellMargins{.left = dxa(115)};
               r.layout = "fixed";
               r.style_id = "Grid1";
               // Only the value string is set, so no flag keys appear: an unset flag is left out,
               // not written as false. The TableLook row above shows the flags when they are
               // present.
               r.look = TableLook{.value = "0420"};
               r.shading = ShadingProperties{.pattern = "pct5"};
               r.overlap = "never";
               // One member is enough to prove that the nested object is written; its ten members
               // are covered by the FloatingTableProperties row.
               r.floating = FloatingTableProperties{.tblp_x = 5};
               r.bidi = true;
               r.style_row_band_size = 1;
               r.style_col_band_size = 2;
             }),
             R"({"width":{"value":9000.0,"type":"dxa"},"justification":"center",)"
             R"("cellSpacing":{"value":15.0,"type":"dxa"},"indent":{"value":108.0,"type":"dxa"},)"
             R"("borders":{"insideH":{"style":"single"}},"cellMargins":{"left":{"value":115.0,"type":"dxa"}},)"
             R"("layout":"fixed","styleId":"Grid1","look":{"value":"0420"},"shading":{"pattern":"pct5"},)"
             R"("overlap":"never","floating":{"tblpX":5.0},"bidi":true,"styleRowBandSize":1.0,)"
             R"("styleColBandSize":2.0})"),
  });
}

// The twelve conditional flags alternate between true and false, so exchanging two neighbours
// changes the text. The row and cell records further down each set a single flag instead, the
// first and the last of the twelve, to check nesting rather than the full list.
TEST(ParagraphTableGoldenTexts, RowCellFormatting) {
  expect_golden_texts({
      golden("ConditionalFormatStyle",
             ConditionalFormatStyle{true, false, true, false, true, false, true, false, true, false, true, false},
             R"({"firstRow":true,"lastRow":false,"firstColumn":true,"lastColumn":false,"oddHBand":true,)"
             R"("evenHBand":false,"oddVBand":true,"evenVBand":false,"nwCell":true,"neCell":false,"swCell":true,)"
             R"("seCell":false})"),
      golden("TableRowFormatting",
             made<TableRowFormatting>([&](TableRowFormatting& r) {
               // Height is a measurement with its own unit, while heightRule is separate text
               // beside it; the writer keeps them as two keys.
               r.height = dxa(400);
               r.height_rule = "atLeast";
               r.header = true;
               r.cant_split = false;
               r.justification = "center";
               r.hidden = false;
               r.conditional_format = ConditionalFormatStyle{.first_row = true};
               // The grid counts are numbers like the measurements, so 1 and 2 are written as 1.0
               // and 2.0.
               r.grid_before = 1;
               r.grid_after = 2;
               r.width_before = dxa(100);
               // This measurement uses pct where its neighbour uses dxa, which shows that each one
               // carries its own unit into the text.
               r.width_after = TableMeasurement{200, "pct"};
             }),
             R"({"height":{"value":400.0,"type":"dxa"},"heightRule":"atLeast","header":true,"cantSplit":false,)"
             R"("justification":"center","hidden":false,"conditionalFormat":{"firstRow":true},"gridBefore":1.0,)"
             R"("gridAfter":2.0,"widthBefore":{"value":100.0,"type":"dxa"},)"
             R"("widthAfter":{"value":200.0,"type":"pct"}})"),
      golden("TableCellFormatting",
             made<TableCellFormatting>([&](TableCellFormatting& r) {
               // The cell record repeats some member types of the table record but under different
               // keys: its margins go under margins, not cellMargins.
               r.width = dxa(2400);
               r.borders = Borders{.tl2br = line("single")};
               r.margins = CellMargins{.start = dxa(80)};
               r.shading = ShadingProperties{.pattern = "pct25"};
               r.vertical_align = "center";
               r.text_direction = "btLr";
               r.grid_span = 2;
               // The merge state is free text in this record and is written unchanged, as are the
               // alignment and the text direction.
               r.v_merge = "restart";
               r.fit_text = true;
               r.no_wrap = false;
               r.hide_mark = true;
               r.conditional_format = ConditionalFormatStyle{.se_cell = true};
             }),
             R"({"width":{"value":2400.0,"type":"dxa"},"borders":{"tl2br":{"style":"single"}},)"
             R"("margins":{"start":{"value":80.0,"type":"dxa"}},"shading":{"pattern":"pct25"},)"
             R"("verticalAlign":"center","textDirection":"btLr","gridSpan":2.0,"vMerge":"restart",)"
             R"("fitText":true,"noWrap":false,"hideMark":true,"conditionalFormat":{"seCell":true}})"),
  });
}

TEST(ParagraphTableGoldenTexts, PropertyChanges) {
  // One change info is reused by the rows below and writes the same nested object each time, with
  // the id as 4.0 and the date text unchanged.
  const TrackedChangeInfo info{4, "Di", "2024-03-04T05:06:07Z"};
  expect_golden_texts({
      golden("TableStructuralChangeInfo", TableStructuralChangeInfo{"tableCellMerge", info, "cont", "rest"},
             R"({"type":"tableCellMerge","info":{"id":4.0,"author":"Di","date":"2024-03-04T05:06:07Z"},)"
             R"("vMerge":"cont","vMergeOrig":"rest"})"),
      golden("ParagraphPropertyChange",
             ParagraphPropertyChange{"paragraphPropertyChange", info,
                                     json::Shared<ParagraphFormatting>(made<ParagraphFormatting>([&](ParagraphFormatting& r) {
                                       // The formatting on both sides of a paragraph change sits
                                       // in json::Shared. The wrapper leaves no trace in the text:
                                       // the value under previousFormatting is the record itself,
                                       // {"styleId":"Before"}.
                                       r.style_id = "Before";
                                     })),
                                     json::Shared<ParagraphFormatting>(made<ParagraphFormatting>([&](ParagraphFormatting& r) {
                                       r.style_id = "After";
                                     }))},
             R"({"type":"paragraphPropertyChange","info":{"id":4.0,"author":"Di","date":"2024-03-04T05:06:07Z"},)"
             R"("previousFormatting":{"styleId":"Before"},"currentFormatting":{"styleId":"After"}})"),
      golden("TablePropertyChange",
             TablePropertyChange{"tablePropertyChange", info, made<TableFormatting>([&](TableFormatting& r) {
               // Both sides set the same member with different text, T1 and T2, so exchanging the
               // previous and the current formatting would show.
               r.style_id = "T1";
             }),
                                 made<TableFormatting>([&](TableFormatting& r) { r.style_id = "T2"; })},
             R"({"type":"tablePropertyChange","info":{"id":4.0,"author":"Di","date":"2024-03-04T05:06:07Z"},)"
             R"("previousFormatting":{"styleId":"T1"},"currentFormatting":{"styleId":"T2"}})"),
      golden("TableRowPropertyChange",
             TableRowPropertyChange{"tableRowPropertyChange", info, made<TableRowFormatting>([&](TableRowFormatting& r) {
               // Here the two sides set different members, hidden before and header after. That
               // also shows that each side is written as a full record of its own and not as a
               // merged difference.
               r.hidden = true;
             }),
                                    made<TableRowFormatting>([&](TableRowFormatting& r) { r.header = true; })},
             R"({"type":"tableRowPropertyChange","info":{"id":4.0,"author":"Di","date":"2024-03-04T05:06:07Z"},)"
             R"("previousFormatting":{"hidden":true},"currentFormatting":{"header":true}})"),
      golden("TableCellPropertyChange",
             TableCellPropertyChange{"tableCellPropertyChange", info, made<TableCellFormatting>([&](TableCellFormatting& r) {
               // Follows the row case: noWrap appears under previousFormatting alone and fitText
               // under currentFormatting alone.
               r.no_wrap = true;
             }),
                                     made<TableCellFormatting>([&](TableCellFormatting& r) { r.fit_text = true; })},
             R"({"type":"tableCellPropertyChange","info":{"id":4.0,"author":"Di","date":"2024-03-04T05:06:07Z"},)"
             R"("previousFormatting":{"noWrap":true},"currentFormatting":{"fitText":true}})"),
  });
}

}  // namespace
}  // namespace qmd::docx::paragraph_table_golden_texts_test
