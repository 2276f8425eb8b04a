/*
 * Runs the pass that settles which relationship id a hyperlink carries on save, and checks both
 * results: the id left in the model and the text of the relationships part. `settle` covers the
 * body, with one paragraph of links against a main relationships part given as XML text. The later
 * tests build a whole request, because footnotes and headers resolve their links in relationships
 * parts of their own. Expected parts are compared as complete strings, so the order of elements
 * and attributes and the escaping count as well.
 */
#include "docx_write/hyperlink_relationships.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "docx_model/notes_headers.hpp"
#include "support/save_fixtures.hpp"
#include "support/story_builders.hpp"

namespace qmd::docx::hyperlink_relationships_test {
namespace {

using namespace qmd::testing;

constexpr std::string_view kLinkType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";

// Decoding is a single pass, so `&amp;amp;` yields `&amp;` and not a bare ampersand. Numeric
// references come out as UTF-8: `&#xE9;` becomes the two bytes C3 A9, and `&#128512;` (U+1F600)
// becomes four. In `&a&amp;` the first ampersand is paired with the first semicolon, giving the
// unknown name `a&amp`, so the whole text stays as it was.
TEST(HyperlinkRelationships, DecodeXmlReferences) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a&amp;b&lt;&gt;&quot;&apos;", "a&b<>\"'"},
      {"&#65;&#x42;&#x4a;&#x4A;", "ABJJ"},
      {"&#xE9;&#128512;", "\xC3\xA9\xF0\x9F\x98\x80"},
      // Unknown names, upper-case X, surrogates and values past U+10FFFF stay as written.
      {"&nbsp;&#X41;&#xD800;&#x110000;&#;&#x;", "&nbsp;&#X41;&#xD800;&#x110000;&#;&#x;"},
      // An ampersand without a later semicolon ends the decoding.
      {"&amp;x&amp", "&x&amp"},
      {"&a&amp;", "&a&amp;"},
      {"&amp;amp;", "&amp;"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(decode_xml_references(in), out) << in;
}

// `ids` follows the order of the links in the paragraph, and nullopt stands for a link left
// without an id.
struct Settled {
  std::vector<std::optional<std::string>> ids;
  std::string rels;
};

// The body paragraph's hyperlinks settled against a main relationships part holding `elements`.
Settled settle(std::vector<InlineNode> links, std::string_view elements) {
  SaveRequest request;
  std::vector<ParagraphContentItem> items(links.begin(), links.end());
  request.body.content = {paragraph_of(std::move(items))};
  const std::vector<opc::PackageEntry> entries = {package_entry("word/_rels/document.xml.rels", rels_part(elements))};
  OutputPartTable table(entries, "word/document.xml", "word/_rels/document.xml.rels");
  // The request has no relationship entries here, so this index is empty. The ids and targets that
  // the body's links are matched against come from the XML of the part in `table`.
  const RelationshipIndex relationships(request.relationship_entries);
  // A fatal ASSERT would not compile here, since gtest allows it only in functions that return
  // void.
  EXPECT_TRUE(assign_hyperlink_relationships(request, relationships, table).ok());
  Settled out;
  for (const Hyperlink* link : hyperlinks_of(request.body.content[0])) out.ids.push_back(link->r_id);
  // Copied into a string because `table` ends with this function.
  out.rels = std::string(*table.find_part("word/_rels/document.xml.rels"));
  return out;
}

// The target goes in as given, so callers must pass it already escaped, with `&amp;` for an
// ampersand.
std::string external(std::string_view id, std::string_view target) {
  return fmt::format("<Relationship Id=\"{}\" Type=\"{}\" Target=\"{}\" TargetMode=\"External\"/>", id, kLinkType,
                     target);
}

TEST(HyperlinkRelationships, SettlesEachHyperlink) {
  using Ids = std::vector<std::optional<std::string>>;
  // The highest id here is rId3, which is why a newly added relationship is expected as rId4. The
  // second element has another type and no TargetMode, to show that neither matters when a target
  // is matched.
  const std::string read = external("rId1", "https://a.example/?x=1&amp;y=2") +
                           "<Relationship Id=\"rId2\" Type=\"other\" Target=\"https://b.example/\"/>" +
                           external("rId3", "https://c.example/");
  struct Case {
    std::string name;
    InlineNode link;
    std::optional<std::string> id;
    std::string appended;
  };
  // The cases follow the order of the decision. An anchor wins over everything, even over an id
  // that names nothing. Next the link's own id stays if its target equals the href, compared after
  // decoding: `x=1&amp;y=2` in the part matches `x=1&y=2` in the model. Otherwise a different
  // relationship with that target is taken, so rId2 with the href of rId3 becomes rId3. Only then
  // is one appended. Without an href, the id survives only if the part has it.
  const std::vector<Case> cases = {
      {"an anchor keeps a stale id", hyperlink_node("rId99", "https://z.example/", "top"), "rId99", ""},
      {"a matching target keeps its id whatever the type", hyperlink_node("rId2", "https://b.example/"), "rId2", ""},
      {"an escaped target matches", hyperlink_node("rId1", "https://a.example/?x=1&y=2"), "rId1", ""},
      {"another relationship with the target is taken", hyperlink_node("rId2", "https://c.example/"), "rId3", ""},
      {"a new target gets a new escaped relationship", hyperlink_node(std::nullopt, "https://d.example/?a=1&b=2"),
       "rId4", external("rId4", "https://d.example/?a=1&amp;b=2")},
      {"no href and no read relationship loses the id", hyperlink_node("rId77", std::nullopt), std::nullopt, ""},
      {"no href keeps an id that names a read relationship", hyperlink_node("rId2", std::nullopt), "rId2", ""},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh request and table, so an element appended by one cannot shift the ids
    // of the next.
    const Settled s = settle({c.link}, read);
    EXPECT_EQ(s.ids, Ids{c.id}) << c.name;
    EXPECT_EQ(s.rels, rels_part(read + c.appended)) << c.name;
  }
}

// Matching looks only at relationships that were there before the pass. Two links to the same new
// target therefore get one element each, numbered from rId1 because the part starts out empty.
TEST(HyperlinkRelationships, AppendedRelationshipsAreNotFoundAgain) {
  const Settled s = settle({hyperlink_node(std::nullopt, "https://n.example/"),
                            hyperlink_node(std::nullopt, "https://n.example/")},
                           "");
  EXPECT_EQ(s.ids, (std::vector<std::optional<std::string>>{"rId1", "rId2"}));
  EXPECT_EQ(s.rels, rels_part(external("rId1", "https://n.example/") + external("rId2", "https://n.example/")));
}

TEST(HyperlinkRelationships, StoriesUseTheirOwnRelationshipsParts) {
  SaveRequest request;
  Note note;
  note.content = {paragraph_of({hyperlink_node(std::nullopt, "https://f.example/")})};
  request.footnotes = {note};
  HeaderFooter header;
  // The link sits in a table cell, so the pass has to descend into tables. Its rId1 names nothing
  // in the header's own relationships, and the new element gets the number 1 because that part
  // starts out missing.
  header.content = {document::testing::one_cell_table({paragraph_of({hyperlink_node("rId1", "https://h.example/")})})};
  // The same content is listed under three ids, but only rIdH leads to an internal relationship of
  // the header type. rIdX is external and rIdF has the footer type, so both are skipped.
  request.header_entries = {{"rIdH", header}, {"rIdX", header}, {"rIdF", header}};
  request.relationship_entries = {
      relationship("rIdH", kHeaderRelationshipType, "header2.xml"),
      relationship("rIdX", kHeaderRelationshipType, "header3.xml", opc::TargetMode::External),
      relationship("rIdF", kFooterRelationshipType, "footer1.xml")};
  // This second handle to the paragraph lets the last check tell whether the pass copied it.
  const BlockContent body_block = paragraph_of({});
  request.body.content = {body_block};
  std::vector<opc::PackageEntry> entries;
  OutputPartTable table(entries, "word/document.xml", "word/_rels/document.xml.rels");
  const RelationshipIndex relationships(request.relationship_entries);
  ASSERT_TRUE(assign_hyperlink_relationships(request, relationships, table).ok());

  // The footnotes part gets its relationships part even though the package had none.
  EXPECT_EQ(*table.find_part("word/_rels/footnotes.xml.rels"), rels_part(external("rId1", "https://f.example/")));
  EXPECT_EQ(*table.find_part("word/_rels/header2.xml.rels"), rels_part(external("rId1", "https://h.example/")));
  // A relationships part is created only when an element has to go into it: the skipped headers
  // get none, and neither does the body, which has no links.
  EXPECT_FALSE(table.contains("word/_rels/header3.xml.rels"));
  EXPECT_FALSE(table.contains("word/_rels/footer1.xml.rels"));
  EXPECT_FALSE(table.contains("word/_rels/document.xml.rels"));
  EXPECT_TRUE(std::get<json::Shared<Paragraph>>(request.body.content[0])
                  .shares_with(std::get<json::Shared<Paragraph>>(body_block)));
}

// The target is resolved from the folder of `word/document.xml`. One `..` already reaches the
// package root, so the others lead out of it. The error comes back although the header has no link
// that would need the part.
TEST(HyperlinkRelationships, AnUnresolvableHeaderTargetFailsThePass) {
  SaveRequest request;
  request.header_entries = {{"rId1", HeaderFooter{}}};
  request.relationship_entries = {relationship("rId1", kHeaderRelationshipType, "../../../x.xml")};
  std::vector<opc::PackageEntry> entries;
  OutputPartTable table(entries, "word/document.xml", "word/_rels/document.xml.rels");
  const RelationshipIndex relationships(request.relationship_entries);
  EXPECT_FALSE(assign_hyperlink_relationships(request, relationships, table).ok());
}

}  // namespace
}  // namespace qmd::docx::hyperlink_relationships_test
