// Records built by the property readers from whole property elements travel
// through every JSON form unchanged.
#include <gtest/gtest.h>


#include "docx_read/note_properties_reader.hpp"
#include "docx_read/property_values.hpp"
#include "docx_read/paragraph_properties_reader.hpp"
#include "docx_read/row_cell_properties_reader.hpp"
#include "docx_read/section_properties_reader.hpp"
#include "docx_read/table_properties_reader.hpp"
#include "support/property_record_helpers.hpp"
#include "support/xml_fixture.hpp"
#include "docx_model/property_changes_json.hpp"
#include "docx_model/run_property_change_json.hpp"
#include "docx_model/section_properties_json.hpp"
#include "docx_model/theme_json.hpp"

namespace qmd::docx::property_readers_round_trip_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

using testing::expect_round_trip;
using testing::read_fixture;

// Takes the optional as a reader returns it, so a record that was not read at all fails here and
// is not passed over.
template <class T>
void expect_present_round_trip(const std::optional<T>& record) {
  // A failed ASSERT leaves just this helper, before the dereference below; the test itself goes on
  // to the next record.
  ASSERT_TRUE(record.has_value());
  expect_round_trip(*record);
}

TEST(PropertyReadersRoundTrip, ReadRecordsTravelThroughEveryForm) {
  // Several values are an explicit 0, such as the hanging indent and the list level. A form that
  // dropped zeros as if they were absent would change the record.
  const XmlElement& ppr = read_fixture(
      R"(<w:pPr><w:jc w:val="center"/><w:spacing w:before="120" w:line="276" w:beforeAutospacing="1"/>)"
      R"(<w:ind w:left="720" w:hanging="0" w:hangingChars="100"/><w:pBdr><w:top w:val="single" w:sz="4" w:color="auto"/></w:pBdr>)"
      R"(<w:shd w:val="clear" w:fill="FFFF00" w:themeFill="accent1"/><w:tabs><w:tab w:val="left" w:pos="720" w:leader="dot"/></w:tabs>)"
      R"(<w:numPr><w:numId w:val="3"/><w:ilvl w:val="0"/></w:numPr><w:rPr><w:b/><w:color w:val="FF0000"/></w:rPr></w:pPr>)");
  expect_present_round_trip(read_paragraph_properties(&ppr, nullptr));

  // One element serves three readers: direct properties, style properties and the tracked change.
  // The tblPrChange holds the properties from before the change, the surrounding element the
  // present ones.
  const XmlElement& tbl_pr = read_fixture(
      R"(<w:tblPr><w:tblStyle w:val="Grid1"/><w:tblW w:w="5000" w:type="pct"/><w:jc w:val="start"/>)"
      R"(<w:tblLook w:val="04A0" w:firstRow="0"/><w:tblpPr w:horzAnchor="margin" w:tblpX="-120"/>)"
      R"(<w:tblCellMar><w:start w:w="108" w:type="dxa"/></w:tblCellMar><w:tblBorders><w:insideH w:val="single"/></w:tblBorders>)"
      R"(<w:shd w:color="auto" w:themeColor="text1" w:themeShade="BF"/><w:bidiVisual/><w:tblStyleRowBandSize w:val="1"/>)"
      R"(<w:tblPrChange w:id="2" w:author="B"><w:tblPr><w:jc w:val="center"/></w:tblPr></w:tblPrChange></w:tblPr>)");
  // Kept in a variable because the change reader below needs the present properties as well as the
  // element.
  const auto table = read_table_properties(&tbl_pr);
  expect_present_round_trip(table);
  expect_present_round_trip(read_style_table_properties(&tbl_pr));
  expect_present_round_trip(read_table_property_change(&tbl_pr, table));

  // Two kinds of tracked change sit in this row: w:ins marks the row itself as inserted,
  // trPrChange records its former properties. They are read by separate functions and give
  // separate records.
  const XmlElement& tr_pr = read_fixture(
      R"(<w:trPr><w:trHeight w:val="400" w:hRule="exact"/><w:cnfStyle w:val="100000000000"/><w:gridBefore w:val="1"/>)"
      R"(<w:wAfter w:w="5" w:type="auto"/><w:tblHeader/><w:ins w:id="3" w:author="C"/><w:trPrChange w:id="4"><w:trPr><w:cantSplit/></w:trPr></w:trPrChange></w:trPr>)");
  const auto row = read_row_properties(&tr_pr);
  expect_present_round_trip(row);
  expect_present_round_trip(read_style_row_properties(&tr_pr));
  // Unlike the table's reader, this one is given the change element itself. The child is
  // dereferenced unchecked, so the fixture has to contain a trPrChange; the cell's call below
  // needs its tcPrChange in the same way.
  expect_present_round_trip(read_row_property_change(*property_child(tr_pr, "trPrChange"), row));
  expect_present_round_trip(read_row_structural_change(&tr_pr));

  // The cellMerge element is what gives the structural change record here, as w:ins does for the
  // row.
  const XmlElement& tc_pr = read_fixture(
      R"(<w:tcPr><w:tcW w:w="2400" w:type="dxa"/><w:gridSpan w:val="2"/><w:vMerge w:val="restart"/><w:tcBorders><w:tl2br w:val="single"/></w:tcBorders>)"
      R"(<w:tcMar><w:left w:w="0" w:type="dxa"/></w:tcMar><w:shd w:fill="FF0000"/><w:noWrap/><w:cnfStyle w:firstRow="1"/>)"
      R"(<w:cellMerge w:vMerge="rest" w:vMergeOrig="cont"/><w:tcPrChange w:id="5"><w:tcPr><w:noWrap/></w:tcPr></w:tcPrChange></w:tcPr>)");
  const auto cell = read_cell_properties(&tc_pr);
  expect_present_round_trip(cell);
  expect_present_round_trip(read_style_cell_properties(&tc_pr));
  expect_present_round_trip(read_cell_property_change(*property_child(tc_pr, "tcPrChange"), cell));
  expect_present_round_trip(read_cell_structural_change(&tc_pr));

  // Mixes plain twips with lengths in inches and centimetres, a negative margin, a column without
  // a width and footnote ids of -1 and 0, so that unusual values pass through the JSON forms too.
  const XmlElement& sect_pr = read_fixture(
      R"(<w:sectPr><w:headerReference w:type="first" r:id="rId2"/><w:footerReference r:id="rId3"/>)"
      R"(<w:footnotePr><w:pos w:val="pageBottom"/><w:numFmt w:val="decimalZero" w:format="[1]"/><w:footnote w:id="-1"/><w:footnote w:id="0"/></w:footnotePr>)"
      R"(<w:pgSz w:w="8.5in" w:h="15840" w:orient="portrait"/><w:pgMar w:top="-720" w:left="1440" w:header="0.5in"/>)"
      R"(<w:cols w:space="720"><w:col w:w="3000"/><w:col/></w:cols><w15:footnoteColumns w:val="2"/>)"
      R"(<w:lnNumType w:countBy="5" w:distance="1cm" w:restart="newPage"/><w:pgNumType w:start="3" w:fmt="lowerRoman"/>)"
      R"(<w:pgBorders w:display="allPages"><w:top w:val="double"/></w:pgBorders><w:background w:color="FF0000"/>)"
      R"(<w:docGrid w:type="lines" w:linePitch="360"/><w:paperSrc w:first="7"/><w:titlePg/></w:sectPr>)");
  // The blank second section has no header or footer references of its own, which gives the
  // chaining a section to follow on from the first.
  std::vector<SectionProperties> sections{read_section_properties(sect_pr), SectionProperties{}};
  // Done before the round trip, so that whatever the chaining writes into the sections is carried
  // through the JSON forms as well.
  chain_section_references(sections);
  for (const auto& s : sections) expect_round_trip(s);
  // The defaults are built without any markup, so they are checked apart from the records read
  // above.
  expect_round_trip(default_section_properties());
}

}  // namespace
}  // namespace qmd::docx::property_readers_round_trip_test
