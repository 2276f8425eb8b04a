/*
 * Checks how the child elements of a w:sdtPr turn into SdtProperties. Each table row gives a
 * fragment of XML and the exact JSON expected for it, so key order, number form and the absence of
 * a key all count. The rows pass through read(), which also checks the raw XML kept beside the
 * parsed values and then removes it before the JSON is written. The last test calls the reader
 * directly, for null input and for the end properties.
 */
#include "docx_read/content_control_reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/xml_fixture.hpp"
#include "docx_model/content_control_properties_json.hpp"
#include "docx_model/theme_json.hpp"

namespace qmd::docx::content_control_reader_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

using testing::read_fixture;

struct Case {
  std::string xml;   // the children of a w:sdtPr
  std::string json;  // the properties without rawPropertiesXml
};

// The raw XML is compared with the input text, so a case has to be written the way the serialiser
// writes it: double quotes and self-closed empty elements. An empty string shows the difference,
// since the open and close tags of the fixture come back as <w:sdtPr/>.
std::string read(const std::string& children) {
  const XmlElement& pr = read_fixture("<w:sdtPr>" + children + "</w:sdtPr>");
  SdtProperties p = read_sdt_properties(&pr, nullptr, nullptr);
  EXPECT_EQ(p.raw_properties_xml, children.empty() ? "<w:sdtPr/>" : "<w:sdtPr>" + children + "</w:sdtPr>");
  // Without this reset the raw text would appear in the JSON of every case.
  p.raw_properties_xml.reset();
  return json::to_json_text(p);
}

// With no kind element the kind is richText, and a repeatingSection or repeatingSectionItem wins
// over a richText or group beside it. An id is read from its leading number, so "-12x" gives -12
// and "x" gives no id. A missing w:val differs by element: alias is left out, lock becomes
// "unlocked" and temporary becomes true, while an empty tag is kept as "".
TEST(ContentControlReader, KindAndIdentity) {
  const Case cases[] = {
      {"", R"({"sdtType":"richText"})"},
      {R"(<w:alias w:val="Name"/><w:text/>)", R"({"sdtType":"plainText","alias":"Name","multiLine":false})"},
      {R"(<w:richText/><w15:repeatingSection/>)", R"({"sdtType":"repeatingSection","repeatingSection":true})"},
      {R"(<w15:repeatingSectionItem/><w:group/>)", R"({"sdtType":"repeatingSectionItem","repeatingSectionItem":true})"},
      {R"(<w:docPartObj><w:docPartGallery w:val="Table of Contents"/><w:docPartUnique/></w:docPartObj>)",
       R"({"sdtType":"buildingBlockGallery","gallery":{"gallery":"Table of Contents","unique":true}})"},
      {R"(<w:id w:val="-12x"/><w:tag w:val=""/><w:alias/><w:lock/>)", R"({"sdtType":"richText","id":-12.0,"tag":"","lock":"unlocked"})"},
      {R"(<w:id w:val="x"/><w:lock w:val="sdtLocked"/><w:temporary w:val="off"/>)",
       R"({"sdtType":"richText","lock":"sdtLocked","temporary":false})"},
      {R"(<w15:tag w15:val="own"/><w:placeholder><w:docPart w:val="DefaultPlaceholder"/></w:placeholder><w:temporary/>)",
       R"({"sdtType":"richText","tag":"own","placeholder":"DefaultPlaceholder","temporary":true})"},
      {R"(<w:text w:multiLine="TRUE"/>)", R"({"sdtType":"plainText","multiLine":true})"},
      {R"(<w:dataBinding w:xpath="/a" w:storeItemID="{1}"/><w:rPr><w:b/></w:rPr>)",
       R"({"sdtType":"richText","runProperties":{"bold":true},"dataBinding":{"xpath":"/a","storeItemID":"{1}"}})"},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.xml), c.json) << c.xml;
}

// Label and tabIndex take whole numbers from 0 and below 4294967296, with hex allowed: "0x10"
// gives 16, while "-1", "1.5" and 4294967296 itself are dropped. A label without a value is 0. A
// second color that is no hex value leaves no color at all, even after a good first one.
// Appearance is matched by case, so "Tags" is dropped, yet "FALSE" still reads as false.
TEST(ContentControlReader, ValueRules) {
  const Case cases[] = {
      {R"(<w:showingPlcHdr/>)", R"({"sdtType":"richText","showingPlaceholder":true})"},
      {R"(<w:showingPlcHdr w:val="FALSE"/>)", R"({"sdtType":"richText","showingPlaceholder":false})"},
      {R"(<w:label w:val="12"/><w:tabIndex w:val="0x10"/>)", R"({"sdtType":"richText","label":12.0,"tabIndex":16.0})"},
      {R"(<w:label w:val="-1"/><w:tabIndex w:val="1.5"/>)", R"({"sdtType":"richText"})"},
      {R"(<w:label/><w:tabIndex w:val="4294967296"/>)", R"({"sdtType":"richText","label":0.0})"},
      {R"(<w15:color w:val="ff0000"/>)", R"({"sdtType":"richText","color":{"rgb":"ff0000"}})"},
      {R"(<w15:color w:val="ff0000"/><w15:color w:val="red"/>)", R"({"sdtType":"richText"})"},
      {R"(<w15:appearance w15:val="Tags"/>)", R"({"sdtType":"richText"})"},
      {R"(<w15:appearance w15:val="hidden"/>)", R"({"sdtType":"richText","appearance":"hidden"})"},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.xml), c.json) << c.xml;
}

// The selected index counts from 0, so lastValue "b" on the second item gives 1; "z" matches no
// item and leaves just the selected value. Showing the placeholder enters the control state of a
// list but not that of a date. For w14:checked the value "1" means checked and "true" does not,
// unlike the on/off values of the w: elements above.
TEST(ContentControlReader, ListsDatesAndCheckBoxes) {
  const Case cases[] = {
      {R"(<w:showingPlcHdr/><w:dropDownList w:lastValue="b"><w:listItem w:displayText="A" w:value="a"/><w:listItem w:value="b"/><w:other/></w:dropDownList>)",
       R"({"sdtType":"dropDownList","showingPlaceholder":true,"listItems":[{"displayText":"A","value":"a"},{"displayText":"","value":"b"}],)"
       R"("listLastValue":"b","controlState":{"selectedIndex":1.0,"selectedValue":"b","placeholder":true}})"},
      {R"(<w:comboBox w:lastValue="z"><w:listItem w:value="a"/></w:comboBox>)",
       R"({"sdtType":"comboBox","listItems":[{"displayText":"","value":"a"}],"listLastValue":"z","controlState":{"selectedValue":"z"}})"},
      {R"(<w:comboBox/>)", R"({"sdtType":"comboBox","listItems":[],"controlState":{}})"},
      {R"(<w:date><w:dateFormat w:val="d/M/yyyy"/><w:lid w:val="en-GB"/><w:calendar/><w:storeMappedDataAs w:val="dateTime"/></w:date><w:showingPlcHdr/>)",
       R"({"sdtType":"date","showingPlaceholder":true,"dateFormat":"d/M/yyyy","dateState":{"format":"d/M/yyyy","language":"en-GB","calendar":"","storageFormat":"dateTime"},"controlState":{}})"},
      {R"(<w:date w:fullDate="2024-02-03T00:00:00Z"><w:storeMappedDataAs w:val="Text"/></w:date>)",
       R"({"sdtType":"date","dateState":{"fullDate":"2024-02-03T00:00:00Z"},"controlState":{"value":"2024-02-03T00:00:00Z"}})"},
      {R"(<w14:checkbox><w14:checked w14:val="true"/><w14:checkedState w14:val="2612" w14:font="MS Gothic"/><w14:uncheckedState w14:val="2610"/></w14:checkbox>)",
       R"({"sdtType":"checkbox","checked":false,"checkedState":{"value":"2612","font":"MS Gothic"},"uncheckedState":{"value":"2610"},"controlState":{"checked":false}})"},
      {R"(<w14:checkbox><w14:checked w14:val="1"/></w14:checkbox>)",
       R"({"sdtType":"checkbox","checked":true,"controlState":{"checked":true}})"},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.xml), c.json) << c.xml;
}

TEST(ContentControlReader, VerbatimElements) {
  EXPECT_EQ(json::to_json_text(read_sdt_properties(nullptr, nullptr, nullptr)), R"({"sdtType":"richText"})");
  // The apostrophe comes back as &apos;, which shows that the kept XML is written anew from the
  // tree and is not a copy of the source bytes.
  const XmlElement& end = read_fixture(R"(<w:sdtEndPr><w:rPr><w:rFonts w:ascii="O'Neil"/></w:rPr></w:sdtEndPr>)");
  EXPECT_EQ(read_sdt_properties(nullptr, &end, nullptr).raw_end_properties_xml,
            R"(<w:sdtEndPr><w:rPr><w:rFonts w:ascii="O&apos;Neil"/></w:rPr></w:sdtEndPr>)");
}

}  // namespace
}  // namespace qmd::docx::content_control_reader_test
