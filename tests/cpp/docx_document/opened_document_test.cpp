/*
 * Checks what opening a package yields: its digest, its entries, the defaults for edits, the
 * body's paragraph identities and its sections. Packages are built in memory, and repeated
 * paragraph identities are followed from the reader's mark, through the fresh identity given in
 * its place, to the table that remembers the source identity. Several tests open or assign twice,
 * because the identities must come out the same for the same bytes. Sections are checked to share
 * the body's blocks and not to hold copies.
 */
#include "docx_document/opened_document.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "docx_read/paragraph_identity.hpp"
#include "opc/package_digest.hpp"
#include "support/test_zip_builder.hpp"
#include "docx_document/document_queries.hpp"
#include "docx_document/view_builders.hpp"
#include "support/story_builders.hpp"

namespace qmd::document::opened_document_test {

using namespace qmd::xml;
using namespace qmd::opc;
using namespace qmd::docx;
namespace {

using qmd::testing::ZipBuilder;
using testing::one_cell_table;

// The order of the entries matters to the test below, which expects the picture at index 1.
std::string minimal_package() {
  return ZipBuilder{}
      .add_stored("word/document.xml", "<w:document><w:body/></w:document>")
      .add_stored("word/media/a.png", "PNG")
      .build();
}

TEST(OpenDocument, KeepsEntriesDigestAndDefaults) {
  const std::string bytes = minimal_package();
  auto opened = open_document(bytes, opc::ParseLimits{});
  ASSERT_TRUE(opened.ok()) << engine_error_display(opened.error());
  const OpenedDocument& d = **opened;
  // The digest covers the package bytes as given and is written as 64 hexadecimal digits.
  EXPECT_EQ(d.source_sha256, opc::package_sha256_hex(bytes));
  EXPECT_EQ(d.source_sha256.size(), 64u);
  ASSERT_EQ(d.package_entries.size(), 2u);
  EXPECT_EQ(d.package_entries[1].name, "word/media/a.png");
  // The single picture gives two media entries in the model, although the package has one entry
  // for it.
  EXPECT_EQ(d.model.package.media_entries.size(), 2u);
  // An opened document starts with a fixed author and a fixed time, not the current one.
  EXPECT_EQ(d.author, "python");
  EXPECT_EQ(d.timestamp, "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(d.origin, EditOrigin::Local);
  EXPECT_TRUE(d.synthetic_identities.empty());
  EXPECT_EQ(d.registered_face_count, 0u);

  auto again = open_document(bytes, opc::ParseLimits{});
  ASSERT_TRUE(again.ok());
  EXPECT_EQ((*again)->source_sha256, d.source_sha256);
}

// A large package is hashed beside the reading: the digest is the same, and so are the
// identities generated from it; a refused one still ends cleanly.
TEST(OpenDocument, ALargePackageIsHashedAlike) {
  // 3 << 19 is 1572864 bytes. The picture is stored without compression, so the package is at
  // least that large.
  std::string picture(size_t{3} << 19, '\0');
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>((i * 2654435761u) >> 13);
  const std::string document =
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
      "<w:p><w:r><w:t>text</w:t></w:r></w:p></w:body></w:document>";
  const std::string bytes =
      ZipBuilder{}.add_stored("word/document.xml", document).add_stored("word/media/a.png", picture).build();
  // Guards the premise of the test: below 1 MiB, which is 1048576 bytes, it would no longer stand
  // for a large package.
  ASSERT_GE(bytes.size(), size_t{1} << 20);
  auto opened = open_document(bytes, opc::ParseLimits{});
  ASSERT_TRUE(opened.ok()) << engine_error_display(opened.error());
  EXPECT_EQ((*opened)->source_sha256, opc::package_sha256_hex(bytes));
  // Opens the same bytes one level lower with the SHA-256 passed in as the seed. The paragraph has
  // no identity in the source, so equal content below shows that open_document used this same
  // digest for the identities it generated.
  auto seeded = docx::open_package(bytes, [&] {
    docx::OpenRequest request = document_open_request();
    request.determinism_seed = opc::package_sha256_hex(bytes);
    return request;
  }(), opc::ParseLimits{});
  ASSERT_TRUE(seeded.ok());
  EXPECT_EQ(seeded->package_sha256, "");  // the caller's seed was taken
  EXPECT_EQ(seeded->model.package.document.content, (*opened)->model.package.document.content);

  opc::ParseLimits tight;
  // The main part alone is longer than 10 bytes, so the opening must be refused, here too with a
  // package large enough to be hashed beside the reading.
  tight.xml_bytes = 10;
  EXPECT_FALSE(open_document(bytes, tight).ok());
}

// A Document never asks for the canonical digest: its value would hold the package once more.
TEST(OpenDocument, AsksTheOpenerForEveryStoryAndNoCanonicalDigest) {
  const docx::OpenRequest r = document_open_request();
  EXPECT_FALSE(r.determinism_seed);  // the package's SHA-256, which the document keeps
  EXPECT_TRUE(r.read_headers_footers);
  EXPECT_TRUE(r.read_notes);
  EXPECT_TRUE(r.collect_template_variables);
  EXPECT_FALSE(r.compute_canonical_digest);
  EXPECT_FALSE(r.record_source_ordinals);
}

// Covers the two levels at which an opening can fail: bytes that are no archive at all, and a
// sound archive whose main part is not well-formed XML. Both are raised as the same exception
// class.
TEST(OpenDocument, RefusalIsAPackageFailureRaisedAsParseError) {
  struct Case {
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {"", "container error: bad zip: end of central directory not found"},
      {ZipBuilder{}.add_stored("word/document.xml", "<w:document>").build(),
       "malformed XML in word/document.xml"},
  };
  for (const Case& c : cases) {
    auto opened = open_document(c.bytes, opc::ParseLimits{});
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(engine_error_exception(opened.error()), ExceptionClass::ParseError);
    const std::string shown = engine_error_display(opened.error());
    // Compares just the start of the message, since the XML parser's own detail may follow the
    // name of the part.
    EXPECT_EQ(shown.substr(0, c.message.size()), c.message) << shown;
  }
}

// The document keeps the package compressed; the identities in use when a repeated one is
// replaced come from every XML part inflated again, a deflated part not read at the open included.
TEST(OpenDocument, FreshIdentitiesAvoidThoseOfPartsInflatedAgain) {
  // Both paragraphs have the identity 00000010, so the second, at ordinal 1, is the repeat that
  // must get a fresh one.
  const std::string body =
      "<w:document xmlns:w=\"urn:w\" xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\">"
      "<w:body><w:p w14:paraId=\"00000010\"/><w:p w14:paraId=\"00000010\"/></w:body></w:document>";
  // What the second paragraph would be given if nothing else in the package used an identity.
  const uint32_t unclaimed = *docx::next_free_para_id("body#1", {0x10});
  // Claims exactly that value in a part with no document content. Its w14 prefix is bound to
  // another namespace than in the body, and the claim must count all the same.
  const std::string claims = "<x xmlns:w14=\"urn:w14\" w14:paraId=\"" + docx::format_para_id(unclaimed) + "\"/>";
  const std::string bytes = ZipBuilder{}
                                .add_deflated("word/document.xml", body)
                                .add_deflated("customXml/item1.xml", claims)
                                .build();
  auto opened = open_document(bytes, opc::ParseLimits{});
  ASSERT_TRUE(opened.ok()) << engine_error_display(opened.error());
  const OpenedDocument& d = **opened;
  ASSERT_EQ(d.package_entries.size(), 2u);
  // The entries keep the package's original bytes as their source.
  EXPECT_EQ(d.package_entries.source(), bytes);
  ASSERT_EQ(d.synthetic_identities.size(), 1u);
  // The table's key is the paragraph's ordinal in the body.
  const SyntheticIdentity& given = d.synthetic_identities.at(1);
  EXPECT_EQ(given.source, "00000010");
  // With both 0x10 and the claimed value in use, the search from the same text has to move on to
  // another value. Had the custom part been passed over, the result would be `unclaimed`, which
  // the next check rules out.
  EXPECT_EQ(given.assigned, docx::format_para_id(*docx::next_free_para_id("body#1", {0x10, unclaimed})));
  EXPECT_NE(given.assigned, docx::format_para_id(unclaimed));
}

// Names are matched exactly: "local" is known, "Local" and the empty string give no origin.
TEST(EditOriginNames, RoundTripInStoredOrder) {
  const EditOrigin all[] = {EditOrigin::Local, EditOrigin::Agent, EditOrigin::Remote,
                            EditOrigin::System};
  for (EditOrigin o : all) EXPECT_EQ(edit_origin_from_name(edit_origin_name(o)), o);
  EXPECT_EQ(edit_origin_name(EditOrigin::Remote), "remote");
  EXPECT_EQ(edit_origin_from_name("Local"), std::nullopt);
  EXPECT_EQ(edit_origin_from_name(""), std::nullopt);
}

}  // namespace
}  // namespace qmd::document::opened_document_test

namespace qmd::document::opened_document_test {
namespace {

namespace dp = docx;

// Makes a paragraph as the reader would leave it. The mark is set for a repeat and otherwise left
// unset, not set to false.
dp::Paragraph marked(std::optional<std::string> id, bool repeated) {
  dp::Paragraph p;
  p.para_id = std::move(id);
  if (repeated) p.repeated_para_id = true;
  return p;
}


// Keeps an entry for a paragraph without an identity, so positions in the result are still
// paragraph ordinals.
std::vector<std::optional<std::string>> ids_of(const std::vector<const dp::Paragraph*>& paragraphs) {
  std::vector<std::optional<std::string>> out;
  for (const dp::Paragraph* p : paragraphs) out.push_back(p->para_id);
  return out;
}

// collect_paragraphs goes into tables in document order, so the index of an identity here is the
// ordinal that the synthetic identities are keyed by.
std::vector<std::optional<std::string>> ids_of(const std::vector<dp::BlockContent>& blocks) {
  return ids_of(collect_paragraphs(blocks));
}

TEST(SyntheticIdentities, RepeatedIdentitiesBecomeFreshOnes) {
  // A, table [B, A*], A*, none*: ordinals 0..4; * marks a repeat found by the reader.
  std::vector<dp::BlockContent> body{
      marked("0000000A", false),
      one_cell_table({marked("0000000B", false), marked("0000000A", true)}),
      marked("0000000A", true), marked(std::nullopt, true)};
  // Shares the blocks with `body`, so a change made in place to a shared paragraph would show up
  // here.
  const std::vector<dp::BlockContent> before = body;
  int asked = 0;
  // The identities in use are asked for through a callback, as finding them can mean reading the
  // whole package. One call must serve all three marked paragraphs.
  const auto table = assign_synthetic_identities(body, [&] {
    ++asked;
    return dp::UsedParaIds{0xA, 0xB, 0x1234};
  });
  EXPECT_EQ(asked, 1);
  const auto ids = ids_of(body);
  ASSERT_EQ(ids.size(), 5u);
  EXPECT_EQ(ids[0], "0000000A");
  EXPECT_EQ(ids[1], "0000000B");
  std::set<std::string> fresh;
  for (size_t i : {2u, 3u, 4u}) {
    ASSERT_TRUE(ids[i]);
    const auto value = dp::parse_para_id(*ids[i]);
    ASSERT_TRUE(value) << *ids[i];
    // Formatting the parsed value must give the same text back, so a fresh identity is in the
    // standard form and not merely readable.
    EXPECT_EQ(dp::format_para_id(*value), *ids[i]);
    EXPECT_FALSE(*value == 0xA || *value == 0xB || *value == 0x1234);
    fresh.insert(*ids[i]);
  }
  // Three distinct values: the fresh identities must also avoid one another, not just those
  // reported as in use.
  EXPECT_EQ(fresh.size(), 3u);
  // Once replaced, a paragraph no longer counts as a repeat, so its mark is cleared.
  for (const dp::Paragraph* p : collect_paragraphs(body)) EXPECT_FALSE(p->repeated_para_id);
  // The table exists to give source identities back on saving. The paragraph at ordinal 4 had
  // none, so there is nothing to remember for it.
  ASSERT_EQ(table.size(), 2u);  // the paragraph without an identity gets none in the table
  EXPECT_EQ(table.at(2).assigned, ids[2]);
  EXPECT_EQ(table.at(2).source, "0000000A");
  EXPECT_EQ(table.at(3).assigned, ids[3]);
  // Blocks held elsewhere keep what they had.
  EXPECT_EQ(ids_of(before)[2], "0000000A");
  EXPECT_TRUE(collect_paragraphs(before)[2]->repeated_para_id);
  // The same blocks give the same identities.
  std::vector<dp::BlockContent> again = before;
  assign_synthetic_identities(again, [] { return dp::UsedParaIds{0xA, 0xB, 0x1234}; });
  EXPECT_EQ(ids_of(again), ids);
}

// Both paragraphs have the identity 0000000A, but neither is marked. Assignment goes by the
// reader's mark and does not look for repeats itself.
TEST(SyntheticIdentities, NothingMarkedChangesNothingAndAsksNothing) {
  std::vector<dp::BlockContent> body{marked("0000000A", false),
                                     one_cell_table({marked("0000000A", false)})};
  const std::vector<dp::BlockContent> before = body;
  bool asked = false;
  EXPECT_TRUE(assign_synthetic_identities(body, [&] {
                asked = true;
                return dp::UsedParaIds{};
              }).empty());
  EXPECT_FALSE(asked);
  // The table must still be the same object: walking it to look for marks may not detach it from
  // its other holders.
  EXPECT_TRUE(std::get<json::Shared<dp::Table>>(body[1]).shares_with(
      std::get<json::Shared<dp::Table>>(before[1])));
}

// A range takes in its start and leaves out its end, so 0..2 gives the first two blocks. One that
// runs backwards or past the body gives nothing at all, and is not cut down to the part that fits:
// 1..4 over three blocks is empty.
TEST(SectionBlocks, ARangeOfTheBodySharedNotCopied) {
  const std::vector<dp::BlockContent> body{marked("1", false), marked("2", false),
                                           marked("3", false)};
  struct Case {
    uint64_t start, end;
    std::vector<std::optional<std::string>> ids;
  };
  const Case cases[] = {
      {0, 2, {"1", "2"}},
      {2, 3, {"3"}},
      {1, 1, {}},
      {2, 1, {}},        // ends before it starts
      {1, 4, {}},        // ends beyond the body
      {0, UINT64_MAX, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ids_of(section_blocks(body, c.start, c.end)), c.ids) << c.start << ".." << c.end;
    // section_range must agree with section_blocks on the bounds.
    EXPECT_EQ(section_range(body, c.start, c.end).size(), c.ids.size()) << c.start << ".." << c.end;
  }
  // The returned list is a new one, but its handles lead to the body's own paragraphs.
  const auto first = section_blocks(body, 0, 1);
  EXPECT_TRUE(std::get<json::Shared<dp::Paragraph>>(first[0]).shares_with(
      std::get<json::Shared<dp::Paragraph>>(body[0])));
}

}  // namespace
}  // namespace qmd::document::opened_document_test

namespace qmd::document::opened_document_test {
namespace {

constexpr const char kNamespaces[] =
    R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml")";

// Ordinals: 0 "a" (1), 1 closes the first section (2), 2 in a table repeats 1, 3 repeats 1.
// The header part uses 3, which no fresh identity may take.
std::string repeated_identity_package() {
  // Block positions and paragraph ordinals coincide here just because the table holds a single
  // paragraph: the table is block 2 and its paragraph ordinal 2.
  const std::string document =
      std::string("<w:document") + kNamespaces + "><w:body>" +
      R"(<w:p w14:paraId="00000001"><w:r><w:t>a</w:t></w:r></w:p>)"
      R"(<w:p w14:paraId="00000002"><w:pPr><w:sectPr/></w:pPr></w:p>)"
      R"(<w:tbl><w:tr><w:tc><w:p w14:paraId="00000001"/></w:tc></w:tr></w:tbl>)"
      R"(<w:p w14:paraId="00000001"/><w:sectPr/></w:body></w:document>)";
  const std::string header = std::string("<w:hdr") + kNamespaces +
                             R"(><w:p w14:paraId="00000003"/></w:hdr>)";
  return ZipBuilder{}
      .add_stored("word/document.xml", document)
      .add_stored("word/header1.XML", header)
      .build();
}

TEST(OpenDocument, RepeatedBodyIdentitiesAreFreshAndSectionsShareTheBlocks) {
  auto opened = open_document(repeated_identity_package(), opc::ParseLimits{});
  ASSERT_TRUE(opened.ok()) << engine_error_display(opened.error());
  const OpenedDocument& d = **opened;
  const auto ids = ids_of(d.model.package.document.content);
  ASSERT_EQ(ids.size(), 4u);
  EXPECT_EQ(ids[0], "00000001");
  EXPECT_EQ(ids[1], "00000002");
  for (size_t i : {2u, 3u}) {
    ASSERT_TRUE(ids[i]);
    const auto value = dp::parse_para_id(*ids[i]);
    ASSERT_TRUE(value) << *ids[i];
    EXPECT_EQ(dp::format_para_id(*value), *ids[i]);
    // Being above 3 rules out the body's identities 1 and 2 as well as the header's 3.
    EXPECT_TRUE(*value > 3) << *ids[i];
  }
  EXPECT_NE(ids[2], ids[3]);
  ASSERT_EQ(d.synthetic_identities.size(), 2u);
  EXPECT_EQ(d.synthetic_identities.at(2).assigned, ids[2]);
  EXPECT_EQ(d.synthetic_identities.at(2).source, "00000001");
  EXPECT_EQ(d.synthetic_identities.at(3).assigned, ids[3]);

  // The section break is in the second paragraph, so the first section holds ordinals 0 and 1, and
  // the second the table and the last paragraph.
  const DocumentStories stories = document_stories(d);
  ASSERT_TRUE(stories.sections);
  ASSERT_EQ(stories.sections->size(), 2u);
  EXPECT_EQ(ids_of(collect_paragraphs((*stories.sections)[0].blocks)),
            (std::vector<std::optional<std::string>>{"00000001", "00000002"}));
  EXPECT_EQ(ids_of(collect_paragraphs((*stories.sections)[1].blocks)),
            (std::vector<std::optional<std::string>>{ids[2], ids[3]}));
  // Compares addresses: the section's blocks are the body's own elements, so they are valid only
  // as long as the document and its content list stay in place.
  EXPECT_EQ(&(*stories.sections)[1].blocks[0], &d.model.package.document.content[2]);

  // A second opening of the same bytes must give the same fresh identities.
  auto again = open_document(repeated_identity_package(), opc::ParseLimits{});
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(ids_of((*again)->model.package.document.content), ids);
}

// An empty body still has one section, while a main part without a body, or with another root
// element, opens without a section list.
TEST(OpenDocument, SectionListFollowsTheBody) {
  struct Case {
    const char* document;
    std::optional<size_t> sections;  // absent: no section list
  };
  const Case cases[] = {
      {"<w:document><w:body/></w:document>", 1},
      {"<w:document/>", std::nullopt},
      {"<w:other><w:body/></w:other>", std::nullopt},
  };
  for (const Case& c : cases) {
    auto opened = open_document(ZipBuilder{}.add_stored("word/document.xml", c.document).build(),
                                opc::ParseLimits{});
    ASSERT_TRUE(opened.ok()) << c.document;
    // The reference is bound to a member of the returned temporary, which keeps the whole
    // temporary alive to the end of the loop body.
    const auto& sections = document_stories(**opened).sections;
    // Turns the list into an optional count, so an absent list is not mistaken for an empty one.
    EXPECT_EQ(sections ? std::optional<size_t>(sections->size()) : std::nullopt, c.sections)
        << c.document;
  }
}

}  // namespace
}  // namespace qmd::document::opened_document_test
