/*
 * Feeds small w:tblPr and w:cnfStyle fragments to the table property readers and compares the
 * results, written as JSON, with exact strings. Cases given to expect_all run the same XML through
 * two readers, one for tables in a story and one for tables in a style, because the two keep
 * different things from the same markup. An absent result is written as "none", which keeps it
 * apart from one that is present but empty, "{}". The look, property change and conditional format
 * tests each call a single reader through a local lambda.
 */
#include "docx_read/table_properties_reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/xml_fixture.hpp"
#include "docx_model/property_changes_json.hpp"
#include "docx_model/run_property_change_json.hpp"
#include "support/made_record.hpp"

namespace qmd::docx::table_properties_reader_test {

using qmd::testing::made;

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

using testing::read_fixture;

// Needs only a callable that takes an element pointer and whose result tests as a bool and
// dereferences to something to_json_text accepts, so one helper serves both readers.
template <class Reader>
std::string read_with(Reader reader, std::string_view children) {
  const XmlElement& tbl_pr = read_fixture("<w:tblPr>" + std::string(children) + "</w:tblPr>");
  auto f = reader(&tbl_pr);
  // The text is compared whole, so key order and number spelling (5000.0, not 5000) are part of
  // every expectation.
  return f ? json::to_json_text(*f) : "none";
}

// One fragment with the answer of each reader; where the two strings differ, the case records a
// rule that holds for one reader only.
struct Case {
  std::string xml;
  const char* story;  // read_table_properties
  const char* style;  // read_style_table_properties
};

// Parses the fragment again for each reader, and prints the reader's name and the XML on failure,
// since the line number alone would not tell which case broke.
void expect_all(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(read_with(read_table_properties, c.xml), c.story) << "story: " << c.xml;
    EXPECT_EQ(read_with(read_style_table_properties, c.xml), c.style) << "style: " << c.xml;
  }
}

// The story reader fills gaps: a missing w:w becomes 0, and a missing or unknown type becomes dxa,
// so "PCT" in capitals turns into dxa. The style reader drops a measurement that lacks either
// attribute, but keeps a type it is given as written.
TEST(TablePropertiesReader, MeasurementsInEveryUnit) {
  // Numbers are read from their leading integer: "2.5" gives 2, "50%" gives 50, and "x" gives 0 in
  // a story. An empty w:tblCellMar counts as nothing in a story, yet makes the style result
  // present and empty.
  expect_all({
      {R"(<w:tblW w:w="5000" w:type="pct"/>)", R"({"width":{"value":5000.0,"type":"pct"}})",
       R"({"width":{"value":5000.0,"type":"pct"}})"},
      {R"(<w:tblW w:w="5000" w:type="PCT"/>)", R"({"width":{"value":5000.0,"type":"dxa"}})",
       R"({"width":{"value":5000.0,"type":"PCT"}})"},
      {R"(<w:tblW w:type="auto"/>)", R"({"width":{"value":0.0,"type":"auto"}})", "{}"},
      {R"(<w:tblW w:w="50%"/>)", R"({"width":{"value":50.0,"type":"dxa"}})", "{}"},
      {R"(<w:tblInd w:w="-120" w:type="dxa"/><w:tblCellSpacing w:w="2.5" w:type="nil"/>)",
       R"({"cellSpacing":{"value":2.0,"type":"nil"},"indent":{"value":-120.0,"type":"dxa"}})",
       R"({"cellSpacing":{"value":2.0,"type":"nil"},"indent":{"value":-120.0,"type":"dxa"}})"},
      {R"(<w:tblCellMar><w:start w:w="108" w:type="dxa"/><w:bottom w:w="x"/></w:tblCellMar>)",
       R"({"cellMargins":{"bottom":{"value":0.0,"type":"dxa"},"start":{"value":108.0,"type":"dxa"}}})",
       R"({"cellMargins":{"start":{"value":108.0,"type":"dxa"}}})"},
      {R"(<w:tblCellMar/>)", "none", "{}"},
  });
}

// Choice values match by exact case, so "Center", "Fixed" and "Never" are ignored. The story
// reader turns the justification "start" into left while the style reader ignores it, and "end" is
// ignored by both. Overlap is read for stories only.
TEST(TablePropertiesReader, ChoicesSwitchesAndBandSizes) {
  // Band sizes hold from 1 to 1024: 0, -1 and 1025 are dropped, and "2x" reads as 2. A switch
  // written "0" vanishes from a story but stays as false in a style, while "FALSE" in capitals
  // counts as on. Of two w:tblStyle elements the first decides, even when its value is empty.
  expect_all({
      {"", "none", "none"},
      {R"(<w:tblCaption w:val="x"/>)", "none", "none"},
      {R"(<w:jc w:val="start"/>)", R"({"justification":"left"})", "none"},
      {R"(<w:jc w:val="end"/>)", "none", "none"},
      {R"(<w:jc w:val="Center"/>)", "none", "none"},
      {R"(<w:jc w:val="right"/>)", R"({"justification":"right"})", R"({"justification":"right"})"},
      {R"(<w:tblLayout w:type="Fixed"/>)", "none", "none"},
      {R"(<w:tblLayout w:type="autofit"/>)", R"({"layout":"autofit"})", R"({"layout":"autofit"})"},
      {R"(<w:tblStyle w:val=""/><w:tblStyle w:val="Grid1"/>)", "none", "none"},
      {"<w:bidiVisual/>", R"({"bidi":true})", R"({"bidi":true})"},
      {R"(<w:bidiVisual w:val="0"/>)", "none", R"({"bidi":false})"},
      {R"(<w:bidiVisual w:val="FALSE"/>)", R"({"bidi":true})", R"({"bidi":true})"},
      {R"(<w:tblStyleRowBandSize w:val="1"/>)", R"({"styleRowBandSize":1.0})", R"({"styleRowBandSize":1.0})"},
      {R"(<w:tblStyleRowBandSize w:val="0"/>)", "none", "none"},
      {R"(<w:tblStyleRowBandSize w:val="-1"/>)", "none", "none"},
      {R"(<w:tblStyleColBandSize w:val="1025"/>)", "none", "none"},
      {R"(<w:tblStyleColBandSize w:val="1024"/>)", R"({"styleColBandSize":1024.0})", R"({"styleColBandSize":1024.0})"},
      {R"(<w:tblStyleColBandSize w:val="2x"/>)", R"({"styleColBandSize":2.0})", R"({"styleColBandSize":2.0})"},
      {R"(<w:tblOverlap w:val="Never"/>)", "none", "none"},
      {R"(<w:tblOverlap w:val="never"/>)", R"({"overlap":"never"})", "none"},
      {R"(<w:shd/>)", "none", "{}"},
      {R"(<w:tblStyle w:val="Grid1"/><w:tblW w:w="5000" w:type="pct"/><w:jc w:val="center"/><w:tblLook w:val="04A0"/>)",
       R"({"width":{"value":5000.0,"type":"pct"},"justification":"center","styleId":"Grid1","look":{"firstColumn":true,"firstRow":true,"lastColumn":false,"lastRow":false,"noHBand":false,"noVBand":true,"value":"04A0"}})",
       R"({"width":{"value":5000.0,"type":"pct"},"justification":"center","styleId":"Grid1","look":{"firstColumn":true,"firstRow":true,"lastColumn":false,"lastRow":false,"noHBand":false,"noVBand":true,"value":"04A0"}})"},
  });
}

// The mask bits these cases show are 0x0020 first row, 0x0040 last row, 0x0080 first column,
// 0x0100 last column, 0x0200 no horizontal bands and 0x0400 no vertical bands. So 04A0 is 0x0400 +
// 0x0080 + 0x0020.
TEST(TablePropertiesReader, LookMasks) {
  auto look = [](std::string_view attributes) { return read_with(read_table_properties, "<w:tblLook " + std::string(attributes) + "/>"); };
  // A flag attribute beats its mask bit: 04A0 sets 0x0020, but firstRow="0" turns the first row
  // off.
  EXPECT_EQ(look(R"(w:val="04A0" w:firstRow="0")"),
            R"({"look":{"firstColumn":true,"firstRow":false,"lastColumn":false,"lastRow":false,"noHBand":false,"noVBand":true,"value":"04A0"}})");
  // Without w:val there is no mask to fill in the other flags, so only the attributes written
  // appear.
  EXPECT_EQ(look(R"(w:firstRow="1" w:noVBand="off")"), R"({"look":{"firstRow":true,"noVBand":false}})");
  // Capitals still mean off here, unlike the "FALSE" of w:bidiVisual.
  EXPECT_EQ(look(R"(w:lastRow="OFF")"), R"({"look":{"lastRow":false}})");
  EXPECT_EQ(look(R"(w:noHBand="")"), R"({"look":{"noHBand":true}})");
  EXPECT_EQ(look(""), R"({"look":{}})");
  // A 0x prefix is accepted for the mask and stays in the kept text.
  EXPECT_EQ(look(R"(w:val="0x0020")"),
            R"({"look":{"firstColumn":false,"firstRow":true,"lastColumn":false,"lastRow":false,"noHBand":false,"noVBand":false,"value":"0x0020"}})");
  // Text that is not hexadecimal is kept, but yields no flags at all rather than six false ones.
  EXPECT_EQ(look(R"(w:val="zz")"), R"({"look":{"value":"zz"}})");
  // Leading space and sign are passed over and the magnitude is used: 0x0600 sets both band bits,
  // whereas its two's complement would have 0x0400 clear.
  EXPECT_EQ(look(R"(w:val=" -0X0600")"),
            R"({"look":{"firstColumn":false,"firstRow":false,"lastColumn":false,"lastRow":false,"noHBand":true,"noVBand":true,"value":" -0X0600"}})");
  // Ten characters: the text keeps eight, the mask reads every digit (the last two set bit 0x80 of
  // the 0x...0080 value shifted in).
  EXPECT_EQ(look(R"(w:val="0000000080")"),
            R"({"look":{"firstColumn":true,"firstRow":false,"lastColumn":false,"lastRow":false,"noHBand":false,"noVBand":false,"value":"00000000"}})");
  // The letters are valid hexadecimal digits: 0x0BAD holds 0x0200, 0x0100, 0x0080 and 0x0020, but
  // neither 0x0400 nor 0x0040.
  EXPECT_EQ(look(R"(w:val="bad")"),
            R"({"look":{"firstColumn":true,"firstRow":true,"lastColumn":true,"lastRow":false,"noHBand":true,"noVBand":false,"value":"bad"}})");
  // Nine two-byte characters are cut to eight, so the limit counts characters; a limit of eight
  // bytes would leave four.
  EXPECT_EQ(look("w:val=\"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\""),
            "{\"look\":{\"value\":\"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\"}}");
}

// The floating position is read for stories only, and an anchor in the wrong case ("Page") is
// dropped without losing the offset beside it. Border elements that are not table edges, such as
// w:between and w:bar, are ignored, and an edge without w:val gets the style "none".
TEST(TablePropertiesReader, FloatingPositionBordersAndShading) {
  // For a fill, the story reader lets the theme colour replace the rgb value and keeps a tint only
  // beside a theme colour; the style reader keeps whatever is written.
  expect_all({
      {R"(<w:tblpPr w:horzAnchor="margin" w:vertAnchor="text" w:tblpXSpec="center" w:tblpY="1" w:leftFromText="180" w:rightFromText="180"/>)",
       R"({"floating":{"horzAnchor":"margin","vertAnchor":"text","tblpXSpec":"center","tblpY":1.0,"leftFromText":180.0,"rightFromText":180.0}})",
       "none"},
      {R"(<w:tblpPr w:horzAnchor="Page" w:tblpX="-120"/>)", R"({"floating":{"tblpX":-120.0}})", "none"},
      {R"(<w:tblpPr/>)", "none", "none"},
      {R"(<w:tblBorders><w:top w:val="single" w:sz="4"/><w:insideV w:val="nil"/><w:between w:val="single"/><w:tr2bl/></w:tblBorders>)",
       R"({"borders":{"top":{"style":"single","size":4.0},"insideV":{"style":"nil"},"tr2bl":{"style":"none"}}})",
       R"({"borders":{"top":{"style":"single","size":4.0},"insideV":{"style":"nil"},"tr2bl":{"style":"none"}}})"},
      {R"(<w:tblBorders><w:bar/></w:tblBorders>)", "none", R"({})"},
      {R"(<w:shd w:fill="FFFFFF" w:themeFill="background1"/>)", R"({"shading":{"fill":{"themeColor":"background1"}}})",
       R"({"shading":{"fill":{"rgb":"FFFFFF","themeColor":"background1"}}})"},
      {R"(<w:shd w:fill="FFFFFF" w:themeFillTint="99"/>)", R"({"shading":{"fill":{"rgb":"FFFFFF"}}})",
       R"({"shading":{"fill":{"rgb":"FFFFFF","themeTint":"99"}}})"},
      {R"(<w:shd w:color="auto" w:themeColor="text1" w:themeTint="" w:val="clear"/>)",
       R"({"shading":{"color":{"themeColor":"text1","themeTint":"","auto":true},"pattern":"clear"}})",
       R"({"shading":{"color":{"themeColor":"text1","themeTint":"","auto":true},"pattern":"clear"}})"},
  });
}

TEST(TablePropertiesReader, PropertyChanges) {
  auto changes = [](std::string_view children, std::optional<TableFormatting> current) {
    const XmlElement& tbl_pr = read_fixture("<w:tblPr>" + std::string(children) + "</w:tblPr>");
    auto c = read_table_property_change(&tbl_pr, current);
    return c ? json::to_json_text(*c) : "none";
  };
  EXPECT_EQ(changes("<w:tblPrChange/>", std::nullopt), "none");
  // Bad metadata is mended, not refused: the negative id becomes 0, the blank author "Unknown",
  // and the empty date is left out.
  EXPECT_EQ(changes(R"(<w:tblPrChange w:author=" " w:date="" w:id="-3"/>)", made<TableFormatting>([&](TableFormatting& r) {
    r.bidi = true;
  })),
            R"([{"type":"tablePropertyChange","info":{"id":0.0,"author":"Unknown"},"currentFormatting":{"bidi":true}}])");
  // Every change gets the same current formatting, and the empty inner w:tblPr of the second one
  // gives no previousFormatting key.
  EXPECT_EQ(changes(R"(<w:tblPrChange w:id="1" w:author="A"><w:tblPr><w:jc w:val="center"/></w:tblPr></w:tblPrChange>)"
                    R"(<w:tblPrChange w:id="2" w:author="B"><w:tblPr/></w:tblPrChange>)",
                    made<TableFormatting>([&](TableFormatting& r) { r.layout = "fixed"; })),
            R"([{"type":"tablePropertyChange","info":{"id":1.0,"author":"A"},"previousFormatting":{"justification":"center"},"currentFormatting":{"layout":"fixed"}},)"
            R"({"type":"tablePropertyChange","info":{"id":2.0,"author":"B"},"currentFormatting":{"layout":"fixed"}}])");
  EXPECT_EQ(read_table_property_change(nullptr, TableFormatting{}), std::nullopt);
}

TEST(TablePropertiesReader, ConditionalFormatFlags) {
  auto cnf = [](std::string_view attributes) {
    const XmlElement& e = read_fixture("<w:cnfStyle " + std::string(attributes) + "/>");
    auto c = read_conditional_format_style(&e);
    return c ? json::to_json_text(*c) : "none";
  };
  EXPECT_EQ(cnf(R"(w:val="100000000000")"),
            R"({"firstRow":true,"lastRow":false,"firstColumn":false,"lastColumn":false,"oddHBand":false,"evenHBand":false,"oddVBand":false,"evenVBand":false,"nwCell":false,"neCell":false,"swCell":false,"seCell":false})");
  // The digits do not follow the JSON key order: the fifth is oddVBand, although oddHBand is
  // written before it.
  EXPECT_EQ(cnf(R"(w:val="000010000000")"),
            R"({"firstRow":false,"lastRow":false,"firstColumn":false,"lastColumn":false,"oddHBand":false,"evenHBand":false,"oddVBand":true,"evenVBand":false,"nwCell":false,"neCell":false,"swCell":false,"seCell":false})");
  // The seventh digit would set oddHBand, but the attribute overrides it; firstRowFirstColumn
  // appears as nwCell.
  EXPECT_EQ(cnf(R"(w:val="000000100000" w:oddHBand="false" w:firstRowFirstColumn="1")"),
            R"({"firstRow":false,"lastRow":false,"firstColumn":false,"lastColumn":false,"oddHBand":false,"evenHBand":false,"oddVBand":false,"evenVBand":false,"nwCell":true,"neCell":false,"swCell":false,"seCell":false})");
  EXPECT_EQ(cnf(R"(w:val="10000000000")"), "none");
  // A mask must have exactly twelve digits. With thirteen it is ignored, and just the separate
  // attribute remains.
  EXPECT_EQ(cnf(R"(w:val="1000000000000" w:evenHBand="Off")"), R"({"evenHBand":false})");
  // Length and position count characters: the two-byte first one plus eleven digits make twelve,
  // and the 1 in second place sets lastRow. The literal is split because the hex escape would
  // otherwise swallow the digits after it.
  EXPECT_EQ(cnf("w:val=\"\xc3\xa9" "10000000000\""),
            R"({"firstRow":false,"lastRow":true,"firstColumn":false,"lastColumn":false,"oddHBand":false,"evenHBand":false,"oddVBand":false,"evenVBand":false,"nwCell":false,"neCell":false,"swCell":false,"seCell":false})");
  EXPECT_EQ(cnf(R"(w:lastRowLastColumn="yes")"), R"({"seCell":true})");
}

}  // namespace
}  // namespace qmd::docx::table_properties_reader_test
