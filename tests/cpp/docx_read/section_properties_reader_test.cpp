/*
 * Checks how w:sectPr and the footnote and endnote property elements are read, how sections take
 * over header and footer references from earlier ones, and what the default section contains. Most
 * cases read an XML fragment and compare the complete JSON text, where an unusable value shows up
 * as an absent field. The chaining tests instead build SectionProperties in memory, pass them to
 * chain_section_references and look at the sections changed in place.
 */
#include "docx_read/section_properties_reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "docx_read/note_properties_reader.hpp"
#include "support/xml_fixture.hpp"
#include "docx_model/section_properties_json.hpp"

namespace qmd::docx::section_properties_reader_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

using testing::read_fixture;

// Supplies the w:sectPr around the children, so an empty string reads an empty section and gives
// "{}".
std::string read(std::string_view children) {
  const XmlElement& e = read_fixture("<w:sectPr>" + std::string(children) + "</w:sectPr>");
  return json::to_json_text(read_section_properties(e));
}

struct Case {
  std::string xml;
  const char* json;
};

void expect_all(std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(read(c.xml), c.json) << c.xml;
}

TEST(SectionPropertiesReader, PageSizeAndMarginsInEveryUnit) {
  // Lengths are normalised to 1440 units per inch: 8.5in, 215.9mm, 21.59cm, 612pt and 51pc all
  // give 12240, and 1.5pi gives 360. A bare number must be whole and may carry a plus sign, but
  // "+1in", "1." and ".5in" are dropped. Page sizes and the left margin refuse negative values,
  // while the top and bottom margins accept them.
  expect_all({
      {"", "{}"},
      {R"(<w:pgSz w:w="12240" w:h=" 15840 "/>)", R"({"pageWidth":12240.0,"pageHeight":15840.0})"},
      {R"(<w:pgSz w:w="8.5in" w:h="215.9mm"/>)", R"({"pageWidth":12240.0,"pageHeight":12240.0})"},
      {R"(<w:pgSz w:w="21.59cm" w:h="612pt"/>)", R"({"pageWidth":12240.0,"pageHeight":12240.0})"},
      {R"(<w:pgSz w:w="51pc" w:h="1.5pi"/>)", R"({"pageWidth":12240.0,"pageHeight":360.0})"},
      {R"(<w:pgSz w:w="12240.5" w:h="+12240"/>)", R"({"pageHeight":12240.0})"},
      {R"(<w:pgSz w:w="-12240" w:h="+1in" w:orient="Landscape"/>)", "{}"},
      {R"(<w:pgSz w:orient="landscape"/>)", R"({"orientation":"landscape"})"},
      {R"(<w:pgMar w:top="-720" w:bottom="-0.5in" w:left="-720" w:right="1." w:header=".5in" w:footer="720" w:gutter="0"/>)",
       R"({"marginTop":-720.0,"marginBottom":-720.0,"footerDistance":720.0,"gutter":0.0})"},
  });
}

TEST(SectionPropertiesReader, ColumnsStartAlignmentAndSwitches) {
  // An explicit w:num wins over the number of w:col children, so three columns can stand beside a
  // count of 2; without it the children are counted. Switches differ in what they write:
  // equalWidth appears only when false, separator only when true, and titlePg either way. An
  // unknown switch value such as "x" counts as true. Only the first w:type is looked at, so
  // "nextpage" is not rescued by the valid "oddPage" after it.
  expect_all({
      {R"(<w:cols w:num="2"><w:col w:w="3000" w:space="720"/><w:col/><w:col w:w="1in"/></w:cols>)",
       R"({"columnCount":2.0,"columns":[{"width":3000.0,"space":720.0},{},{"width":1440.0}]})"},
      {R"(<w:cols w:space="720"><w:col/><w:col/><w:col/></w:cols>)",
       R"({"columnCount":3.0,"columnSpace":720.0,"columns":[{},{},{}]})"},
      {R"(<w:cols w:num="x"/>)", "{}"},
      {R"(<w:cols w:num="99999999999"/>)", R"({"columnCount":99999999999.0})"},
      {R"(<w:cols w:equalWidth="0" w:sep="1"/>)", R"({"equalWidth":false,"separator":true})"},
      {R"(<w:cols w:equalWidth="on" w:sep="0"/>)", "{}"},
      {R"(<w15:footnoteColumns w:val="2"/>)", R"({"footnoteColumns":2.0})"},
      {R"(<w15:footnoteColumns w:val="0"/>)", "{}"},
      {R"(<w:type w:val="NextPage"/><w:vAlign w:val="both"/>)", R"({"verticalAlign":"both"})"},
      {R"(<w:type w:val="nextpage"/><w:type w:val="oddPage"/>)", "{}"},
      {R"(<w:type w:val="evenPage"/>)", R"({"sectionStart":"evenPage"})"},
      {R"(<w:titlePg w:val="0"/><w:bidi/><w:evenAndOddHeaders w:val="x"/>)",
       R"({"bidi":true,"titlePg":false,"evenAndOddHeaders":true})"},
      {R"(<w:paperSrc w:first="7" w:other="x"/>)", R"({"paperSrcFirst":7.0})"},
  });
}

TEST(SectionPropertiesReader, LineNumberingPageNumberingGridBordersAndBackground) {
  // For line numbers, page numbers, the grid and borders, an element with nothing usable still
  // leaves an empty object, which records that it was there. Footnote properties with nothing
  // usable vanish instead. Empty strings are kept for the number format, the theme tint and the
  // background color, but the color "auto" is left out. Borders are written in a fixed order, so
  // top comes before left although the XML has them the other way round.
  expect_all({
      {R"(<w:lnNumType w:countBy="5" w:start="1" w:distance="0.25in" w:restart="newPage"/>)",
       R"({"lineNumbers":{"start":1.0,"countBy":5.0,"distance":360.0,"restart":"newPage"}})"},
      {R"(<w:lnNumType w:restart="NewPage"/>)", R"({"lineNumbers":{}})"},
      {R"(<w:pgNumType/>)", R"({"pageNumbering":{}})"},
      {R"(<w:pgNumType w:start="3" w:fmt="" w:chapStyle="1" w:chapSep="hyphen"/>)",
       R"({"pageNumbering":{"start":3.0,"format":"","chapterStyle":1.0,"chapterSeparator":"hyphen"}})"},
      {R"(<w:docGrid w:type="lines" w:linePitch="360" w:charSpace="-1"/>)",
       R"({"docGrid":{"type":"lines","linePitch":360.0,"charSpace":-1.0}})"},
      {R"(<w:docGrid w:type="Lines"/>)", R"({"docGrid":{}})"},
      {R"(<w:pgBorders/>)", R"({"pageBorders":{}})"},
      {R"(<w:pgBorders w:display="AllPages" w:offsetFrom="page" w:zOrder="back"><w:left w:val="single" w:sz="4" w:space="24"/><w:top w:val="double"/></w:pgBorders>)",
       R"({"pageBorders":{"top":{"style":"double"},"left":{"style":"single","size":4.0,"space":24.0},"offsetFrom":"page","zOrder":"back"}})"},
      {R"(<w:background w:color="auto" w:themeColor="accent1" w:themeTint=""/>)",
       R"({"background":{"themeColor":"accent1","themeTint":""}})"},
      {R"(<w:background w:color=""/>)", R"({"background":{"color":{"rgb":""}}})"},
      {R"(<w:footnotePr><w:numFmt w:val="decimalZero"/></w:footnotePr>)", "{}"},
      {R"(<w:footnotePr><w:pos w:val="pageBottom"/></w:footnotePr><w:endnotePr><w:pos w:val="pageBottom"/><w:numStart w:val="2"/></w:endnotePr>)",
       R"({"footnotePr":{"position":"pageBottom"},"endnotePr":{"numStart":2.0}})"},
  });
}

TEST(SectionPropertiesReader, HeaderAndFooterReferences) {
  // Any reference type is expected in its normalised form, so "odd" becomes "default". A missing
  // r:id becomes an empty string, and two references of the same type are both kept in document
  // order.
  expect_all({
      {R"(<w:headerReference w:type="odd"/><w:footerReference r:id="rId9" w:type="even"/><w:headerReference w:type="first" r:id="rId2"/><w:headerReference w:type="first" r:id="rId3"/>)",
       R"({"headerReferences":[{"type":"default","rId":""},{"type":"first","rId":"rId2"},{"type":"first","rId":"rId3"}],"footerReferences":[{"type":"even","rId":"rId9"}]})"},
  });
  // Wraps the references in an optional, because a section without any list differs from one with
  // an empty list.
  auto refs = [](std::vector<StoryReference> v) { return std::optional<StoryReferenceList>(StoryReferenceList(std::move(v))); };
  std::vector<SectionProperties> sections(3);
  sections[0].header_references = refs({{"default", "h1"}});
  sections[1].header_references = refs({{"first", "h2"}});
  sections[0].footer_references = refs({{"default", "f1"}, {"default", "f2"}});
  // Works from the first section to the last, each taking the reference types it lacks from the
  // one before. Section 1 keeps its own "first" at the front and gains h1 behind it; having no
  // footers, it takes f1 and f2 together, though they share a type. Section 2 has nothing of its
  // own and so ends up equal to the already completed section 1.
  chain_section_references(sections);
  EXPECT_EQ(json::to_json_text(sections[1]),
            R"({"headerReferences":[{"type":"first","rId":"h2"},{"type":"default","rId":"h1"}],"footerReferences":[{"type":"default","rId":"f1"},{"type":"default","rId":"f2"}]})");
  EXPECT_EQ(json::to_json_text(sections[2]), json::to_json_text(sections[1]));

  std::vector<SectionProperties> one(1);
  // With no earlier section to take from, a single section stays without references, and an empty
  // vector must be accepted too.
  chain_section_references(one);
  EXPECT_EQ(json::to_json_text(one[0]), "{}");
  std::vector<SectionProperties> none;
  chain_section_references(none);

  std::optional<StoryReferenceList> target;
  // Adding an empty list must not turn an absent target into a present one. In the second call a
  // type that the target already has blocks the source's entry, so "x" is not added.
  add_missing_story_references(target, refs({}));
  EXPECT_FALSE(target.has_value());
  target = refs({{"even", "e"}});
  add_missing_story_references(target, refs({{"even", "x"}}));
  EXPECT_EQ(target->to_vector(), (std::vector<StoryReference>{{"even", "e"}}));
}

TEST(SectionPropertiesReader, ChainingManySectionsSharesTheirReferences) {
  // One section with many references followed by many sections that each
  // add one of another type: every section ends with all of them.
  std::vector<StoryReference> many;
  // Giving each of the 4000 sections its own copy of 2000 references would mean about eight
  // million entries, so the sizes here make copying costly.
  for (int i = 0; i < 2000; ++i) many.push_back({"default", "r" + std::to_string(i)});
  std::vector<SectionProperties> sections(4000);
  sections[0].header_references = StoryReferenceList(many);
  for (size_t i = 1; i < sections.size(); ++i) {
    if (i % 2) sections[i].header_references = StoryReferenceList(std::vector<StoryReference>{{"first", "f"}});
  }
  chain_section_references(sections);
  // The count is the 2000 "default" references plus one "first". The section's own reference comes
  // first and the inherited ones follow in order, which puts r1999 at the end.
  EXPECT_EQ(sections.back().header_references->size(), 2001u);
  EXPECT_EQ(sections[1].header_references->to_vector().back().r_id, "r1999");
}

TEST(SectionPropertiesReader, DefaultSection) {
  // At 1440 units per inch this is a page of 8.5 by 11 inches with one-inch margins. The value is
  // then read back from its JSON and must compare equal, so a default that is written but not read
  // again would fail.
  const SectionProperties d = default_section_properties();
  EXPECT_EQ(json::to_json_text(d),
            R"({"pageWidth":12240.0,"pageHeight":15840.0,"orientation":"portrait","marginTop":1440.0,"marginBottom":1440.0,)"
            R"("marginLeft":1440.0,"marginRight":1440.0,"headerDistance":720.0,"footerDistance":720.0,"gutter":0.0,)"
            R"("columnCount":1.0,"columnSpace":720.0,"equalWidth":true,"sectionStart":"nextPage","verticalAlign":"top"})");
  auto back = json::read_json_value<SectionProperties>(json::to_json_value(d));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, d);
}

// The element name and the kind are passed separately; callers must keep them in step, as the kind
// is what the reader is told.
std::string notes(std::string_view root, std::string_view children, NoteKind kind) {
  const XmlElement& e = read_fixture("<" + std::string(root) + ">" + std::string(children) + "</" + std::string(root) + ">");
  return json::to_json_text(read_note_properties(e, kind));
}

TEST(NotePropertiesReader, PositionsFormatsAndRestarts) {
  const auto fn = NoteKind::footnote;
  const auto en = NoteKind::endnote;
  // The same position is judged by note kind: "pageBottom" holds for footnotes and is dropped for
  // endnotes. A custom format survives when its "decimalZero" number format is dropped, but an
  // empty one is left out. The start number is read leniently, so " -2x" gives -2, while "x" has
  // no leading digits and gives nothing.
  EXPECT_EQ(notes("w:footnotePr", R"(<w:pos w:val="pageBottom"/>)", fn), R"({"position":"pageBottom"})");
  EXPECT_EQ(notes("w:endnotePr", R"(<w:pos w:val="pageBottom"/>)", en), "{}");
  EXPECT_EQ(notes("w:endnotePr", R"(<w:pos w:val="sectEnd"/><w:numRestart w:val="eachPage"/>)", en),
            R"({"position":"sectEnd","numRestart":"eachPage"})");
  EXPECT_EQ(notes("w:footnotePr", R"(<w:numFmt w:val="decimalZero" w:format="[1]"/>)", fn),
            R"({"customNumberFormat":"[1]"})");
  EXPECT_EQ(notes("w:footnotePr", R"(<w:numFmt w:val="lowerRoman" w:format=""/><w:numStart w:val=" -2x"/>)", fn),
            R"({"numFmt":"lowerRoman","numStart":-2.0})");
  EXPECT_EQ(notes("w:footnotePr", R"(<w:numRestart w:val="EachSect"/><w:numStart w:val="x"/>)", fn), "{}");
}

TEST(NotePropertiesReader, CustomFormatIsCutToTwoHundredFiftyFiveUtf16Units) {
  const std::string ascii(300, 'a');
  EXPECT_EQ(notes("w:footnotePr", "<w:numFmt w:format=\"" + ascii + "\"/>", NoteKind::footnote),
            "{\"customNumberFormat\":\"" + std::string(255, 'a') + "\"}");
  // Each of these characters takes four UTF-8 bytes but two UTF-16 units. 127 of them make 254
  // units and one more would make 256, so the cut falls at 254 instead of splitting a pair.
  std::string astral;
  for (int i = 0; i < 200; ++i) astral += "\xf0\x9f\x98\x80";
  std::string kept;
  for (int i = 0; i < 127; ++i) kept += "\xf0\x9f\x98\x80";
  EXPECT_EQ(notes("w:footnotePr", "<w:numFmt w:format=\"" + astral + "\"/>", NoteKind::footnote),
            "{\"customNumberFormat\":\"" + kept + "\"}");
  // After 254 single units the two-unit character would end at 256, past the limit. It is dropped
  // whole, and the "c" behind it is not moved up to fill the remaining unit.
  const std::string mixed = std::string(254, 'b') + "\xf0\x9f\x98\x80" + "c";
  EXPECT_EQ(notes("w:footnotePr", "<w:numFmt w:format=\"" + mixed + "\"/>", NoteKind::footnote),
            "{\"customNumberFormat\":\"" + std::string(254, 'b') + "\"}");
}

TEST(NotePropertiesReader, SeparatorReferences) {
  // The first two notes become the separator and the continuation separator, and the later one a
  // continuation notice. The note with the id "abc" gives no entry, and w:endnote is ignored under
  // footnote properties.
  EXPECT_EQ(notes("w:footnotePr", R"(<w:footnote w:id="-1"/><w:footnote w:id="0"/><w:footnote w:id="abc"/><w:footnote w:id="5"/><w:endnote w:id="3"/>)",
                  NoteKind::footnote),
            R"({"separators":[{"kind":"separator","noteId":-1.0},{"kind":"continuationSeparator","noteId":0.0},{"kind":"continuationNotice","noteId":5.0}]})");
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += "<w:endnote w:id=\"" + std::to_string(i + 1) + "\"/>";
  // At most 32 notes are looked at. An unusable one uses up a place: with a w:endnote without an
  // id in front, only 31 of the forty fit and the last id is 31 instead of 32.
  const std::string all = notes("w:endnotePr", forty, NoteKind::endnote);
  EXPECT_NE(all.find("\"noteId\":32.0}]"), std::string::npos) << all;
  const std::string first_bad = notes("w:endnotePr", "<w:endnote/>" + forty, NoteKind::endnote);
  EXPECT_NE(first_bad.find("\"noteId\":31.0}]"), std::string::npos) << first_bad;
  EXPECT_EQ(notes("w:endnotePr", R"(<w:endnote/>)", NoteKind::endnote), "{}");
}

}  // namespace
}  // namespace qmd::docx::section_properties_reader_test
