// Comments read at opening from a whole package: the parts found by name in any case, the
// comments part's own relationships, the failures that end the open, and the comment range
// marks of the stories pruned to the comments read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx_read/package_opener.hpp"
#include "opc/part_names.hpp"
#include "support/test_zip_builder.hpp"
#include "json/record.hpp"
#include "docx_model/parsed_document_json.hpp"

namespace qmd::docx::comments_opening_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

using testing::ZipBuilder;

// The leading space lets this be appended straight after an element name. It is turned into a
// std::string where it is used, because a string literal and a string_view cannot be joined with
// +.
constexpr std::string_view kNamespaces =
    R"( xmlns:w="urn:w" xmlns:r="urn:r" xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml")";

std::string marks(int id) {
  const std::string n = std::to_string(id);
  return R"(<w:commentRangeStart w:id=")" + n + R"("/><w:commentRangeEnd w:id=")" + n + R"("/>)";
}

std::string document_with(const std::string& body) {
  return "<w:document" + std::string(kNamespaces) + "><w:body>" + body + "</w:body></w:document>";
}

std::string comments_with(const std::string& children) {
  return "<w:comments" + std::string(kNamespaces) + ">" + children + "</w:comments>";
}

// Every relationships part made here uses the same id, rId5, and only the target differs. A
// hyperlink's resolved address therefore tells which part's relationships were consulted.
std::string hyperlink_rels(std::string_view target) {
  return R"(<Relationships><Relationship Id="rId5" Type="urn:hyperlink" Target=")" + std::string(target) +
         R"(" TargetMode="External"/></Relationships>)";
}

// The smallest package these tests open: content types, a main document and the document's
// relationships. The builder is returned rather than the bytes, so a test can add comment parts
// before building. The document is deflated and the other two parts are stored, so both forms of
// zip entry are read.
ZipBuilder package(const std::string& body) {
  ZipBuilder b;
  b.add_stored("[Content_Types].xml", "<Types/>")
      .add_deflated("word/document.xml", document_with(body))
      .add_stored("word/_rels/document.xml.rels", hyperlink_rels("https://main.example/"));
  return b;
}

// An empty error means the package opened. On failure the body is left default-constructed, so a
// test must check the error before it reads anything from the body.
struct Opened {
  std::string error;
  ParsedDocumentBody body;
};

// The document is copied out of the result, which ends with this call, so the returned body stands
// on its own.
Opened open(const ZipBuilder& b, const ParseLimits& limits = {}) {
  auto r = open_package(b.build(), {}, limits);
  if (!r.ok()) return {package_error_display(r.error()), {}};
  return {"", r->model.package.document};
}

// The comment range marks of each top-level paragraph, "|" between paragraphs.
std::string story_marks(const std::vector<BlockContent>& blocks) {
  // The bar is added before the type of the block is looked at, so a table still takes up a
  // position. "s1e1|" means two blocks, the first with both marks of 1 and the second with none.
  // Ids are cast to int, so 1.0 prints as 1 and a negative zero as 0.
  std::string out;
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (i > 0) out += "|";
    const auto* p = std::get_if<json::Shared<Paragraph>>(&blocks[i]);
    if (!p) continue;
    for (const ParagraphContentItem& item : (*p)->content) {
      if (const auto* mark = std::get_if<CommentRange>(&item)) {
        out += (mark->type == "commentRangeStart" ? "s" : "e") + std::to_string(static_cast<int>(mark->id));
      }
    }
  }
  return out;
}

std::string body_marks(const ParsedDocumentBody& body) { return story_marks(body.content); }

TEST(CommentsAtOpening, CompanionPartsJoinAndDanglingMarksGo) {
  // The comments part below defines ids 1 and 2, so in the body only the marks of 1 have a
  // comment; those of 3 and 0 must go.
  ZipBuilder b = package("<w:p>" + marks(1) + marks(3) + "</w:p><w:p>" + marks(0) + "</w:p>");
  // The parts join in a chain. Comment 1 ends in paragraph 0000000A, which commentsIds maps to
  // durable id 0D0D0D0D, which commentsExtensible maps to "utc1"; that date replaces the local
  // "d1". In commentsExtended, 0000000B names 0000000A as its parent, so comment 2 gets parentId
  // 1. The commentsIds part is spelled in another case and must still be found.
  b.add_deflated("word/comments.xml",
                 comments_with(R"(<w:comment w:id="1" w:author="Ann" w:date="d1"><w:p w14:paraId="0000000A">)" +
                               marks(99) + R"(</w:p></w:comment>)"
                               R"(<w:comment w:id="2" w:author="Bo"><w:p w14:paraId="0000000B"/></w:comment>)"))
      .add_stored("word/commentsExtended.xml",
                  R"(<w15:commentsEx xmlns:w15="urn:w15"><w15:commentEx w15:paraId="0000000A" w15:done="1"/>)"
                  R"(<w15:commentEx w15:paraId="0000000B" w15:paraIdParent="0000000A"/></w15:commentsEx>)")
      .add_stored("Word/CommentsIds.xml",
                  R"(<w16cid:commentsIds xmlns:w16cid="urn:cid"><w16cid:commentId w16cid:paraId="0000000A" )"
                  R"(w16cid:durableId="0D0D0D0D"/></w16cid:commentsIds>)")
      .add_stored("word/commentsExtensible.xml",
                  R"(<w16cex:commentsExtensible xmlns:w16cex="urn:cex"><w16cex:commentExtensible )"
                  R"(w16cex:durableId="0D0D0D0D" w16cex:dateUtc="utc1"/></w16cex:commentsExtensible>)");
  const Opened opened = open(b);
  ASSERT_EQ(opened.error, "");
  ASSERT_TRUE(opened.body.comments);
  std::vector<Comment> comments = *opened.body.comments;
  ASSERT_EQ(comments.size(), 2u);
  // A mark inside a comment's own text is never pruned.
  EXPECT_EQ(comments[0].content.size(), 1u);
  EXPECT_EQ(comments[0].content[0].content.size(), 2u);
  // Both lists of blocks are emptied so that the expected JSON shows only the joined fields. This
  // has to follow the checks on the content above, and it works on a copy of the comments.
  for (Comment& c : comments) {
    c.content.clear();
    c.block_content.clear();
  }
  EXPECT_EQ(json::to_json_text(comments),
            R"([{"id":1.0,"author":"Ann","date":"utc1","content":[],"done":true,"status":"resolved",)"
            R"("durableId":"0D0D0D0D","paraId":"0000000A","dateUtc":"utc1","paletteIndex":0.0,"blockContent":[]},)"
            R"({"id":2.0,"author":"Bo","content":[],"parentId":1.0,"status":"active","paraId":"0000000B",)"
            R"("paletteIndex":1.0,"blockContent":[]}])");
  EXPECT_EQ(body_marks(opened.body), "s1e1|");
}

TEST(CommentsAtOpening, WithoutCommentsEveryMarkGoes) {
  struct Case {
    std::string name;
    std::string comments_part;  // none when empty
    std::string expected_marks;
  };
  // The body has one paragraph with the marks of 1 and one with those of 0, so "|" means both
  // paragraphs remain without marks. A w:comment under a foreign root does not count as a comment.
  // In the last case the id "-0" reads as zero and so keeps the marks written with 0.
  const std::vector<Case> cases = {
      {"no comments part", "", "|"},
      {"a comments part with another root", R"(<w:notes xmlns:w="urn:w"><w:comment w:id="1"/></w:notes>)", "|"},
      {"a comment with id 0 keeps the marks of 0", comments_with(R"(<w:comment w:id="-0"/>)"), "|s0e0"},
  };
  for (const Case& c : cases) {
    ZipBuilder b = package("<w:p>" + marks(1) + "</w:p><w:p>" + marks(0) + "</w:p>");
    // An empty string means the part is left out of the package altogether; adding it with no
    // content would be a different input, a part that is not well-formed XML.
    if (!c.comments_part.empty()) b.add_stored("word/comments.xml", c.comments_part);
    const Opened opened = open(b);
    ASSERT_EQ(opened.error, "") << c.name;
    EXPECT_EQ(body_marks(opened.body), c.expected_marks) << c.name;
    // With no usable comments part the list is unset rather than empty, although pruning has still
    // taken place.
    EXPECT_EQ(opened.body.comments.has_value(), c.name == "a comment with id 0 keeps the marks of 0") << c.name;
  }
}

TEST(CommentsAtOpening, HeadersFootersAndNotesArePrunedToo) {
  ZipBuilder b;
  // The package is put together here rather than with the helper, because the document's
  // relationships must name a header and a footer. Only comment 1 exists, so the marks of 4 must
  // vanish from every story, including the separator footnote.
  b.add_stored("[Content_Types].xml", "<Types/>")
      .add_stored("word/document.xml", document_with("<w:p>" + marks(1) + marks(4) + "</w:p>"))
      .add_stored("word/_rels/document.xml.rels",
                  R"(<Relationships><Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>)"
                  R"(<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer" Target="footer1.xml"/></Relationships>)")
      .add_stored("word/header1.xml", "<w:hdr" + std::string(kNamespaces) + "><w:p>" + marks(4) + marks(1) + "</w:p></w:hdr>")
      .add_stored("word/footer1.xml", "<w:ftr" + std::string(kNamespaces) + "><w:p>" + marks(4) + "</w:p></w:ftr>")
      .add_stored("word/footnotes.xml", "<w:footnotes" + std::string(kNamespaces) +
                                            R"(><w:footnote w:id="-1" w:type="separator"><w:p>)" + marks(4) +
                                            R"(</w:p></w:footnote><w:footnote w:id="2"><w:p>)" + marks(1) + marks(4) +
                                            "</w:p></w:footnote></w:footnotes>")
      .add_stored("word/comments.xml", comments_with(R"(<w:comment w:id="1"/>)"));
  auto r = open_package(b.build(), {}, {});
  ASSERT_TRUE(r.ok()) << package_error_display(r.error());
  // The headers, footers and notes lie beside the document in the package, which the open helper
  // does not return. This reference points into the result, so the result must stay alive for the
  // checks below.
  const DocumentPackage& package = r->model.package;
  EXPECT_EQ(story_marks(package.document.content), "s1e1");
  ASSERT_TRUE(package.header_entries && package.header_entries->size() == 1);
  EXPECT_EQ(story_marks(package.header_entries->front().second.content), "s1e1");
  ASSERT_TRUE(package.footer_entries && package.footer_entries->size() == 1);
  EXPECT_EQ(story_marks(package.footer_entries->front().second.content), "");
  // The two footnotes are split by kind: the one of type separator goes to its own list, so each
  // list holds one entry, and both lists are pruned.
  ASSERT_TRUE(package.footnotes && package.footnotes->size() == 1);
  EXPECT_EQ(story_marks(package.footnotes->front().content), "s1e1");
  ASSERT_TRUE(package.footnote_separators && package.footnote_separators->size() == 1);
  EXPECT_EQ(story_marks(package.footnote_separators->front().content), "");
}

TEST(CommentsAtOpening, HyperlinksUseTheCommentsPartsOwnRelationshipsWhenItHasThem) {
  const std::string part =
      comments_with(R"(<w:comment w:id="1"><w:p><w:hyperlink r:id="rId5"><w:r><w:t>x</w:t></w:r></w:hyperlink></w:p></w:comment>)");
  // Gives the error text when the open failed, so that a failed comparison shows the cause.
  // Otherwise it takes the first item of the first comment's first paragraph; std::get throws if
  // that is not a hyperlink.
  const auto href_of = [](const Opened& opened) -> std::string {
    if (!opened.error.empty()) return opened.error;
    const Paragraph& p = opened.body.comments->front().content.front();
    const auto& link = std::get<Boxed<Hyperlink>>(std::get<InlineNode>(p.content.front()));
    return link->href.value_or("none");
  };
  // The comments part has no relationships of its own here, so rId5 falls back to the main
  // document's target.
  ZipBuilder main_only = package("");
  main_only.add_stored("word/comments.xml", part);
  EXPECT_EQ(href_of(open(main_only)), "https://main.example/");
  // Both the main document and the comments part now define rId5, and the comments part's own
  // target must win. Its relationships are found although the folder and the file name are in
  // another case.
  ZipBuilder own = package("");
  own.add_stored("WORD/Comments.xml", part).add_stored("WORD/_rels/Comments.xml.rels", hyperlink_rels("https://own.example/"));
  EXPECT_EQ(href_of(open(own)), "https://own.example/");
}

TEST(CommentsAtOpening, FailuresEndTheOpen) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> parts;
    std::string expected_prefix;
  };
  const std::string two = comments_with(R"(<w:comment w:id="1"/><w:comment w:id="2"/>)");
  // The limit of 1 holds for each case, so the order of the steps matters. The commentsIds case
  // uses an empty comments root, which cannot reach the limit. The last case has two comments,
  // over the limit, yet expects the relationships error, so that part must be read before the
  // comments are counted.
  const std::vector<Case> cases = {
      {"past the comments limit", {{"word/comments.xml", two}}, "resource limit comments exceeded in word/comments.xml"},
      {"the error names the part as the package spells it", {{"Word/Comments.xml", two}},
       "resource limit comments exceeded in Word/Comments.xml"},
      {"a malformed comments part", {{"word/comments.xml", "<w:comments"}}, "malformed XML in word/comments.xml"},
      {"a malformed commentsIds part", {{"word/comments.xml", comments_with("")}, {"word/commentsIds.xml", "<x>"}},
       "malformed XML in word/commentsIds.xml"},
      {"a malformed relationships part of the comments part",
       {{"word/comments.xml", two}, {"word/_rels/comments.xml.rels", "<Relationships>"}},
       "malformed XML in word/_rels/comments.xml.rels"},
  };
  for (const Case& c : cases) {
    ZipBuilder b = package("<w:p/>");
    for (const auto& [name, xml] : c.parts) b.add_stored(name, xml);
    ParseLimits limits;
    limits.comments = 1;
    const Opened opened = open(b, limits);
    // Only the start of the message is compared, so any detail after it is free to vary. When the
    // open succeeds the error is empty, matches no prefix, and the case fails.
    EXPECT_EQ(opened.error.substr(0, c.expected_prefix.size()), c.expected_prefix) << c.name << ": " << opened.error;
  }
}

TEST(FindEntryByFixedName, DoesNoOtherNormalisation) {
  std::vector<PackageEntry> entries;
  for (const char* name : {" word/document.xml", "/word/document.xml", "WORD/Document.XML", "word/document.xml"}) {
    entries.push_back({name, std::make_shared<const std::string>(name)});
  }
  // Case is ignored and the first match wins: index 2 is returned although index 3 is spelled
  // exactly as asked. The leading space and the leading slash are not trimmed, so the first two
  // entries do not match.
  const PackageEntry* found = find_entry_by_fixed_name(entries, "word/document.xml");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->name, "WORD/Document.XML");
  // Leaves only the two near misses, so nothing is found. The erase also invalidates the pointer
  // returned above, which is why its name is checked first.
  entries.erase(entries.begin() + 2, entries.end());
  EXPECT_EQ(find_entry_by_fixed_name(entries, "word/document.xml"), nullptr);
}

}  // namespace
}  // namespace qmd::docx::comments_opening_test
