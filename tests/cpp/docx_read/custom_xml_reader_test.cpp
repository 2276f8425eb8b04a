/*
 * Checks the helpers that look through customXml and smartTag wrappers, and through content
 * controls in tables, to reach the blocks, rows and cells inside. One group returns a flat list of
 * elements, the other pairs each element with its path of child indexes from the starting element.
 * Both results are turned into short strings, so that order and position are compared together.
 */
#include "docx_read/custom_xml_reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/xml_fixture.hpp"

namespace qmd::docx::custom_xml_reader_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

using testing::read_fixture;

std::string names(const std::vector<const XmlElement*>& elements) {
  std::string out;
  for (const XmlElement* e : elements) out += (out.empty() ? "" : " ") + std::string(e->name);
  return out;
}

// "name@0.1.2" per located element.
std::string located(const std::vector<LocatedElement>& elements) {
  std::string out;
  for (const LocatedElement& l : elements) {
    out += (out.empty() ? "" : " ") + std::string(l.element->name) + "@";
    for (size_t i = 0; i < l.path.size(); ++i) out += (i ? "." : "") + std::to_string(l.path[i]);
  }
  return out;
}

TEST(CustomXmlReader, FlatteningReplacesWrappersInPlace) {
  struct Case {
    const char* xml;
    FlattenMode mode;
    const char* names;
  };
  // Wrappers are matched by local name, so x:smartTag and y:customXml open too, and an empty one
  // leaves nothing behind. Block mode keeps a w:sdt whole. Table mode replaces it with the
  // children of its first w:sdtContent, so the w:tr2 in the second one is lost.
  const Case cases[] = {
      {"<c>text<w:customXml><w:smartTag><w:customXml><w:p/></w:customXml></w:smartTag></w:customXml><w:tbl/></c>",
       FlattenMode::block, "w:p w:tbl"},
      {"<c><a/><x:smartTag><b/><y:customXml/></x:smartTag><c/></c>", FlattenMode::block, "a b c"},
      {"<c><w:sdt><w:sdtPr/><w:sdtContent><w:tr/></w:sdtContent></w:sdt></c>", FlattenMode::block,
       "w:sdt"},
      {"<c><w:sdt><w:sdtPr/><w:sdtContent><w:customXml><w:tr/></w:customXml></w:sdtContent><w:sdtContent><w:tr2/></w:sdtContent></w:sdt><w:tr/></c>",
       FlattenMode::table, "w:tr w:tr"},
      // A row-level control without content takes its rows with it.
      {"<c><w:sdt><w:sdtPr/><w:tr/></w:sdt><w:tr/></c>", FlattenMode::table, "w:tr"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(names(flatten_custom_xml(read_fixture(c.xml), c.mode)), c.names) << c.xml;
}

// A walk that called itself once per wrapper could exhaust the stack at this depth, so the tree is
// also built with plain open and close calls instead of being parsed from text.
TEST(CustomXmlReader, DeepWrappersNeedNoRecursion) {
  constexpr int kDepth = 100000;
  XmlTreeBuilder tree;
  // Index 0 opens the root, 1 to kDepth open the wrappers and kDepth + 1 opens the paragraph.
  for (int i = 0; i <= kDepth + 1; ++i) {
    tree.open_element(i == 0 ? "c" : i <= kDepth ? "w:customXml" : "w:p");
    tree.end_attributes();
  }
  for (int i = 0; i <= kDepth + 1; ++i) tree.close_element();
  const XmlDocument doc = tree.finish();
  const XmlElement& root = doc.root();
  auto flat = flatten_custom_xml(root, FlattenMode::block);
  ASSERT_EQ(flat.size(), 1u);
  EXPECT_EQ(flat[0]->name, "w:p");
  auto blocks = unwrap_custom_xml(root);
  ASSERT_EQ(blocks.size(), 1u);
  // The path has one index per level below the root: kDepth wrappers plus the paragraph itself.
  EXPECT_EQ(blocks[0].path.size(), static_cast<size_t>(kDepth) + 1);
}

// The prefix is compared exactly and by case, and a name with no prefix or an empty one is not
// known.
TEST(CustomXmlReader, KnownWordPrefixes) {
  for (const char* name : {"w:foo", "mc:AlternateContent", "w14:x", "w16sdtfl:y", "xml:z", "wp14:a"})
    EXPECT_TRUE(is_known_word_prefix(name)) << name;
  for (const char* name : {"foo", "x:foo", "W:foo", "w17:a", ":a"})
    EXPECT_FALSE(is_known_word_prefix(name)) << name;
}

TEST(CustomXmlReader, StoryBlocksWithTheirPaths) {
  // Comments and text between elements do not move positions; wrappers and dropped elements do.
  const XmlElement& body = read_fixture(
      "<w:body><w:customXml><w:smartTag><w:customXml><w:p/></w:customXml></w:smartTag></w:customXml>"
      "<!-- note --> text <w:bookmarkStart/><x:foreign/><plain/><w14:dropped/>"
      "<mc:AlternateContent/><w:sdt><w:sdtContent><w:p/></w:sdtContent></w:sdt><m:oMathPara/><w:tbl/></w:body>");
  // Index 0 is the wrapper, 1 the bookmark, 4 and 5 the dropped w14 and mc elements. Elements with
  // a foreign prefix or none are kept, and the w:sdt is returned as a block without being opened.
  EXPECT_EQ(located(unwrap_custom_xml(body)),
            "w:p@0.0.0.0 x:foreign@2 plain@3 w:sdt@6 m:oMathPara@7 w:tbl@8");
}

TEST(CustomXmlReader, RowsAndCellsThroughWrappersAndControls) {
  const XmlElement& table = read_fixture(
      "<w:tbl><w:tblPr/><w:tr/><w:customXml><w:tr/></w:customXml>"
      "<w:sdt><w:sdtPr/><w:sdtContent><w:tr/><w:tr/></w:sdtContent></w:sdt>"
      "<w:sdt><w:sdtPr/></w:sdt><w:bookmarkStart/><w:tr/></w:tbl>");
  // In 3.1.0 the 3 is the control, 1 its w:sdtContent after w:sdtPr, and 0 the first row inside.
  // The control at index 4 has no content and gives no row, but still counts, so the last row is
  // at 6.
  EXPECT_EQ(located(unwrap_custom_xml_blocks(table, "tr")),
            "w:tr@1 w:tr@2.0 w:tr@3.1.0 w:tr@3.1.1 w:tr@6");
}

}  // namespace
}  // namespace qmd::docx::custom_xml_reader_test
