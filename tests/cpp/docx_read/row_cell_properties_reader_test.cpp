/*
 * Runs table row and table cell children through two readers each, one for the story and one for
 * styles, and pins where the two differ. Roughly, the story readers leave out values that say
 * nothing new, such as a switch turned off, while the style readers keep what was written. The
 * later tests cover tracked changes: property changes that pair previous with current formatting,
 * and structural changes such as an inserted row or a merged cell. Results are compared as exact
 * JSON text, with "none" for an absent record.
 */
#include "docx_read/row_cell_properties_reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/xml_fixture.hpp"
#include "docx_model/property_changes_json.hpp"
#include "support/made_record.hpp"

namespace qmd::docx::row_cell_properties_reader_test {

using qmd::testing::made;

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

using testing::read_fixture;

// Works with any reader that takes an element pointer and returns an optional record, so row, cell
// and structural readers share it.
template <class Reader>
std::string read_with(Reader reader, std::string_view root, std::string_view children) {
  // The root name must carry its prefix, as in "w:trPr", because it is pasted into both tags
  // unchanged.
  const XmlElement& e = read_fixture("<" + std::string(root) + ">" + std::string(children) + "</" + std::string(root) + ">");
  auto f = reader(&e);
  return f ? json::to_json_text(*f) : "none";
}

// One input with two expected results, so a difference between the readers shows within a single
// row.
struct Case {
  std::string xml;
  const char* story;
  const char* style;
};

TEST(RowPropertiesReader, StoryAndStyleRows) {
  // Grid counts are cut to whole numbers, 3.7 giving 3, and kept from 0 to 16384; 16385 and -1 are
  // dropped. An unreadable width gives the story a zero dxa width but gives the style none. A
  // height of 0 is dropped by both, and a height of -5 leaves the style an empty record where the
  // story has nothing. The twelve digits of cnfStyle map to twelve flags, read for the story
  // alone.
  const Case cases[] = {
      {"", "none", "none"},
      {R"(<w:trHeight w:val="400" w:hRule="exact"/>)", R"({"height":{"value":400.0,"type":"dxa"},"heightRule":"exact"})",
       R"({"height":{"value":400.0,"type":"dxa"},"heightRule":"exact"})"},
      {R"(<w:trHeight w:val="0" w:hRule="exact"/>)", R"({"heightRule":"exact"})", R"({"heightRule":"exact"})"},
      {R"(<w:trHeight w:hRule="Exact"/>)", "none", R"({"heightRule":"Exact"})"},
      {R"(<w:trHeight w:val="-5"/>)", "none", "{}"},
      {"<w:tblHeader/>", R"({"header":true})", R"({"header":true})"},
      {R"(<w:tblHeader w:val="false"/>)", "none", R"({"header":false})"},
      {R"(<w:tblHeader w:val="no"/>)", R"({"header":true})", R"({"header":true})"},
      {R"(<w:cantSplit w:val="0"/><w:hidden w:val="off"/>)", "none", R"({"cantSplit":false,"hidden":false})"},
      {R"(<w:jc w:val="end"/>)", "none", "none"},
      {R"(<w:jc w:val="center"/>)", R"({"justification":"center"})", R"({"justification":"center"})"},
      {R"(<w:gridBefore w:val="0"/><w:gridAfter w:val="16384"/>)", R"({"gridBefore":0.0,"gridAfter":16384.0})",
       R"({"gridBefore":0.0,"gridAfter":16384.0})"},
      {R"(<w:gridBefore w:val="16385"/><w:gridAfter w:val="-1"/>)", "none", "none"},
      {R"(<w:gridBefore w:val="3.7"/>)", R"({"gridBefore":3.0})", R"({"gridBefore":3.0})"},
      {R"(<w:wBefore w:w="100" w:type="pct"/><w:wAfter w:w="x"/>)",
       R"({"widthBefore":{"value":100.0,"type":"pct"},"widthAfter":{"value":0.0,"type":"dxa"}})",
       R"({"widthBefore":{"value":100.0,"type":"pct"}})"},
      {R"(<w:cnfStyle w:val="100000000000"/>)",
       R"({"conditionalFormat":{"firstRow":true,"lastRow":false,"firstColumn":false,"lastColumn":false,"oddHBand":false,"evenHBand":false,"oddVBand":false,"evenVBand":false,"nwCell":false,"neCell":false,"swCell":false,"seCell":false}})",
       "none"},
      {R"(<w:ins w:id="1" w:author="A"/><w:tblCellSpacing w:w="10"/>)", "none", "none"},
  };
  for (const Case& c : cases) {
    // The story reader accepts "exact" but not "Exact" as a height rule, while the style reader
    // passes the text through. Likewise tblHeader set to false is absent here and an explicit
    // false for the style.
    EXPECT_EQ(read_with(read_row_properties, "w:trPr", c.xml), c.story) << "story: " << c.xml;
    EXPECT_EQ(read_with(read_style_row_properties, "w:trPr", c.xml), c.style) << "style: " << c.xml;
  }
}

TEST(CellPropertiesReader, StoryAndStyleCells) {
  // A vMerge that is not exactly "restart" means continue, even "Restart" or no value. A gridSpan
  // of 1 or -4 is dropped for the story and kept for the style. The theme shade of a fill is
  // likewise only in the style result. A cnfStyle given by named attributes yields just the flags
  // it names, unlike the digit form, which yields all twelve.
  const Case cases[] = {
      {"", "none", "none"},
      {R"(<w:vMerge/>)", R"({"vMerge":"continue"})", R"({"vMerge":"continue"})"},
      {R"(<w:vMerge w:val="restart"/>)", R"({"vMerge":"restart"})", R"({"vMerge":"restart"})"},
      {R"(<w:vMerge w:val="Restart"/>)", R"({"vMerge":"continue"})", R"({"vMerge":"continue"})"},
      {R"(<w:gridSpan w:val="1"/>)", "none", R"({"gridSpan":1.0})"},
      {R"(<w:gridSpan w:val="2"/>)", R"({"gridSpan":2.0})", R"({"gridSpan":2.0})"},
      {R"(<w:gridSpan w:val="-4"/>)", "none", R"({"gridSpan":-4.0})"},
      {R"(<w:vAlign w:val="both"/>)", "none", "none"},
      {R"(<w:vAlign w:val="bottom"/><w:textDirection w:val="btLr"/>)",
       R"({"verticalAlign":"bottom","textDirection":"btLr"})", R"({"verticalAlign":"bottom","textDirection":"btLr"})"},
      {R"(<w:textDirection w:val=""/>)", "none", "none"},
      {R"(<w:noWrap w:val="0"/>)", "none", R"({"noWrap":false})"},
      {R"(<w:noWrap w:val="off"/><w:tcFitText/><w:hideMark w:val="x"/>)", R"({"fitText":true,"hideMark":true})",
       R"({"fitText":true,"noWrap":false,"hideMark":true})"},
      {R"(<w:tcW w:w="2400" w:type="dxa"/><w:tcMar><w:left w:w="0" w:type="dxa"/></w:tcMar>)",
       R"({"width":{"value":2400.0,"type":"dxa"},"margins":{"left":{"value":0.0,"type":"dxa"}}})",
       R"({"width":{"value":2400.0,"type":"dxa"},"margins":{"left":{"value":0.0,"type":"dxa"}}})"},
      {R"(<w:tcW w:w="x"/>)", R"({"width":{"value":0.0,"type":"dxa"}})", "{}"},
      {R"(<w:tcBorders><w:tl2br w:val="single"/></w:tcBorders><w:shd w:fill="FF0000" w:themeFillShade="80"/>)",
       R"({"borders":{"tl2br":{"style":"single"}},"shading":{"fill":{"rgb":"FF0000"}}})",
       R"({"borders":{"tl2br":{"style":"single"}},"shading":{"fill":{"rgb":"FF0000","themeShade":"80"}}})"},
      {R"(<w:cnfStyle w:firstRow="1"/>)", R"({"conditionalFormat":{"firstRow":true}})", "none"},
      {R"(<w:cellMerge w:vMerge="rest"/>)", "none", "none"},
  };
  for (const Case& c : cases) {
    // An unreadable tcW gives a zero width here but an empty record, "{}", from the style reader
    // below.
    EXPECT_EQ(read_with(read_cell_properties, "w:tcPr", c.xml), c.story) << "story: " << c.xml;
    EXPECT_EQ(read_with(read_style_cell_properties, "w:tcPr", c.xml), c.style) << "style: " << c.xml;
  }
}

TEST(RowCellPropertiesReader, PropertyChanges) {
  // The change element is the root itself, not a child of w:trPr, so read_with does not fit. The
  // current formatting comes from the caller, since the change element holds only the previous
  // one.
  auto row_change = [](std::string_view xml, std::optional<TableRowFormatting> current) {
    const XmlElement& e = read_fixture(xml);
    auto c = read_row_property_change(e, current);
    return c ? json::to_json_text(*c) : "none";
  };
  auto cell_change = [](std::string_view xml, std::optional<TableCellFormatting> current) {
    const XmlElement& e = read_fixture(xml);
    auto c = read_cell_property_change(e, current);
    return c ? json::to_json_text(*c) : "none";
  };
  EXPECT_EQ(row_change(R"(<w:trPrChange w:id="3" w:author="A"><w:trPr><w:cantSplit/></w:trPr></w:trPrChange>)", std::nullopt),
            R"({"type":"tableRowPropertyChange","info":{"id":3.0,"author":"A"},"previousFormatting":{"cantSplit":true}})");
  // With neither previous nor current formatting there is nothing to report, and the id and author
  // alone do not make a record.
  EXPECT_EQ(row_change(R"(<w:trPrChange w:id="3" w:author="A"/>)", std::nullopt), "none");
  // The previous formatting follows the story rules: a header switched off leaves nothing, so the
  // whole change is absent.
  EXPECT_EQ(row_change(R"(<w:trPrChange><w:trPr><w:tblHeader w:val="0"/></w:trPr></w:trPrChange>)", std::nullopt), "none");
  // The empty w:tcPr gives no previousFormatting, but the current formatting alone is enough for a
  // record.
  EXPECT_EQ(cell_change(R"(<w:tcPrChange w:id="1"><w:tcPr/></w:tcPrChange>)", made<TableCellFormatting>([&](TableCellFormatting& r) {
    r.grid_span = 2;
  })),
            R"({"type":"tableCellPropertyChange","info":{"id":1.0,"author":"Unknown"},"currentFormatting":{"gridSpan":2.0}})");
}

TEST(RowCellPropertiesReader, StructuralChanges) {
  auto row = [](std::string_view children) {
    return read_with(read_row_structural_change, "w:trPr", children);
  };
  auto cell = [](std::string_view children) {
    return read_with(read_cell_structural_change, "w:tcPr", children);
  };
  // An insertion wins over a deletion whatever their order in the document, here with w:del first.
  EXPECT_EQ(row(R"(<w:del w:id="2" w:author="B"/><w:ins w:id="1" w:author="A" w:date="d"/>)"),
            R"({"type":"tableRowInsertion","info":{"id":1.0,"author":"A","date":"d"}})");
  EXPECT_EQ(row(R"(<w:del w:id="2" w:author="B"/>)"), R"({"type":"tableRowDeletion","info":{"id":2.0,"author":"B"}})");
  EXPECT_EQ(row(""), "none");
  // A deletion outranks a merge that comes before it, and the merge's values are not carried over.
  EXPECT_EQ(cell(R"(<w:cellMerge w:vMerge="rest"/><w:cellDel w:author="C"/>)"),
            R"({"type":"tableCellDeletion","info":{"id":0.0,"author":"C"}})");
  EXPECT_EQ(cell(R"(<w:cellMerge w:vMerge="rest" w:vMergeOrig="cont"/>)"),
            R"({"type":"tableCellMerge","info":{"id":0.0,"author":"Unknown"},"vMerge":"rest","vMergeOrig":"cont"})");
  // Only the short forms "rest" and "cont" are recorded. Other spellings are dropped, but the
  // merge itself is still reported.
  EXPECT_EQ(cell(R"(<w:cellMerge w:vMerge="continue" w:vMergeOrig="restart"/>)"),
            R"({"type":"tableCellMerge","info":{"id":0.0,"author":"Unknown"}})");
  // An inserted cell wins over a deleted one, as with rows.
  EXPECT_EQ(cell(R"(<w:cellIns w:id="4" w:author="D"/><w:cellDel/>)"),
            R"({"type":"tableCellInsertion","info":{"id":4.0,"author":"D"}})");
  EXPECT_EQ(read_row_structural_change(nullptr), std::nullopt);
}

}  // namespace
}  // namespace qmd::docx::row_cell_properties_reader_test
