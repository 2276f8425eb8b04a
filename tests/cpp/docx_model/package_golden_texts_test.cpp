// The exact compact texts of the package-level records with every member present: the media
// entry and the package, and the root of the parsed document.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docx_model/media_entry_json.hpp"
#include "docx_model/parsed_document_json.hpp"
#include "opc/relationship_json.hpp"
#include "support/golden_texts.hpp"

namespace qmd::docx::package_golden_texts_test {
namespace {

using testing::expect_golden_texts;
using testing::golden;
using testing::golden_written;

opc::SharedMediaEntry media_entry() {
  opc::MediaEntry e;
  e.path = "word/media/image1.png";
  e.filename = "image1.png";
  e.mime_type = "image/png";
  e.data_url = "data:image/png;base64,QUJD";
  // No base64 member is set, yet the expected text has one: QUJD is the encoding of the bytes ABC
  // and also the payload of data_url, so bytes, URL and expected text must be changed together.
  e.bytes = std::make_shared<const std::string>("ABC");
  return std::make_shared<const opc::MediaEntry>(std::move(e));
}

const std::string kMediaEntry =
    R"({"path":"word/media/image1.png","filename":"image1.png","mimeType":"image/png","base64":"QUJD",)"
    R"("dataUrl":"data:image/png;base64,QUJD"})";

TEST(DocumentGoldenTexts, PackageRecords) {
  const std::string hyperlink = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
  // An External target mode is written out, while the relationship in the package below leaves the
  // mode unset and gets no targetMode key. The media entry has no reader, and it goes through
  // golden_written, as do the package and the root that hold it.
  expect_golden_texts({
      golden("TargetMode", opc::TargetMode::Internal, R"("Internal")"),
      golden("Relationship", opc::Relationship{"rId5", hyperlink, "https://example.org/", opc::TargetMode::External},
             R"({"id":"rId5","type":")" + hyperlink + R"(","target":"https://example.org/","targetMode":"External"})"),
      golden_written("MediaEntry", media_entry(), kMediaEntry),
  });
}

// A package with every member present, each holding little.
DocumentPackage every_package_member() {
  // Fills the optional members so that the text shows where their keys fall. What is left alone,
  // such as the document content, the numbering and the settings, shows its defaults.
  DocumentPackage p;
  p.styles = StyleSheet{};
  p.theme.name = "Office Theme";
  p.header_entries = HeaderFooterEntries{{"rId1", HeaderFooter{.type = "header"}}};
  p.footer_entries = HeaderFooterEntries{{"rId2", HeaderFooter{.type = "footer"}}};
  p.footnotes = std::vector<Note>{Note{.type = "footnote", .id = 1}};
  p.endnotes = std::vector<Note>{Note{.type = "endnote", .id = 2}};
  p.footnote_separators = std::vector<Note>{Note{.type = "footnote", .id = -1, .note_type = "separator"}};
  p.endnote_separators = std::vector<Note>{Note{.type = "endnote", .id = 0, .note_type = "continuationSeparator"}};
  p.relationship_entries = {{"rId3", opc::Relationship{"rId3", "t", "styles.xml"}}};
  // The key is media/image1.png while the entry's own path is word/media/image1.png; both appear
  // in the text as given.
  p.media_entries = {{"media/image1.png", media_entry()}};
  // The lambda sets two members by name and leaves the rest at their defaults, which is why series
  // and plotGroups appear as empty lists.
  p.chart_entries = {{"word/charts/chart1.xml", [&] {
    Chart built;
    built.type = "chart";
    built.chart_type = "pie";
    return built;
  }()}};
  return p;
}

// kMediaEntry has to be defined above this string: both are initialised in order of definition
// within the file, and the reverse order would read a string not yet built. The empty colours and
// the settings, such as 720.0 and 12, are defaults that every_package_member leaves in place.
const std::string kPackage =
    R"({"document":{"content":[]},"styles":{"styles":[]},)"
    R"("theme":{"name":"Office Theme","colorScheme":{"dk1":"","lt1":"","dk2":"","lt2":"","accent1":"",)"
    R"("accent2":"","accent3":"","accent4":"","accent5":"","accent6":"","hlink":"","folHlink":""},)"
    R"("fontScheme":{"majorFont":{"latin":"","ea":"","cs":"","fonts":{}},)"
    R"("minorFont":{"latin":"","ea":"","cs":"","fonts":{}}}},)"
    R"("numbering":{"abstractNums":[],"nums":[]},)"
    R"("settings":{"defaultTabStop":720.0,"compatibilityFlags":{"compatibilityMode":12,"noLeading":false,)"
    R"("doNotExpandShiftReturn":false,"useWord97LineBreakRules":false,"balanceSingleByteDoubleByteWidth":false}},)"
    R"("fontTable":{"fonts":[]},)"
    R"("headerEntries":[["rId1",{"type":"header","hdrFtrType":"default","content":[]}]],)"
    R"("footerEntries":[["rId2",{"type":"footer","hdrFtrType":"default","content":[]}]],)"
    R"("footnotes":[{"type":"footnote","id":1.0,"noteType":"normal","content":[]}],)"
    R"("endnotes":[{"type":"endnote","id":2.0,"noteType":"normal","content":[]}],)"
    R"("footnoteSeparators":[{"type":"footnote","id":-1.0,"noteType":"separator","content":[]}],)"
    R"("endnoteSeparators":[{"type":"endnote","id":0.0,"noteType":"continuationSeparator","content":[]}],)"
    R"("relationshipEntries":[["rId3",{"id":"rId3","type":"t","target":"styles.xml"}]],)"
    R"("mediaEntries":[["media/image1.png",)" +
    kMediaEntry + R"(]],"chartEntries":[["word/charts/chart1.xml",)"
    R"({"type":"chart","chartType":"pie","series":[],"plotGroups":[]}]]})";

// The package text sits unchanged inside the root's text, so a new form for a package member is
// entered once, in kPackage, and serves both expectations.
TEST(DocumentGoldenTexts, ParsedDocument) {
  expect_golden_texts({
      golden_written("DocumentPackage", every_package_member(), kPackage),
      golden_written("ParsedDocument",
                     ParsedDocument{every_package_member(), std::vector<std::string>{"client"},
                                    std::vector<std::string>{"No document.xml found in DOCX"}},
                     R"({"package":)" + kPackage +
                         R"(,"templateVariables":["client"],"warnings":["No document.xml found in DOCX"]})"),
  });
}

}  // namespace
}  // namespace qmd::docx::package_golden_texts_test
