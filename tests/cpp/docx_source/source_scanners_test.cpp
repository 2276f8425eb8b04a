#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx_source/source_scanners.hpp"
#include "support/xml_fixture.hpp"
#include "xml/xml_capture.hpp"

namespace qmd::source::source_scanners_test {
namespace {

using testing::read_fixture;
using xml::XmlElement;

const std::string kDeclarations =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"";

std::string document(std::string_view body) {
  return "<w:document" + kDeclarations + "><w:body>" + std::string(body) + "</w:body></w:document>";
}

std::string control(std::string_view content, std::string_view properties = "<w:sdtPr/>") {
  return "<w:sdt>" + std::string(properties) + "<w:sdtContent>" + std::string(content) +
         "</w:sdtContent></w:sdt>";
}

TEST(SourceScanners, ContainsSdtContentAndDistinctNames) {
  EXPECT_FALSE(contains_sdt_content(""));
  EXPECT_FALSE(contains_sdt_content("sdtConten"));
  EXPECT_TRUE(contains_sdt_content("sdtContent"));
  EXPECT_TRUE(contains_sdt_content("<w:p/><w:sdtContent>"));
  EXPECT_FALSE(contains_sdt_content("<w:SDTCONTENT>"));
  // The search starts from the mark's capital: wherever the mark stands, beside capitals that
  // start none and marks cut or spoilt at either end, the answer is the plain search's.
  const std::string mark = "sdtContent";
  std::vector<std::string> texts;
  for (size_t before = 0; before <= 4; ++before) {
    for (size_t after = 0; after <= 4; ++after) {
      const std::string pad_before(before, 'C');
      const std::string pad_after(after, 'C');
      texts.push_back(pad_before + mark + pad_after);
      for (size_t cut = 1; cut < mark.size(); ++cut) {
        texts.push_back(pad_before + mark.substr(cut) + pad_after);
        texts.push_back(pad_before + mark.substr(0, cut) + pad_after);
      }
      for (size_t at = 0; at < mark.size(); ++at) {
        std::string spoilt = mark;
        spoilt[at] = spoilt[at] == 'C' ? 'c' : 'C';
        texts.push_back(pad_before + spoilt + pad_after);
      }
    }
  }
  texts.push_back("sdtCsdtContent");
  texts.push_back("CsdtCsdtContenCsdtContent");
  for (const std::string& text : texts)
    EXPECT_EQ(contains_sdt_content(text), text.find(mark) != std::string::npos) << text;

  std::vector<std::string> names;
  for (std::string_view n : {"a", "b", "a", "c", "d", "e", "f", "g", "h", "i", "b"}) push_distinct_name(names, n);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h"}));
}

TEST(SourceScanners, ClassifiesTheContentOfEachControl) {
  const struct {
    std::string content;
    std::vector<std::string> names;
    bool tracked, non_text;
  } cases[] = {
      {"<w:p><w:r><w:t>a</w:t><w:tab/><w:br/></w:r></w:p><w:p><w:r><w:br w:type=\"textWrapping\"/>"
       "<w:t>b</w:t></w:r><w:proofErr/></w:p>",
       {}, false, false},
      {"<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>", {"w:br"}, false, true},
      {"<w:p><w:pPr><w:rPr><w:ins/></w:rPr></w:pPr></w:p><w:p><w:pPr><w:rPr><w:del/><w:ins/></w:rPr>"
       "</w:pPr></w:p>",
       {"w:pPr/w:rPr"}, true, false},
      {"<w:p><w:hyperlink/><w:bookmarkStart/><w:hyperlink/></w:p>", {"w:hyperlink", "w:bookmarkStart"}, false, false},
      {"<w:r><w:rPr><w:b/><w:rPrChange/></w:rPr><w:delText>x</w:delText></w:r>",
       {"w:rPrChange", "w:delText"}, true, false},
      {"<w:tbl/><w:ins/><w:p><w:pPr><w:pPrChange/><w:sectPr/></w:pPr><w:r><w:drawing/></w:r></w:p>",
       {"w:tbl", "w:ins", "w:pPrChange", "w:sectPr", "w:drawing"}, true, true},
      {"<w:p><w:a1/><w:a2/><w:a3/><w:a4/><w:a5/><w:a6/><w:a7/><w:a8/><w:a9/><w:a1/></w:p>",
       {"w:a1", "w:a2", "w:a3", "w:a4", "w:a5", "w:a6", "w:a7", "w:a8"}, false, false},
  };
  for (const auto& c : cases) {
    auto found = find_source_controls(read_fixture(document(control(c.content))));
    ASSERT_EQ(found.size(), 1u) << c.content;
    EXPECT_EQ(found[0].facts.example_names, c.names) << c.content;
    EXPECT_EQ(found[0].facts.tracked, c.tracked) << c.content;
    EXPECT_EQ(found[0].facts.non_text, c.non_text) << c.content;
    EXPECT_FALSE(found[0].facts.ambiguous) << c.content;
    EXPECT_EQ(found[0].element_path, (std::vector<uint32_t>{0, 0}));
  }
}

TEST(SourceScanners, AmbiguousWhenNamespaceAwareReadingDiffers) {
  const std::string other = " xmlns:x=\"urn:other\"";
  const struct {
    std::string properties;
    bool ambiguous;
  } cases[] = {
      {"<w:sdtPr><w:lock/></w:sdtPr>", false},  // both read "unlocked"
      {"<w:sdtPr><w:lock w:val=\"sdtLocked\"/></w:sdtPr>", false},
      {"<w:sdtPr><w:lock val=\"sdtLocked\"/></w:sdtPr>", true},  // an unprefixed val is never taken
      {"<w:sdtPr" + other + "><x:lock w:val=\"sdtLocked\"/></w:sdtPr>", true},
      {"<w:sdtPr" + other + "><x:dataBinding/></w:sdtPr>", true},
      {"<w:sdtPr><w:dataBinding w:xpath=\"/a\"/></w:sdtPr>", false},
      {"<w:sdtPr xmlns:v=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
       "<v:lock v:val=\"contentLocked\"/></w:sdtPr>",
       false},
      // The reader keeps the last lock of any prefix, and reads the first sdtPr of any prefix.
      {"<w:sdtPr" + other + "><w:lock w:val=\"sdtLocked\"/><x:lock w:val=\"contentLocked\"/></w:sdtPr>", true},
      {"<w:sdtPr" + other + "><x:lock w:val=\"contentLocked\"/><w:lock w:val=\"sdtLocked\"/></w:sdtPr>", false},
      {"<w:sdtPr><w:lock w:val=\"sdtLocked\"/><w:lock/></w:sdtPr>", false},
      {"<x:sdtPr" + other + "><w:lock w:val=\"sdtLocked\"/></x:sdtPr><w:sdtPr/>", true},
      {"<x:sdtPr" + other + "/><w:sdtPr><w:dataBinding/></w:sdtPr>", true},
  };
  for (const auto& c : cases) {
    auto found = find_source_controls(read_fixture(document(control("<w:p/>", c.properties))));
    ASSERT_EQ(found.size(), 1u) << c.properties;
    EXPECT_EQ(found[0].facts.ambiguous, c.ambiguous) << c.properties;
    // The properties' XML kept for the key is the element's own, as the source map writes it.
    const XmlElement* properties = xml::child_by_local_name(found[0].element->children, "sdtPr");
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(found[0].properties_xml, xml::element_xml_string(*properties)) << c.properties;
  }
  auto bare = find_source_controls(read_fixture(document(control("<w:p/>", ""))));
  ASSERT_EQ(bare.size(), 1u);
  EXPECT_EQ(bare[0].properties_xml, std::nullopt);
}

TEST(SourceScanners, StrictNamespaceControlIsFoundOnlyByTheLocalNameScan) {
  const XmlElement& root = read_fixture(
      "<w:document xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"><w:body>" +
      control("<w:p/>") + "</w:body></w:document>");
  EXPECT_TRUE(find_source_controls(root).empty());
  std::vector<ControlSourceRecord> out;
  scan_content_controls(root, "", {}, ScanContext{std::nullopt, "body", "word/document.xml", "ab"}, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].anchor, structured::Anchor(structured::SourcePartAnchor{"word/document.xml", "ab", {0, 0}}));
  EXPECT_TRUE(out[0].block);
}

TEST(SourceScanners, DefaultNamespaceAndRedeclarationsFollowTheScope) {
  const XmlElement& root = read_fixture(
      "<document xmlns=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><body>"
      "<sdt><sdtContent><p/></sdtContent></sdt>"
      "<x xmlns=\"urn:other\"><sdt/></x>"
      "<y><sdt/></y>"
      "</body></document>");
  auto found = find_source_controls(root);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].element_path, (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(found[1].element_path, (std::vector<uint32_t>{0, 2, 0}));
}

TEST(SourceScanners, ParagraphIdsAndNestedOrder) {
  const XmlElement& root = read_fixture(document(
      "<w:p w14:paraId=\"00000001\"><w:sdt><w:sdtContent><w:r/></w:sdtContent></w:sdt></w:p>"
      "<w:p><w:sdt><w:sdtContent><w:p w14:paraId=\"00000002\"/></w:sdtContent></w:sdt></w:p>" +
      control("<w:p w14:paraId=\"00000003\"/>" + control("<w:p w14:paraId=\"00000004\"/>")) +
      control("<w:r/>")));
  auto found = find_source_controls(root);
  ASSERT_EQ(found.size(), 5u);
  const std::optional<std::string> ids[] = {"00000001", "00000002", "00000003", "00000004", std::nullopt};
  const std::vector<uint32_t> paths[] = {{0, 0, 0}, {0, 1, 0}, {0, 2}, {0, 2, 1, 1}, {0, 3}};
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].paragraph_id, ids[i]) << i;
    EXPECT_EQ(found[i].element_path, paths[i]) << i;
  }
}

TEST(SourceScanners, SyntheticIdsPlacementAndParentsAcrossScans) {
  const XmlElement& raw = read_fixture(
      "<w:tbl" + kDeclarations + "><w:tr><w:tblPrEx/><w:trPr/>" +
      control("<w:r><w:t>a</w:t></w:r>" + control("<w:r/>")) + "</w:tr></w:tbl>");
  std::vector<ControlSourceRecord> out;
  ScanContext context{3, "body", std::nullopt, {}};
  scan_content_controls(raw, "", {}, context, out);
  scan_content_controls(raw, "", {}, context, out);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].anchor, structured::Anchor(structured::ControlAnchor{"body", "body|raw3#0/2"}));
  EXPECT_EQ(out[1].anchor, structured::Anchor(structured::ControlAnchor{"body", "body|raw3#0/2/1/1"}));
  EXPECT_FALSE(out[0].has_parent);
  EXPECT_FALSE(out[0].block);  // a row is no block parent and the content holds runs
  EXPECT_TRUE(out[3].has_parent);
  EXPECT_EQ(out[3].parent_index, 2u);
  EXPECT_EQ(out[3].raw_ordinal, std::optional<uint64_t>(3));

  const XmlElement& at_root = read_fixture("<w:sdt" + kDeclarations + "><w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr>"
                                           "<w:sdtContent><w:p/></w:sdtContent></w:sdt>");
  std::vector<ControlSourceRecord> root_out;
  scan_content_controls(at_root, "", {}, ScanContext{std::nullopt, "body", std::nullopt, {}}, root_out,
                        ScanParent{true, 7});
  ASSERT_EQ(root_out.size(), 1u);
  EXPECT_EQ(root_out[0].anchor, structured::Anchor(structured::ControlAnchor{"body", "body|raw0#"}));
  EXPECT_TRUE(root_out[0].block);
  EXPECT_EQ(root_out[0].parent_index, 7u);
  EXPECT_EQ(root_out[0].properties.tag, std::optional<std::string>("t"));

  std::vector<ControlSourceRecord> inline_out;
  scan_content_controls(at_root.children[1].as_element(), "comment", {4}, context, inline_out);
  EXPECT_TRUE(inline_out.empty());
  const XmlElement& in_comment = read_fixture("<w:sdt" + kDeclarations + "><w:sdtContent><w:r/></w:sdtContent></w:sdt>");
  scan_content_controls(in_comment, "comment", {4, 1}, context, inline_out);
  ASSERT_EQ(inline_out.size(), 1u);
  EXPECT_TRUE(inline_out[0].block);
  EXPECT_EQ(inline_out[0].anchor, structured::Anchor(structured::ControlAnchor{"body", "body|raw3#4/1"}));
}

}  // namespace
}  // namespace qmd::source::source_scanners_test

namespace qmd::source::source_scanners_test {
namespace {

TEST(SourceScanners, WalkATreeFarDeeperThanAnyStackWithoutRecursing) {
  constexpr int kDepth = 200000;
  std::string xml = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">";
  for (int i = 0; i < kDepth; ++i) xml += "<w:customXml xmlns:a=\"urn:a\">";
  xml += "<w:sdt><w:sdtPr><w:lock/></w:sdtPr><w:sdtContent><w:p/></w:sdtContent></w:sdt>";
  for (int i = 0; i < kDepth; ++i) xml += "</w:customXml>";
  xml += "</w:document>";
  opc::ParseLimits limits;
  limits.xml_depth = kDepth + 8;
  opc::ParseBudget budget(limits);
  auto parsed = docx::parse_part_tree(xml, "deep.xml", budget);
  ASSERT_TRUE(parsed.ok());
  const XmlElement& root = parsed.value().root();
  auto found = find_source_controls(root);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].element_path.size(), static_cast<size_t>(kDepth) + 1);
  EXPECT_FALSE(found[0].facts.ambiguous);
  std::vector<ControlSourceRecord> out;
  scan_content_controls(root, "", {}, ScanContext{0, "body", std::nullopt, {}}, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].block);
}

}  // namespace
}  // namespace qmd::source::source_scanners_test
