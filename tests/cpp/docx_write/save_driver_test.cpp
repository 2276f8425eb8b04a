/*
 * Runs save_selective from a SaveRequest and source entries to the finished archive, then reopens
 * the archive and compares its parts with the expected ones. A request without a selection is a
 * full save, which writes the body from the model. With a selection the source main part is the
 * base, and just the chosen paragraphs are replaced in it. The selective tests pair
 * selective_entries() with selective_request(), whose model differs from the package on purpose,
 * so that any part wrongly rewritten shows up. The other tests cover refusals, their order, and
 * repeatable output.
 */
#include "docx_write/save_driver.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "docx_model/drawing_shape.hpp"
#include "docx_model/story_content_json.hpp"
#include "docx_write/paragraph_writer.hpp"
#include "docx_write/save_errors.hpp"
#include "docx_write/serializer_context.hpp"
#include "opc/package_digest.hpp"
#include "opc/package_error.hpp"
#include "opc/zip_container.hpp"
#include "support/save_fixtures.hpp"
#include "support/story_builders.hpp"

namespace qmd::docx::save_driver_test {
namespace {

using namespace qmd::testing;

constexpr std::string_view kOfficeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";

std::string package_rels(std::string_view main_target) {
  if (main_target.empty()) return rels_part("");
  return rels_part("<Relationship Id=\"rId1\" Type=\"" + std::string(kOfficeDocument) + "\" Target=\"" +
                   std::string(main_target) + "\"/>");
}

// The selection stays unset, which means a full save. Seed and clock are fixed so that drawn
// identities and written dates are the same in every run.
SaveRequest request_with(std::vector<BlockContent> blocks) {
  SaveRequest request;
  request.determinism_seed = std::string(kTestSeed);
  request.now = std::string(kTestClock);
  request.body.content = std::move(blocks);
  return request;
}

// The saved package's parts by name, in archive order.
std::vector<std::pair<std::string, std::string>> saved_parts(const Result<std::string, opc::PackageError>& saved) {
  // ASSERT macros need a function returning void, so a failed save is recorded here and gives the
  // caller an empty list.
  EXPECT_TRUE(saved.ok()) << (saved.ok() ? "" : opc::package_error_display(saved.error()));
  std::vector<std::pair<std::string, std::string>> out;
  if (!saved.ok()) return out;
  auto entries = opc::read_zip_container(saved.value());
  EXPECT_TRUE(entries.ok());
  for (const auto& e : entries.value()) out.emplace_back(e.name, std::string(e.data()));
  return out;
}

std::vector<std::string> names_of(const std::vector<std::pair<std::string, std::string>>& parts) {
  std::vector<std::string> names;
  for (const auto& p : parts) names.push_back(p.first);
  return names;
}

std::string part_of(const std::vector<std::pair<std::string, std::string>>& parts, std::string_view name) {
  for (const auto& p : parts) {
    if (p.first == name) return p.second;
  }
  // The marker contains none of the text the tests search for, so a part that was not written
  // fails the search that follows.
  return "<missing>";
}

TEST(SaveDriver, TheMainPartAndItsRelationshipsFollowThePackageRelationships) {
  struct Case {
    std::string target;  // of the officeDocument relationship; empty: none
    bool main_part_exists;
    std::string rels;
    std::vector<std::string> names;
  };
  // The relationships part sits in a _rels folder beside the main part and is named after it:
  // word/main.xml gives word/_rels/main.xml.rels, and doc.xml at the root gives
  // _rels/doc.xml.rels. The name lists are compared in archive order, so they also fix that source
  // entries keep their places and new parts follow them.
  const std::vector<Case> cases = {
      {"word/main.xml", true, "word/_rels/main.xml.rels",
       {"_rels/.rels", "word/main.xml", "word/media/image1.png", "word/_rels/main.xml.rels"}},
      {"doc.xml", true, "_rels/doc.xml.rels",
       {"_rels/.rels", "doc.xml", "word/media/image1.png", "_rels/doc.xml.rels"}},
  };
  for (const Case& c : cases) {
    const std::string main_name = c.target.empty() ? "word/document.xml" : c.target;
    std::vector<opc::PackageEntry> entries = {package_entry("_rels/.rels", package_rels(c.target))};
    if (c.main_part_exists) entries.push_back(package_entry(main_name, "<old/>"));
    const auto parts = saved_parts(save_selective(request_with({picture_paragraph(kOnePixelPng)}), entries));
    EXPECT_EQ(names_of(parts), c.names) << c.target;
    // The package has no relationships part for its main part, so numbering starts from nothing
    // and the picture gets rId1.
    EXPECT_NE(part_of(parts, main_name).find("r:embed=\"rId1\""), std::string::npos) << c.target;
    EXPECT_NE(part_of(parts, c.rels).find("Target=\"media/image1.png\""), std::string::npos) << c.target;
  }
}

// Without its main part a package gets none: a main part written now would be referenced by
// nothing. An empty body saves the package back; a body with content has nowhere to go.
TEST(SaveDriver, APackageWithoutItsMainPartGetsNone) {
  const std::vector<opc::PackageEntry> entries = {package_entry("_rels/.rels", package_rels("")),
                                                  package_entry("docProps/app.xml", "<app/>")};
  // An empty body is accepted both as a full save and with an empty selection, and neither adds a
  // part.
  for (bool selective : {false, true}) {
    SaveRequest request = request_with({});
    if (selective) request.selection = SaveSelection{};
    const auto parts = saved_parts(save_selective(std::move(request), entries));
    EXPECT_EQ(names_of(parts), (std::vector<std::string>{"_rels/.rels", "docProps/app.xml"}));
  }
  // The same package with a picture to write is refused. No relationship names a main part, so the
  // error falls back to word/document.xml.
  const auto refused = save_selective(request_with({picture_paragraph(kOnePixelPng)}), entries);
  ASSERT_FALSE(refused.ok());
  const auto* form = std::get_if<opc::UnsupportedPartError>(&refused.error().form);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->part, "word/document.xml");
}

TEST(SaveDriver, NotePartsAreRewrittenOnlyWhenTheModelHasNotes) {
  const std::vector<opc::PackageEntry> entries = {package_entry("_rels/.rels", package_rels("word/document.xml")),
                                                  package_entry("word/document.xml", "<old/>"),
                                                  package_entry("word/footnotes.xml", "SOURCE FOOTNOTES"),
                                                  package_entry("word/endnotes.xml", "SOURCE ENDNOTES")};
  const auto untouched = saved_parts(save_selective(request_with({}), entries));
  EXPECT_EQ(part_of(untouched, "word/footnotes.xml"), "SOURCE FOOTNOTES");
  EXPECT_EQ(part_of(untouched, "word/endnotes.xml"), "SOURCE ENDNOTES");

  SaveRequest request = request_with({});
  // A separator alone is enough to have the footnotes part rewritten, although the list of
  // footnotes is empty. The endnotes have nothing in the model, so their source text must survive
  // the same save.
  Note separator;
  separator.note_type = "separator";
  separator.id = -1;
  request.footnote_separators = {separator};
  const auto rewritten = saved_parts(save_selective(std::move(request), entries));
  const std::string footnotes = part_of(rewritten, "word/footnotes.xml");
  EXPECT_TRUE(footnotes.starts_with("<?xml")) << footnotes;
  // The match runs on into the closing tag of the part, so the separator has to be its last note,
  // and an empty one.
  EXPECT_NE(footnotes.find("<w:footnote w:type=\"separator\" w:id=\"-1\"></w:footnote></w:footnotes>"),
            std::string::npos);
  EXPECT_EQ(part_of(rewritten, "word/endnotes.xml"), "SOURCE ENDNOTES");
}

TEST(SaveDriver, TheSameRequestGivesTheSameBytes) {
  // A comment without identities makes the save draw fresh ones, the step most exposed to order.
  Comment comment;
  comment.id = 1;
  comment.author = "A";
  comment.content = {document::testing::text_paragraph("note")};
  // Each save consumes its request, so the two runs need separately built but equal ones.
  auto make = [&] {
    SaveRequest request = request_with({document::testing::text_paragraph("x"), picture_paragraph(kOnePixelPng),
                                        paragraph_of({hyperlink_node(std::nullopt, "https://a.example/")})});
    request.body.comments = std::vector<Comment>{comment};
    request.update_modified_date = true;
    request.modified_by = "me";
    return request;
  };
  const std::vector<opc::PackageEntry> entries = {
      package_entry("[Content_Types].xml", "<Types></Types>"),
      package_entry("_rels/.rels", package_rels("word/document.xml")),
      package_entry("word/document.xml", "<old/>"),
      package_entry("docProps/core.xml", "<cp:coreProperties xmlns:cp=\"c\"></cp:coreProperties>")};
  const auto first = save_selective(make(), entries);
  const auto second = save_selective(make(), entries);
  ASSERT_TRUE(first.ok()) << opc::package_error_display(first.error());
  ASSERT_TRUE(second.ok());
  // Compares whole archives, so the order of entries and the archive's own fields must repeat as
  // well as the content of the parts.
  EXPECT_EQ(first.value(), second.value());
  const auto parts = saved_parts(first);
  EXPECT_NE(part_of(parts, "docProps/core.xml").find(std::string(kTestClock)), std::string::npos);
  EXPECT_NE(part_of(parts, "word/comments.xml"), "<missing>");
}

constexpr std::string_view kHeaderType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";
constexpr std::string_view kFooterType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";

// The main part with its second paragraph left open. The rest holds details the model paragraphs
// do not carry, such as the rsidR attribute and the comment in the section properties, so a
// comparison with this text shows whether everything outside the patch was copied byte for byte.
// The accented letter takes two bytes, so a range counted in characters would land one byte early
// in the second paragraph.
std::string selective_main(std::string_view second) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<w:document xmlns:w=\""
         "http://schemas.openxmlformats.org/wordprocessingml/2006/main\" xmlns:w14=\"x\"><w:body>"
         "<w:p w14:paraId=\"00000001\" w:rsidR=\"1\"><w:r><w:t>caf\xc3\xa9</w:t></w:r></w:p>" +
         std::string(second) + "<w:sectPr><!-- kept --></w:sectPr></w:body></w:document>";
}

const std::string kSecond = "<w:p w14:paraId=\"00000002\"><w:r><w:t>two</w:t></w:r></w:p>";

// A package whose every part a full save would rewrite, and the model it was read into, with
// headers, comments and notes that differ from their parts.
std::vector<opc::PackageEntry> selective_entries() {
  // The order matters: tests reach the main part as entry 2. The SOURCE texts are not XML at all,
  // so they come through a save unchanged or not at all.
  return {package_entry("[Content_Types].xml", "<Types></Types>"),
          package_entry("_rels/.rels", package_rels("word/document.xml")),
          package_entry("word/document.xml", selective_main(kSecond)),
          package_entry("word/_rels/document.xml.rels", rels_part("")),
          package_entry("word/header1.xml", "SOURCE HEADER"),
          package_entry("word/footer1.xml", "SOURCE FOOTER"),
          package_entry("word/comments.xml", "SOURCE COMMENTS"),
          package_entry("word/footnotes.xml", "SOURCE FOOTNOTES"),
          package_entry("docProps/core.xml", "<cp:coreProperties xmlns:cp=\"c\"></cp:coreProperties>")};
}

SaveRequest selective_request(std::vector<std::string> changed) {
  using document::testing::text_paragraph;
  // The second paragraph says TWO here and two in the package. Unless 00000002 is listed as
  // changed, the saved part must still say two.
  SaveRequest request = request_with({text_paragraph("caf\xc3\xa9", "00000001"), text_paragraph("TWO", "00000002")});
  HeaderFooter header;
  header.content = {text_paragraph("model header")};
  // The keys rIdH and rIdF tie the model's header and footer to the relationships below, which
  // lead to header1.xml and footer1.xml in the package.
  request.header_entries = {{"rIdH", header}};
  request.footer_entries = {{"rIdF", header}};
  request.relationship_entries = {relationship("rIdH", kHeaderType, "header1.xml"),
                                  relationship("rIdF", kFooterType, "footer1.xml")};
  Comment comment;
  comment.id = 1;
  comment.content = {text_paragraph("model comment")};
  request.body.comments = std::vector<Comment>{comment};
  Note note;
  note.id = 1;
  note.content = {text_paragraph("model note")};
  request.footnotes = {note};
  // The package has no numbering part, so this definition would show up as an extra part if a
  // selective save wrote it.
  request.numbering = NumberingDefinitions{};
  request.numbering->abstract_nums.emplace_back();
  request.selection = SaveSelection{std::move(changed), std::nullopt};
  return request;
}

TEST(SaveDriver, SelectiveSaveRewritesOnlyTheChangedParagraphs) {
  const auto entries = selective_entries();
  std::vector<std::pair<std::string, std::string>> source;
  for (const auto& e : entries) source.emplace_back(e.name, std::string(e.data()));

  // No change: every part as it was, the core properties too (nothing asked to update them).
  EXPECT_EQ(saved_parts(save_selective(selective_request({}), entries)), source);

  const auto parts = saved_parts(save_selective(selective_request({"00000002"}), entries));
  // The expected paragraph is written on its own with a fresh context of the same seed and clock.
  // The rest of the main part and all other parts must equal the source.
  SerializerContext ctx = new_serializer_context(kTestSeed, kTestClock).value();
  const std::string written = write_paragraph(document::testing::text_paragraph("TWO", "00000002"), ctx).value();
  auto expected = source;
  expected[2].second = selective_main(written);
  EXPECT_EQ(parts, expected);
}

TEST(SaveDriver, SelectiveSaveRefusals) {
  const std::string prefix = "canonical encoding failed: S13 package save: ";
  struct Case {
    std::string name;
    std::function<void(SaveRequest&)> change;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"an identity listed twice",
       [](SaveRequest& r) { r.selection->changed_paragraph_ids = {"00000002", "00000002"}; },
       "selective document patch is unsafe"},
      {"a changed paragraph inside another",
       [](SaveRequest& r) {
         // The second paragraph's text box holds the first: both ranges are changed and nest.
         Shape box;
         // Moves the first paragraph, as JSON, into a text box inside a copy of the second, which
         // then becomes the whole body. With both identities listed, one patch range would lie
         // within the other, and replacing both would overwrite the same bytes twice.
         box.id = "5";
         ShapeTextBody text;
         text.content = {json::to_json_value(r.body.content[0])};
         box.text_body = std::move(text);
         docx::Run run;
         run.content = {RunContent(ShapeItem(std::move(box)))};
         Paragraph outer = std::get<json::Shared<Paragraph>>(r.body.content[1]).get();
         outer.content.push_back(InlineNode(std::move(run)));
         r.body.content = {BlockContent(std::move(outer))};
         r.selection->changed_paragraph_ids = {"00000001", "00000002"};
       },
       "selective document patch is unsafe"},
      {"a footer the package lacks",
       [](SaveRequest& r) { r.relationship_entries.push_back(relationship("rIdF9", kFooterType, "footer9.xml")); },
       "selective save cannot register new header/footer part word/footer9.xml"},
      {"source paragraphs and changed ids",
       [](SaveRequest& r) { r.selection->source_paragraphs = SourceParagraphs{}; },
       "source paragraphs and changed paragraph ids cannot be combined"},
  };
  auto entries = selective_entries();
  std::vector<opc::PackageEntry> nested = entries;
  const std::string inner = "<w:p w14:paraId=\"00000001\" w:rsidR=\"1\"><w:r><w:t>caf\xc3\xa9</w:t></w:r></w:p>";
  std::string main = selective_main("");
  // Gives the source the same nesting as the changed model: paragraph 00000001 is cut out and put
  // back inside a text box in 00000002. The string searched for must equal the one in
  // selective_main byte for byte; if they drift apart, find returns npos and erase throws
  // std::out_of_range.
  main.erase(main.find(inner), inner.size());
  const std::string box = "<w:r><w:pict><w:txbxContent>" + inner + "</w:txbxContent></w:pict></w:r>";
  main.insert(main.find("<w:sectPr>"), "<w:p w14:paraId=\"00000002\">" + box + "</w:p>");
  nested[2] = package_entry("word/document.xml", main);
  for (const Case& c : cases) {
    // This request saves without error as it stands, as the test above shows, so each refusal
    // comes from the change applied next.
    SaveRequest request = selective_request({"00000002"});
    c.change(request);
    // The nested package is picked by the case's name, so renaming that case means changing this
    // string too.
    const bool nests = c.name == "a changed paragraph inside another";
    const auto saved = save_selective(std::move(request), nests ? nested : entries);
    ASSERT_FALSE(saved.ok()) << c.name;
    EXPECT_EQ(opc::package_error_display(saved.error()), prefix + c.message) << c.name;
  }
}

TEST(SaveDriver, ASelectiveSaveRefusesAMainPartThatIsNotUtf8) {
  auto entries = selective_entries();
  // The byte 0xff cannot occur in UTF-8. The save is refused even though no paragraph is listed as
  // changed and the stray byte lies after the end of the document.
  entries[2] = package_entry("word/document.xml", selective_main(kSecond) + "\xff");
  const auto saved = save_selective(selective_request({}), entries);
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(opc::package_error_display(saved.error()),
            "canonical encoding failed: S13 package save: word/document.xml is not UTF-8 and cannot be edited");
}

TEST(SaveDriver, SourceParagraphRoadWritesTheMainPartAndNothingElse) {
  auto entries = selective_entries();
  SaveRequest request = selective_request({});
  const std::string main = std::string(entries[2].data());
  // The digest is computed from the main part's own bytes, which ties the paragraph references to
  // this exact source. The list of changed identities stays empty, since the two ways of selecting
  // cannot be combined.
  request.selection->source_paragraphs = SourceParagraphs{opc::package_sha256_hex(main), {{{0, 1}, 1}}};
  // The plan is ignored on this road, however wrong.
  request.para_id_plan = ParaIdPlan{{{"word/document.xml", "not an id", 0}}, {}};
  request.update_modified_date = true;
  const auto parts = saved_parts(save_selective(std::move(request), entries));
  // Stops the test on a count mismatch, because the loop reads both lists with one index.
  ASSERT_EQ(parts.size(), entries.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i == 2 || parts[i].first == "docProps/core.xml") continue;
    EXPECT_EQ(parts[i].second, entries[i].data()) << parts[i].first;
  }
  EXPECT_EQ(part_of(parts, "word/document.xml"),
            selective_main("<w:p w14:paraId=\"00000002\"><w:r><w:t>TWO</w:t></w:r></w:p>"));
  // The core properties change just because the request asks for a new modified date; the clock is
  // the value written.
  EXPECT_NE(part_of(parts, "docProps/core.xml").find(std::string(kTestClock)), std::string::npos);
}

TEST(SaveDriver, RefusalsComeInStepOrder) {
  // The unclosed tag makes the package unreadable. Paired with a bad clock it gives two faults in
  // one request, and the message tells which check ran first.
  const std::vector<opc::PackageEntry> broken = {package_entry("_rels/.rels", "<Relationships><unclosed")};
  struct Case {
    std::string clock;
    std::vector<opc::PackageEntry> entries;
    bool selection;
    std::string message;
  };
  const std::vector<Case> cases = {
      // The clock is checked before the package is read, and its failure carries no save prefix.
      {"2024-05-01T12:00:00Z", broken, false,
       "canonical encoding failed: serializer clock must be a UTC ISO-8601 millisecond timestamp"},
      // Without a named main part nor word/document.xml, a selective save has nothing to patch.
      {std::string(kTestClock), {}, true, "cannot write the body: the package has no main part word/document.xml"},
  };
  for (const Case& c : cases) {
    SaveRequest request = request_with({});
    // Replaces the valid clock from request_with. The first case leaves out the milliseconds.
    request.now = c.clock;
    if (c.selection) request.selection = SaveSelection{{"00000001"}, std::nullopt};
    const auto saved = save_selective(std::move(request), c.entries);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(opc::package_error_display(saved.error()), c.message);
  }
  // The same package with a valid clock gets as far as reading, and that failure carries no save
  // prefix either.
  const auto unreadable = save_selective(request_with({}), broken);
  ASSERT_FALSE(unreadable.ok());
  EXPECT_EQ(opc::package_error_display(unreadable.error()).find("S13"), std::string::npos);
}

}  // namespace
}  // namespace qmd::docx::save_driver_test
