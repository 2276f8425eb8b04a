/*
 * Runs the pass that turns pictures with data URLs into media parts, then compares the changed
 * model and the package with exact values. `embed` builds a part table over the given entries,
 * runs the pass and copies out the status, the request and the parts, so a test can check both
 * ends of a relationship: the id in the picture and the element that defines it. Media numbers run
 * on across the whole package, while relationship ids are counted separately in each relationships
 * part.
 */
#include "docx_write/media_embedding.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx_model/notes_headers.hpp"
#include "opc/package_error.hpp"
#include "support/save_fixtures.hpp"
#include "support/story_builders.hpp"

namespace qmd::docx::media_embedding_test {
namespace {

using namespace qmd::testing;

// Success gets a text of its own because the error may only be read from a failed status.
std::string error_text(const Status<opc::PackageError>& s) {
  return s.ok() ? std::string("<ok>") : opc::package_error_display(s.error());
}

// `names` and `parts` are parallel: index i in both belongs to the same part.
struct Embedded {
  Status<opc::PackageError> status = Ok{};
  SaveRequest request;
  std::vector<std::string> names;
  std::vector<std::string> parts;  // bytes of every part, by name order of `names`
};

// Both arguments are taken by value: the pass changes the request in place, and the entries have
// to live as long as the table that reads them.
Embedded embed(SaveRequest request, std::vector<opc::PackageEntry> entries) {
  OutputPartTable table(entries, "word/document.xml", "word/_rels/document.xml.rels");
  const RelationshipIndex relationships(request.relationship_entries);
  Embedded out;
  out.status = embed_data_url_images(request, relationships, table);
  // Names are kept in the table's own order. The expected lists therefore also fix the order in
  // which the pass adds parts, after those of the source.
  for (const std::string_view name : table.part_names()) {
    out.names.emplace_back(name);
    out.parts.emplace_back(*table.find_part(name));
  }
  // Moved out last, since the index above was built from this request and the pass works on it.
  out.request = std::move(request);
  return out;
}

// A missing part gives a marker text instead of an empty string, so a comparison fails with a
// readable message and cannot pass for a part without bytes.
std::string part(const Embedded& e, std::string_view name) {
  for (size_t i = 0; i < e.names.size(); ++i) {
    if (e.names[i] == name) return e.parts[i];
  }
  return "<missing>";
}

// Numbering continues from the highest number in use and leaves gaps alone. With image3 and
// image10 present the first new part is image11, and with rId3 present the first new id is rId4.
TEST(MediaEmbedding, PicturesBecomeMediaPartsWithRelationships) {
  SaveRequest request;
  // A picture in a run within a tracked insertion is reached too; it becomes image13.png with
  // rId6.
  Paragraph tracked = paragraph_of({TrackedInline{"insertion", {}, {InlineNode(picture_run(kOnePixelPng))}}});
  request.body.content = {
      // Two pictures of one data URL still make two parts.
      picture_paragraph("data:image/jpeg;base64,QUJD"), picture_paragraph("data:image/jpeg;base64,QUJD"),
      // An id of its own keeps the picture as it is; a src that is no data URL is not one.
      picture_paragraph(kOnePixelPng, "rId3"), picture_paragraph("media/image1.png"),
      tracked, document::testing::one_cell_table({picture_paragraph("data:image/gif;base64,QUJD")})};
  // The content types part starts out without any defaults, so the three expected at the end were
  // all added by the pass, including the one for the png that was already in the package.
  const std::vector<opc::PackageEntry> entries = {
      package_entry("[Content_Types].xml", "<Types></Types>"),
      package_entry("word/_rels/document.xml.rels",
                    rels_part("<Relationship Id=\"rId3\" Type=\"x\" Target=\"media/image10.jpeg\"/>")),
      package_entry("word/media/image3.png", "old"), package_entry("word/media/image10.jpeg", "old")};
  const Embedded e = embed(std::move(request), entries);
  ASSERT_TRUE(e.status.ok()) << error_text(e.status);

  const auto& blocks = e.request.body.content;
  // Ids are handed out in document order: two body pictures, the tracked one, then the one in the
  // table cell. Block 2 keeps the id it came with, and block 3 still has an empty one because its
  // src is a plain path.
  EXPECT_EQ(picture_ids(blocks[0]), std::vector<std::string>{"rId4"});
  EXPECT_EQ(picture_ids(blocks[1]), std::vector<std::string>{"rId5"});
  EXPECT_EQ(picture_ids(blocks[2]), std::vector<std::string>{"rId3"});
  EXPECT_EQ(picture_ids(blocks[3]), std::vector<std::string>{""});
  EXPECT_EQ(picture_ids(blocks[4]), std::vector<std::string>{"rId6"});
  const auto& cell = std::get<json::Shared<Table>>(blocks[5])->rows[0].cells[0].content;
  EXPECT_EQ(picture_ids(cell[0]), std::vector<std::string>{"rId7"});

  // One counter serves all extensions, so the numbers run 11, 12, 13, 14 across jpeg, png and gif.
  EXPECT_EQ(e.names, (std::vector<std::string>{"[Content_Types].xml", "word/_rels/document.xml.rels",
                                               "word/media/image3.png", "word/media/image10.jpeg",
                                               "word/media/image11.jpeg", "word/media/image12.jpeg",
                                               "word/media/image13.png", "word/media/image14.gif"}));
  // The part holds the decoded bytes: `QUJD` is base64 for `ABC`.
  EXPECT_EQ(part(e, "word/media/image11.jpeg"), "ABC");
  constexpr std::string_view kImage = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
  // Targets are relative to the folder of the document part, so `word/media/image11.jpeg` is
  // written as `media/image11.jpeg`.
  EXPECT_EQ(part(e, "word/_rels/document.xml.rels"),
            rels_part(fmt::format("<Relationship Id=\"rId3\" Type=\"x\" Target=\"media/image10.jpeg\"/>"
                                  "<Relationship Id=\"rId4\" Type=\"{0}\" Target=\"media/image11.jpeg\"/>"
                                  "<Relationship Id=\"rId5\" Type=\"{0}\" Target=\"media/image12.jpeg\"/>"
                                  "<Relationship Id=\"rId6\" Type=\"{0}\" Target=\"media/image13.png\"/>"
                                  "<Relationship Id=\"rId7\" Type=\"{0}\" Target=\"media/image14.gif\"/>",
                                  kImage)));
  // Declared in the order of the first media part of each extension, the source's image3.png first.
  EXPECT_EQ(part(e, "[Content_Types].xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"png\" ContentType=\"image/png\"/>"
            "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"
            "<Default Extension=\"gif\" ContentType=\"image/gif\"/></Types>");
}

// The pass does not enter hyperlink children or block-level content controls. A picture there
// keeps its data URL, and with nothing else to embed no part is added.
TEST(MediaEmbedding, PicturesOutsideTheReachedRunsKeepTheirDataUrls) {
  Hyperlink link;
  link.children = {InlineNode(picture_run(kOnePixelPng))};
  BlockSdt control;
  control.content = {picture_paragraph(kOnePixelPng)};
  SaveRequest request;
  request.body.content = {paragraph_of({InlineNode(Boxed<Hyperlink>(std::move(link)))}), control};
  // Taken before the request is moved away, as a second handle to the same paragraph for the
  // sharing check below.
  const BlockContent untouched = request.body.content[0];
  const Embedded e = embed(std::move(request), {});
  ASSERT_TRUE(e.status.ok());
  EXPECT_EQ(e.names, std::vector<std::string>{});
  // Blocks the pass has nothing to do in stay shared with the caller's model.
  EXPECT_TRUE(std::get<json::Shared<Paragraph>>(e.request.body.content[0])
                  .shares_with(std::get<json::Shared<Paragraph>>(untouched)));
}

// Separators and ordinary notes are written to the same footnotes part, so they share one id
// sequence. Separators come first and take rId1, which leaves rId2 for the note.
TEST(MediaEmbedding, NotePicturesGoToTheFootnotesRelationshipsPartCreatedWhenMissing) {
  SaveRequest request;
  Note separator;
  separator.content = {picture_paragraph(kOnePixelPng)};
  Note note;
  note.content = {picture_paragraph(kOnePixelPng)};
  request.footnote_separators = {separator};
  request.footnotes = {note};
  const Embedded e = embed(std::move(request), {});
  ASSERT_TRUE(e.status.ok());
  // The relationships part follows both images, so it is stored once, after the pictures of the
  // whole story. No content types part appears, because the package had none to extend.
  EXPECT_EQ(e.names, (std::vector<std::string>{"word/media/image1.png", "word/media/image2.png",
                                               "word/_rels/footnotes.xml.rels"}));
  EXPECT_EQ(picture_ids(e.request.footnote_separators[0].content[0]), std::vector<std::string>{"rId1"});
  EXPECT_EQ(picture_ids(e.request.footnotes[0].content[0]), std::vector<std::string>{"rId2"});
  EXPECT_NE(part(e, "word/_rels/footnotes.xml.rels").find("Id=\"rId2\""), std::string::npos);
}

TEST(MediaEmbedding, HeadersAndFootersUseTheirOwnPartsAndOnlyInternalOnesCount) {
  SaveRequest request;
  HeaderFooter header;
  header.content = {picture_paragraph(kOnePixelPng)};
  // An entry counts only if its relationship is internal and has the type of the list it stands
  // in. rId2 fails the first condition and rId3 the second, as a footer relationship among the
  // headers.
  request.header_entries = {{"rId1", header}, {"rId2", header}, {"rId3", header}};
  request.footer_entries = {{"rId4", header}};
  request.relationship_entries = {
      relationship("rId1", kHeaderRelationshipType, "header1.xml"),
      relationship("rId2", kHeaderRelationshipType, "http://example.com/h.xml", opc::TargetMode::External),
      relationship("rId3", kFooterRelationshipType, "footer9.xml"),
      relationship("rId4", kFooterRelationshipType, "sub/footer1.xml")};
  const Embedded e = embed(std::move(request), {});
  ASSERT_TRUE(e.status.ok());
  // The relationships part lies in a `_rels` folder beside the part it belongs to, so
  // `sub/footer1.xml` leads to `word/sub/_rels/footer1.xml.rels`. The image number carries on from
  // the header to the footer.
  EXPECT_EQ(e.names, (std::vector<std::string>{"word/media/image1.png", "word/_rels/header1.xml.rels",
                                               "word/media/image2.png", "word/sub/_rels/footer1.xml.rels"}));
  // Skipped headers are left as they were, with no id in their pictures.
  EXPECT_EQ(picture_ids(e.request.header_entries[1].second.content[0]), std::vector<std::string>{""});
  EXPECT_EQ(picture_ids(e.request.header_entries[2].second.content[0]), std::vector<std::string>{""});
}

TEST(MediaEmbedding, AnInvalidDataUrlFailsThePass) {
  SaveRequest request;
  // The first picture is valid and the second has a space inside its base64 text. One bad picture
  // is enough to fail the whole pass.
  request.body.content = {picture_paragraph(kOnePixelPng), picture_paragraph("data:image/png;base64,QU JD")};
  const Embedded e = embed(std::move(request), {});
  EXPECT_EQ(error_text(e.status), "canonical encoding failed: S13 package save: invalid image data URL base64");
}

}  // namespace
}  // namespace qmd::docx::media_embedding_test
