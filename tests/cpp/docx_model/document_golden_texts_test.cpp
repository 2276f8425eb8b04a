// The exact compact texts of the document-level records with every member present: watermarks,
// notes, headers and footers, comments, sections, the two shapes of the body, the font table,
// relationships, media entries and the root of the parsed document. One table per family, a row
// per record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docx_model/document_body_json.hpp"
#include "docx_model/font_table_json.hpp"
#include "docx_model/media_entry_json.hpp"
#include "docx_model/notes_headers_json.hpp"
#include "docx_model/parsed_document_json.hpp"
#include "docx_model/watermark_json.hpp"
#include "opc/relationship_json.hpp"
#include "support/golden_texts.hpp"

namespace qmd::docx {
namespace {

using testing::expect_golden_texts;
using testing::golden;
using testing::golden_written;

const std::vector<BlockContent> kOneParagraph{BlockContent(Paragraph{})};
const std::vector<RawAttribute> kBindings{RawAttribute{"xmlns:w14", "urn:w14"}};

TEST(DocumentGoldenTexts, Watermark) {
  expect_golden_texts({
      golden("TextWatermark", Watermark(TextWatermark{"DRAFT", "Arial", "#C0C0C0", true, "diagonal", 54}),
             R"({"kind":"text","text":"DRAFT","font":"Arial","color":"#C0C0C0","semitransparent":true,)"
             R"("layout":"diagonal","fontSize":54.0})"),
      golden("PictureWatermark",
             Watermark(PictureWatermark{"rId3", "word/media/image1.png", "image/png", "data:image/png;base64,QUJD",
                                        0.5, true, 914400, 457200}),
             R"({"kind":"picture","relId":"rId3","mediaPath":"word/media/image1.png","contentType":"image/png",)"
             R"("dataUrl":"data:image/png;base64,QUJD","scale":0.5,"washout":true,"widthEmu":914400.0,)"
             R"("heightEmu":457200.0})"),
  });
}

TEST(DocumentGoldenTexts, NotesHeaders) {
  expect_golden_texts({
      golden("Note", Note{"endnote", 2, "continuationNotice", kOneParagraph, kBindings, "<w:endnote/>", 4},
             R"({"type":"endnote","id":2.0,"noteType":"continuationNotice",)"
             R"("content":[{"type":"paragraph","content":[]}],)"
             R"("customRootBindings":[{"name":"xmlns:w14","value":"urn:w14"}],"verbatimXml":"<w:endnote/>",)"
             R"("sourceOrdinal":4})"),
      golden("HeaderFooter",
             HeaderFooter{"header", "first", kOneParagraph, kBindings,
                          Watermark(PictureWatermark{.scale = 2, .washout = false})},
             R"({"type":"header","hdrFtrType":"first","content":[{"type":"paragraph","content":[]}],)"
             R"("customRootBindings":[{"name":"xmlns:w14","value":"urn:w14"}],)"
             R"("watermark":{"kind":"picture","scale":2.0,"washout":false}})"),
  });
}

const SectionProperties kPortrait{.orientation = "portrait"};
const std::string kMinimalComment =
    R"({"id":1.0,"author":"A","content":[],"status":"","paletteIndex":0.0,"blockContent":[]})";

TEST(DocumentGoldenTexts, DocumentBody) {
  expect_golden_texts({
      golden("Comment",
             Comment{3, "Ann", "AB", "2024-01-01T10:00:00Z", {Paragraph{}}, 1, true, "resolved",
                     "S::ann@example.org", "0A1B2C3D", "11223344", "2024-01-01T09:00:00Z", 2,
                     {BlockContent(Table{})}},
             R"({"id":3.0,"author":"Ann","initials":"AB","date":"2024-01-01T10:00:00Z",)"
             R"("content":[{"type":"paragraph","content":[]}],"parentId":1.0,"done":true,"status":"resolved",)"
             R"("authorId":"S::ann@example.org","durableId":"0A1B2C3D","paraId":"11223344",)"
             R"("dateUtc":"2024-01-01T09:00:00Z","paletteIndex":2.0,"blockContent":[{"type":"table","rows":[]}]})"),
      golden("SectionContentRange", SectionContentRange{"s1", kPortrait, 0, 2},
             R"({"id":"s1","properties":{"orientation":"portrait"},"contentStart":0,"contentEnd":2})"),
      golden("Section", Section{"s2", kPortrait, kOneParagraph},
             R"({"id":"s2","properties":{"orientation":"portrait"},"content":[{"type":"paragraph","content":[]}]})"),
      golden("ParsedDocumentBody",
             ParsedDocumentBody{kOneParagraph, std::vector<SectionContentRange>{{std::nullopt, {}, 0, 1}},
                                SectionProperties{.gutter = 0}, kBindings,
                                std::vector<Comment>{{.id = 1, .author = "A"}}},
             R"({"content":[{"type":"paragraph","content":[]}],)"
             R"("sections":[{"properties":{},"contentStart":0,"contentEnd":1}],)"
             R"("finalSectionProperties":{"gutter":0.0},)"
             R"("customRootBindings":[{"name":"xmlns:w14","value":"urn:w14"}],"comments":[)" +
                 kMinimalComment + "]}"),
      golden("DocumentBody",
             DocumentBody{kOneParagraph, std::vector<Section>{{std::nullopt, {}, kOneParagraph}},
                          SectionProperties{.gutter = 0}, kBindings, std::vector<Comment>{{.id = 1, .author = "A"}}},
             R"({"content":[{"type":"paragraph","content":[]}],)"
             R"("sections":[{"properties":{},"content":[{"type":"paragraph","content":[]}]}],)"
             R"("finalSectionProperties":{"gutter":0.0},)"
             R"("customRootBindings":[{"name":"xmlns:w14","value":"urn:w14"}],"comments":[)" +
                 kMinimalComment + "]}"),
  });
}

TEST(DocumentGoldenTexts, FontTable) {
  const EmbeddedFontReference embedded{.rel_id = "rId1"};
  expect_golden_texts({
      golden("EmbeddedFontReference", EmbeddedFontReference{"rId1", "{ABCD-EF}", true},
             R"({"relId":"rId1","fontKey":"{ABCD-EF}","subsetted":true})"),
      golden("FontTableEntry",
             FontTableEntry{"Cambria Math", "Cambria", "02040503050406030204", "00", "roman", "variable", embedded,
                            EmbeddedFontReference{.rel_id = "rId2"}, EmbeddedFontReference{.rel_id = "rId3"},
                            EmbeddedFontReference{.rel_id = "rId4"}},
             R"({"name":"Cambria Math","altName":"Cambria","panose1":"02040503050406030204","charset":"00",)"
             R"("family":"roman","pitch":"variable","embedRegular":{"relId":"rId1"},"embedBold":{"relId":"rId2"},)"
             R"("embedItalic":{"relId":"rId3"},"embedBoldItalic":{"relId":"rId4"}})"),
      golden("FontTable", FontTable{{FontTableEntry{.name = "Calibri"}}}, R"({"fonts":[{"name":"Calibri"}]})"),
  });
}

opc::SharedMediaEntry media_entry() {
  opc::MediaEntry e;
  e.path = "word/media/image1.png";
  e.filename = "image1.png";
  e.mime_type = "image/png";
  e.data_url = "data:image/png;base64,QUJD";
  e.bytes = std::make_shared<const std::string>("ABC");
  return std::make_shared<const opc::MediaEntry>(std::move(e));
}

const std::string kMediaEntry =
    R"({"path":"word/media/image1.png","filename":"image1.png","mimeType":"image/png","base64":"QUJD",)"
    R"("dataUrl":"data:image/png;base64,QUJD"})";

TEST(DocumentGoldenTexts, PackageRecords) {
  const std::string hyperlink = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
  expect_golden_texts({
      golden("TargetMode", opc::TargetMode::Internal, R"("Internal")"),
      golden("Relationship", opc::Relationship{"rId5", hyperlink, "https://example.org/", opc::TargetMode::External},
             R"({"id":"rId5","type":")" + hyperlink + R"(","target":"https://example.org/","targetMode":"External"})"),
      golden_written("MediaEntry", media_entry(), kMediaEntry),
  });
}

// A package with every member present, each holding little.
DocumentPackage every_package_member() {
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
  p.media_entries = {{"media/image1.png", media_entry()}};
  p.chart_entries = {{"word/charts/chart1.xml", Chart{.type = "chart", .chart_type = "pie"}}};
  return p;
}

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
}  // namespace qmd::docx
