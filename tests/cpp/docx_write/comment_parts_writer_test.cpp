// The comments part and its companions rebuilt from comment records, byte for byte, their
// registration, and the comments read back from what was written.
#include "docx_write/comment_parts_writer.hpp"
#include "docx_write/content_types_part.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx_read/comments_reader.hpp"
#include "docx_write/story_part_writers.hpp"
#include "support/package_entries.hpp"
#include "support/story_reader_state.hpp"
#include "support/xml_fixture.hpp"

namespace qmd::docx::comment_parts_writer_test {
namespace {

using testing::package_entry;

// Builds comment records by hand, runs them through the comment writers and compares the markup as
// exact strings. The comments part is written first and fills a list of identities, from which the
// three companion parts take their rows, so the order of that list matters in the later checks.
// The package tests go through one call that writes and registers all four parts in an in-memory
// part table, and the last test feeds those parts to the reader. Each test makes its own
// serializer context, since the context holds the id allocator and the paragraph identities
// already used.
SerializerContext context() {
  return new_serializer_context(std::string(64, '0'), "2024-05-01T12:00:00.000Z").value();
}

// A formatting record is attached only when a flag is given, so a plain run is expected without
// any w:rPr. An explicit false still counts as given: bold false with italic true must come out as
// w:i alone.
Run text_run(std::string text, std::optional<bool> bold = {}, std::optional<bool> italic = {}) {
  Run run;
  run.content.push_back(TextItem{std::move(text), {}});
  if (bold || italic) {
    TextFormatting formatting;
    formatting.bold = bold;
    formatting.italic = italic;
    run.formatting = formatting;
  }
  return run;
}

// Without a para_id the paragraph carries no identity of its own, which leaves the writer to fall
// back to the comment's or to make one.
Paragraph paragraph(std::vector<Run> runs, std::optional<std::string> para_id = {}) {
  Paragraph p;
  p.para_id = std::move(para_id);
  for (Run& run : runs) p.content.emplace_back(InlineNode(std::move(run)));
  return p;
}

// Strips the root element and returns what lies between its tags, so that expected strings need
// not repeat the long namespace list. Both ends are checked on the way. The checks are EXPECTs
// because a gtest ASSERT cannot be used in a function that returns a value.
std::string body_of(const std::string& part, std::string_view root) {
  const std::string open = standard_part_frame(root, "");
  // The search starts behind the XML declaration, whose own closing bracket would otherwise be
  // found first.
  const size_t start = open.find('>', kXmlDeclaration.size()) + 1;
  EXPECT_TRUE(part.starts_with(open.substr(0, start)));
  const std::string end = fmt::format("</{}>", root);
  EXPECT_TRUE(part.ends_with(end));
  return part.substr(start, part.size() - start - end.size());
}

// The run expected once per comment, at the start of its first paragraph. The parent's second
// paragraph has none, while a comment without paragraphs gets one in the paragraph made for it.
constexpr std::string_view kRef =
    "<w:r><w:rPr><w:rStyle w:val=\"CommentReference\"/></w:rPr><w:annotationRef/></w:r>";

TEST(StandardPartFrame, DeclarationsAndIgnorableList) {
  // The exact lengths catch a namespace that is added, dropped or respelled anywhere in the list;
  // the two checks below pin only its ends.
  EXPECT_EQ(standard_part_declarations().size(), 2476u);
  EXPECT_EQ(kStandardIgnorable.size(), 75u);
  EXPECT_TRUE(standard_part_declarations().starts_with(
      "xmlns:wpc=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\" "
      "xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\""));
  EXPECT_TRUE(standard_part_declarations().ends_with(
      "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""));
  EXPECT_EQ(standard_part_frame("w:comments", "B"),
            std::string(kXmlDeclaration) + "<w:comments " + standard_part_declarations() + " " +
                std::string(kStandardIgnorable) + ">B</w:comments>");
}

// A thread whose reply is stored before its parent, done flags, dates with and without
// milliseconds, a comment without paragraphs, a hyperlink and a tab in comment text, and durable
// ids present, empty and missing.
std::vector<Comment> thread_fixture() {
  // Stored first but expected last: the written order is 1, 3, 2, with the comments that have no
  // parent ahead of the reply.
  Comment reply;
  reply.id = 2;
  reply.author = "Bo";
  reply.initials = "B";
  // Three fractional digits followed by Z are cut, so this is expected as 2024-05-01T10:20:30Z.
  reply.date = "2024-05-01T10:20:30.123Z";
  reply.parent_id = 1;
  reply.done = true;
  reply.durable_id = "0A0B0C0D";
  reply.content.push_back(paragraph({text_run("ok")}, "00000022"));

  Comment parent;
  parent.id = 1;
  parent.author = "A & B";
  // Without a Z the date stays as it is in the comments part, but the extensible part appends one
  // for its dateUtc.
  parent.date = "2024-05-01T10:20:30";
  parent.para_id = "00000011";  // ignored: the last paragraph carries a valid identity
  // XYZ is not a valid identity, and the first w:p is expected without a w14:paraId. The leading
  // space in the text forces xml:space="preserve".
  Paragraph first = paragraph({text_run(" lead", true)}, "XYZ");
  // A run holding only a tab is expected to leave nothing behind, not even an empty w:r.
  Run tab_only;
  tab_only.content.push_back(TabItem{});
  first.content.emplace_back(InlineNode(std::move(tab_only)));
  // The hyperlink and its text are expected to be absent from the written comment.
  Hyperlink link;
  link.children.emplace_back(text_run("hidden"));
  first.content.emplace_back(InlineNode(Boxed<Hyperlink>(std::move(link))));
  // Only the tab drops out of this run; the text and the break after it are written in their
  // order.
  Run tab_and_text;
  tab_and_text.content.push_back(TabItem{});
  tab_and_text.content.push_back(TextItem{"a", {}});
  tab_and_text.content.push_back(BreakItem{});
  first.content.emplace_back(InlineNode(std::move(tab_and_text)));
  parent.content.push_back(std::move(first));
  // The last paragraph's identity stands for the whole comment in the companion parts, and its
  // lower case is kept. The double space in one run and the trailing no-break space in the other
  // each call for the preserve mark.
  parent.content.push_back(paragraph({text_run("x  y", false, true), text_run("z\xC2\xA0")}, "0000abcd"));
  // Empty is not the same as missing: an empty durable id is written as it stands, while a missing
  // one is generated.
  parent.durable_id = "";

  // With no author and no date both attributes are left out, yet w:initials is still written
  // empty. Having no paragraph, the comment gets one with a generated identity.
  Comment bare;
  bare.id = 3;
  return {reply, parent, bare};
}

TEST(CommentsPart, ThreadFixtureByteForByte) {
  auto ctx = context();
  const auto comments = thread_fixture();
  // A copy of the allocator, taken before writing, foretells the id the writer will draw without
  // advancing the writer's own. It matches only while the durable id of comment 3 is the first id
  // drawn.
  auto expected_allocator = ctx.id_allocator;
  // The identity is derived from a seed made of the comment's id, here tried against an empty set
  // of used identities, as in a fresh context.
  const std::string generated_para_id = format_para_id(*next_free_para_id("comment:3", {}));
  const std::string generated_durable_id = next_hex_id(expected_allocator);

  std::vector<CommentIdentity> identities;
  const auto part = write_comments_part(comments, ctx, identities);
  ASSERT_TRUE(part.ok());
  EXPECT_EQ(body_of(*part, "w:comments"),
            std::string("<w:comment w:id=\"1\" w:author=\"A &amp; B\" w:initials=\"\" w:date=\"2024-05-01T10:20:30\">") +
                "<w:p>" + std::string(kRef) +
                "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\"> lead</w:t></w:r>"
                "<w:r><w:t>a</w:t><w:br/></w:r></w:p>"
                "<w:p w14:paraId=\"0000abcd\"><w:r><w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\">x  y</w:t></w:r>"
                "<w:r><w:t xml:space=\"preserve\">z\xC2\xA0</w:t></w:r></w:p></w:comment>"
                "<w:comment w:id=\"3\" w:initials=\"\"><w:p w14:paraId=\"" + generated_para_id + "\">" +
                std::string(kRef) + "</w:p></w:comment>"
                "<w:comment w:id=\"2\" w:author=\"Bo\" w:initials=\"B\" w:date=\"2024-05-01T10:20:30Z\">"
                "<w:p w14:paraId=\"00000022\">" + std::string(kRef) + "<w:r><w:t>ok</w:t></w:r></w:p></w:comment>");
  // A generated identity must be recorded in the context, so that later ones drawn from the same
  // context avoid it. The set holds the parsed value, not the text.
  EXPECT_TRUE(ctx.used_para_ids.contains(*parse_para_id(generated_para_id)));

  ASSERT_EQ(identities.size(), 3u);
  // Identities follow the written order, so index 0 is comment 1 and index 1 is comment 3.
  EXPECT_EQ(identities[0].durable_id, "");
  EXPECT_EQ(identities[1].durable_id, generated_durable_id);
  // A reply names its parent by paragraph identity, not by comment id: parent_id 1 becomes
  // 0000abcd. An unset done flag is written as 0.
  EXPECT_EQ(body_of(write_comments_extended_part(identities), "w15:commentsEx"),
            "<w15:commentEx w15:paraId=\"0000abcd\" w15:done=\"0\" />"
            "<w15:commentEx w15:paraId=\"" + generated_para_id + "\" w15:done=\"0\" />"
            "<w15:commentEx w15:paraId=\"00000022\" w15:done=\"1\" w15:paraIdParent=\"0000abcd\" />");
  EXPECT_EQ(body_of(write_comments_ids_part(identities), "w16cid:commentsIds"),
            "<w16cid:commentId w16cid:paraId=\"0000abcd\" w16cid:durableId=\"\" />"
            "<w16cid:commentId w16cid:paraId=\"" + generated_para_id + "\" w16cid:durableId=\"" +
                generated_durable_id + "\" />"
            "<w16cid:commentId w16cid:paraId=\"00000022\" w16cid:durableId=\"0A0B0C0D\" />");
  // Only two rows for three comments: comment 3 has no date and gets none, although it has a
  // durable id.
  EXPECT_EQ(body_of(write_comments_extensible_part(identities, comments), "w16cex:commentsExtensible"),
            "<w16cex:commentExtensible w16cex:durableId=\"\" w16cex:dateUtc=\"2024-05-01T10:20:30Z\"/>"
            "<w16cex:commentExtensible w16cex:durableId=\"0A0B0C0D\" w16cex:dateUtc=\"2024-05-01T10:20:30Z\"/>");
}

TEST(CommentsPart, IdentityChoicesAndTextForms) {
  struct Case {
    const char* name;
    Comment comment;
    const char* expected_fragment;
  };
  Comment own_id;
  own_id.content.push_back(paragraph({text_run("a")}, "XYZ"));
  own_id.para_id = "0000BEEF";
  // With the next case this bounds the trimming of dates: .12Z has too few digits and .123 has no
  // Z, so both stay whole.
  Comment dates_kept;
  dates_kept.date = "2024-05-01T10:20:30.12Z";
  Comment no_z;
  no_z.date = "2024-05-01T10:20:30.123";
  // U+0085 does not call for the preserve mark, unlike the no-break space in the thread fixture.
  // An empty text still produces its w:t element.
  Comment spaces;
  spaces.content.push_back(paragraph({text_run("one two"), text_run("end\xC2\x85"), text_run("")}));
  const Case cases[] = {
      {"invalid last paragraph id falls back to the comment's own", own_id, "<w:p w14:paraId=\"0000BEEF\">"},
      {"two fractional digits are kept", dates_kept, "w:date=\"2024-05-01T10:20:30.12Z\""},
      {"milliseconds without Z are kept", no_z, "w:date=\"2024-05-01T10:20:30.123\""},
      {"single spaces and U+0085 keep no space mark", spaces,
       "<w:r><w:t>one two</w:t></w:r><w:r><w:t>end\xC2\x85</w:t></w:r><w:r><w:t></w:t></w:r>"},
  };
  for (const Case& c : cases) {
    // A fresh context for each case keeps identities used by one from changing what the next is
    // given.
    auto ctx = context();
    std::vector<CommentIdentity> identities;
    const auto part = write_comments_part({c.comment}, ctx, identities);
    ASSERT_TRUE(part.ok()) << c.name;
    EXPECT_NE(part->find(c.expected_fragment), std::string::npos) << c.name << "\n" << body_of(*part, "w:comments");
  }
}

TEST(CommentsPart, FreshIdentitiesDifferAndNeedIsReported) {
  std::vector<Comment> comments(2);
  comments[1].id = 1;
  // Neither comment has a paragraph or an identity of its own, so some must be generated. No list,
  // an empty list and a comment with its own valid identity need none.
  EXPECT_TRUE(comments_need_generated_para_ids(comments));
  EXPECT_FALSE(comments_need_generated_para_ids(std::nullopt));
  EXPECT_FALSE(comments_need_generated_para_ids(std::vector<Comment>{}));
  Comment own;
  own.para_id = "00000001";
  EXPECT_FALSE(comments_need_generated_para_ids(std::vector<Comment>{own}));
  comments[1].id = 0;  // same seed twice: the second must still get another identity
  auto ctx = context();
  std::vector<CommentIdentity> identities;
  ASSERT_TRUE(write_comments_part(comments, ctx, identities).ok());
  EXPECT_NE(identities[0].para_id, identities[1].para_id);
  EXPECT_EQ(ctx.used_para_ids.size(), 2u);
}

TEST(CommentCompanions, HostileDurableIdsAreEscaped) {
  // The fields are, in order, the parent's comment id, the paragraph identity, the durable id, the
  // comment's own id and the done flag. Written raw, this durable id would end its attribute and
  // open a new element.
  const std::vector<CommentIdentity> rows{{std::nullopt, "00000001", "\"/><x y=\"<", 1, std::nullopt}};
  Comment comment;
  comment.id = 1;
  // The Z is appended to the date as well as the ampersand being escaped, giving 30&amp;Z.
  comment.date = "2024-05-01T10:20:30&";
  const std::string ids = write_comments_ids_part(rows);
  const std::string extensible = write_comments_extensible_part(rows, {comment});
  EXPECT_NE(ids.find("w16cid:durableId=\"&quot;/&gt;&lt;x y=&quot;&lt;\" />"), std::string::npos);
  EXPECT_NE(extensible.find("w16cex:durableId=\"&quot;/&gt;&lt;x y=&quot;&lt;\" w16cex:dateUtc=\"2024-05-01T10:20:30&amp;Z\"/>"),
            std::string::npos);
  // A reply whose parent was not written, and the later of two comments with the parent's id.
  const std::vector<CommentIdentity> thread{{std::nullopt, "00000001", "D", 7, std::nullopt},
                                            {7.0, "00000002", "D", 8, false},
                                            {9.0, "00000003", "D", 10, false},
                                            {std::nullopt, "00000004", "D", 7, std::nullopt}};
  // Two rows carry comment id 7, and the reply to 7 is tied to the later one, 00000004. The reply
  // to 9 finds no row and is written without w15:paraIdParent.
  EXPECT_EQ(body_of(write_comments_extended_part(thread), "w15:commentsEx"),
            "<w15:commentEx w15:paraId=\"00000001\" w15:done=\"0\" />"
            "<w15:commentEx w15:paraId=\"00000002\" w15:done=\"0\" w15:paraIdParent=\"00000004\" />"
            "<w15:commentEx w15:paraId=\"00000003\" w15:done=\"0\" />"
            "<w15:commentEx w15:paraId=\"00000004\" w15:done=\"0\" />");
  // Dates come from the comment records, not from the identities, so four identities without any
  // comments give no rows.
  EXPECT_EQ(body_of(write_comments_extensible_part(thread, {}), "w16cex:commentsExtensible"), "");
}

constexpr std::string_view kTypesEnd = "</Types>";

// The table is built from the entries member, so entries must stay declared before it: members are
// initialised in the order of declaration, and the constructor's parameter has already been moved
// from.
struct Package {
  std::vector<opc::PackageEntry> entries;
  OutputPartTable table;
  explicit Package(std::vector<opc::PackageEntry> e)
      : entries(std::move(e)), table(entries, "word/document.xml", "word/_rels/document.xml.rels") {}
};

// Returns its own copy, which stays valid for comparison after the table is written again. A
// missing part gives a marker text, so a comparison fails readably.
std::string part(const OutputPartTable& table, std::string_view name) {
  return std::string(table.find_part(name).value_or("<absent>"));
}

TEST(CommentParts, RegistrationTable) {
  // A comment naming every part does not count as registering it; a relationship whose target
  // merely ends in "comments.xml" names another part.
  const std::string types_head = "<Types xmlns=\"t\"><!-- /word/commentsIds.xml </Types> -->"
                                 "<Override PartName=\"/Word/Comments.xml\" ContentType=\"c\"/>";
  // New relationship ids continue after the highest one present. With rId1 and rId7 stored, the
  // four new ones are rId8 to rId11, and the gap between is not filled.
  const std::string rels_head =
      "<Relationships xmlns=\"r\"><Relationship Id=\"rId1\" Type=\"t\" Target=\"other/mycomments.xml\"/>"
      "<Relationship Id=\"rId7\" Type=\"t\" Target=\"x.xml\"/><!-- Target=\"commentsIds.xml\" -->";
  Package package({package_entry("[Content_Types].xml", types_head + std::string(kTypesEnd)),
                   package_entry("word/_rels/document.xml.rels", rels_head + "</Relationships>")});
  auto ctx = context();
  ASSERT_TRUE(write_comment_parts(thread_fixture(), package.table, ctx).ok());
  // The differently cased /Word/Comments.xml counts as registered, so only three overrides are
  // added. The part is written anew: the standard namespace replaces "t", and the XML comment is
  // gone.
  EXPECT_EQ(part(package.table, "[Content_Types].xml"),
            std::string(kXmlDeclaration) +
                "\n<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                "<Override PartName=\"/Word/Comments.xml\" ContentType=\"c\"/>"
                "<Override PartName=\"/word/commentsExtended.xml\" "
                "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.commentsExtended+xml\"/>"
                "<Override PartName=\"/word/commentsIds.xml\" "
                "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.commentsIds+xml\"/>"
                "<Override PartName=\"/word/commentsExtensible.xml\" "
                "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.commentsExtensible+xml\"/>"
                "</Types>");
  const std::string rels = part(package.table, "word/_rels/document.xml.rels");
  EXPECT_NE(rels.find("Id=\"rId8\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments\" "
                      "Target=\"comments.xml\""),
            std::string::npos) << rels;
  EXPECT_NE(rels.find("Id=\"rId9\" Type=\"http://schemas.microsoft.com/office/2011/relationships/commentsExtended\" "
                      "Target=\"commentsExtended.xml\""),
            std::string::npos) << rels;
  EXPECT_NE(rels.find("Id=\"rId11\""), std::string::npos);
  // With rId11 present and rId12 absent, exactly four relationships were added.
  EXPECT_EQ(rels.find("Id=\"rId12\""), std::string::npos);
  EXPECT_EQ(rels.find("<!--"), std::string::npos);

  // A second save over the output registers nothing more.
  const std::string types_once = part(package.table, "[Content_Types].xml");
  ASSERT_TRUE(write_comment_parts(thread_fixture(), package.table, ctx).ok());
  EXPECT_EQ(part(package.table, "[Content_Types].xml"), types_once);
  EXPECT_EQ(part(package.table, "word/_rels/document.xml.rels"), rels);
}

TEST(CommentParts, FourRelationshipsFromScratchAndNothingWithoutComments) {
  Package package({package_entry("[Content_Types].xml", "<Types/>"),
                   package_entry("word/_rels/document.xml.rels",
                                 "<Relationships><Relationship Id=\"rId3\" Type=\"t\" Target=\"a\"/></Relationships>")});
  auto ctx = context();
  // An empty list and no list at all both succeed without adding a part; the table still holds
  // just its two original names.
  ASSERT_TRUE(write_comment_parts(std::vector<Comment>{}, package.table, ctx).ok());
  ASSERT_TRUE(write_comment_parts(std::nullopt, package.table, ctx).ok());
  EXPECT_EQ(package.table.part_names().size(), 2u);

  ASSERT_TRUE(write_comment_parts(thread_fixture(), package.table, ctx).ok());
  EXPECT_EQ(ContentTypesPart::parse(part(package.table, "[Content_Types].xml")).value().entries().size(), 4u);
  const std::string rels = part(package.table, "word/_rels/document.xml.rels");
  size_t at = 0;
  for (std::string_view expected : {"Id=\"rId4\"", "Target=\"comments.xml\"", "Id=\"rId5\"",
                                    "Target=\"commentsExtended.xml\"", "Id=\"rId6\"", "Target=\"commentsIds.xml\"",
                                    "Id=\"rId7\"", "Target=\"commentsExtensible.xml\""}) {
    // Each search starts at the previous hit, so the loop proves the order as well as the
    // presence: rId4 comes before its comments.xml target, then rId5, and so on.
    at = rels.find(expected, at);
    ASSERT_NE(at, std::string::npos) << expected << "\n" << rels;
  }
  for (std::string_view name : {"word/comments.xml", "word/commentsExtended.xml", "word/commentsIds.xml",
                                "word/commentsExtensible.xml"}) {
    EXPECT_TRUE(package.table.contains(name)) << name;
  }
}

TEST(CommentParts, RefusedRegistrationStoresNothing) {
  for (const char* broken : {"[Content_Types].xml", "word/_rels/document.xml.rels"}) {
    // Each pass breaks one part with a byte that cannot occur in UTF-8 and leaves the other valid.
    // The name is turned into a string first because comparing two char pointers would compare
    // addresses.
    const std::string bad_types = std::string(broken) == "[Content_Types].xml" ? "<Types>\xFF</Types>" : "<Types></Types>";
    const std::string bad_rels =
        std::string(broken) == "[Content_Types].xml" ? "<Relationships></Relationships>" : "<Relationships>\xFF</Relationships>";
    Package package({package_entry("[Content_Types].xml", bad_types),
                     package_entry("word/_rels/document.xml.rels", bad_rels)});
    auto ctx = context();
    const auto written = write_comment_parts(thread_fixture(), package.table, ctx);
    ASSERT_FALSE(written.ok()) << broken;
    // Registration is all or nothing. In the second pass the content types could be extended, but
    // they too must stay untouched when the relationships are refused, and no comment part may be
    // left behind.
    EXPECT_EQ(package.table.part_names().size(), 2u) << broken;
    EXPECT_EQ(part(package.table, "[Content_Types].xml"), bad_types);
    EXPECT_EQ(part(package.table, "word/_rels/document.xml.rels"), bad_rels);
  }
}

TEST(CommentParts, ReadBackGivesTheSameThreads) {
  auto ctx = context();
  const auto comments = thread_fixture();
  Package package({});
  ASSERT_TRUE(write_comment_parts(comments, package.table, ctx).ok());
  // Without a content types part or main relationships there is nothing to register in.
  EXPECT_EQ(package.table.part_names().size(), 4u);
  const std::string comments_xml = part(package.table, kCommentsPart);
  const std::string extended = part(package.table, kCommentsExtendedPart);
  const std::string ids = part(package.table, kCommentsIdsPart);
  const std::string extensible = part(package.table, kCommentsExtensiblePart);
  testing::StoryReaderState state;
  const auto read = read_comment_elements(testing::read_fixture(comments_xml), {extensible, extended, ids},
                                          state.context(kCommentsPart));
  ASSERT_TRUE(read.ok());
  ASSERT_EQ(read->size(), 3u);
  // Indexed by comment id, with slot 0 unused, so the checks do not depend on the order in which
  // the reader returns the comments.
  const Comment* by_id[4] = {};
  for (const Comment& c : *read) by_id[static_cast<int>(c.id)] = &c;
  ASSERT_TRUE(by_id[1] && by_id[2] && by_id[3]);
  EXPECT_EQ(by_id[1]->author, "A & B");
  EXPECT_EQ(by_id[2]->author, "Bo");
  // The comments part has no attribute for the parent or the done flag, so both can come back only
  // through the companions: the reply's paraIdParent 0000abcd leads to comment 1.
  EXPECT_EQ(by_id[2]->parent_id, 1.0);
  EXPECT_EQ(by_id[2]->done, true);
  EXPECT_NE(by_id[1]->done, true);
  EXPECT_EQ(by_id[2]->durable_id, "0A0B0C0D");
  EXPECT_EQ(by_id[1]->durable_id, "");
  // This durable id was generated while writing, so only its presence is checked.
  EXPECT_TRUE(by_id[3]->durable_id.has_value());
  EXPECT_EQ(by_id[1]->content.back().para_id, "0000abcd");
}

}  // namespace
}  // namespace qmd::docx::comment_parts_writer_test
