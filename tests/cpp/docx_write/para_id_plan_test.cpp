/*
 * Checks two ways of moving paragraph identities when a package is saved: stamping an assignment
 * plan onto story models and kept parts, and rewriting the comments part together with the parts
 * that refer to it. Each test builds package entries in memory, wraps them in an OutputPartTable,
 * runs the call and compares identities or part texts. Assignments address a paragraph by its
 * ordinal within a part. A plan is checked in full before anything is stamped, and the comments
 * patch returns either complete parts or nothing.
 */
#include "docx_write/para_id_plan.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "opc/package_error.hpp"
#include "support/save_fixtures.hpp"
#include "support/story_builders.hpp"

namespace qmd::docx::para_id_plan_test {
namespace {

using document::testing::text_paragraph;
using testing::package_entry;
using Parts = std::vector<std::pair<std::string, std::string>>;

// The braces inside the parentheses make this an object; with an empty pair of parentheses there
// the line would declare a function.
const RelationshipIndex kNoRelationships(std::vector<std::pair<std::string, opc::Relationship>>{});

Paragraph at_ordinal(uint32_t ordinal, std::string id) {
  Paragraph p = text_paragraph("x", std::move(id));
  p.source_ordinal = ordinal;
  return p;
}

std::string body_id(const SaveRequest& request, size_t i) {
  return std::get<json::Shared<Paragraph>>(request.body.content[i])->para_id.value_or("");
}

// The bad identity sits last, behind a good story assignment and a good part assignment, so code
// that stamped as it went would already have changed the body when it met the error.
TEST(ApplyParaIdPlan, ValidatesEveryIdentityBeforeStamping) {
  const std::vector<opc::PackageEntry> entries;
  const OutputPartTable table(entries, "word/document.xml", "word/_rels/document.xml.rels");
  // The first value holds a letter that is no hex digit. The second is eight hex digits but fails
  // on its range, since a paragraph ID must be below 80000000 in hex.
  for (const std::string bad : {"0000000G", "80000000"}) {
    SaveRequest request;
    request.body.content = {at_ordinal(0, "00000001")};
    ParaIdPlan plan;
    plan.story_assignments = {{"word/document.xml", "00000002", 0}};
    plan.part_assignments = {{"word/footnotes.xml", {{0, "00000003"}, {1, bad}}}};
    const auto applied = apply_para_id_plan(plan, request, kNoRelationships, table);
    ASSERT_FALSE(applied.ok());
    EXPECT_EQ(opc::package_error_display(applied.error()),
              "canonical encoding failed: S13 package save: " + bad + " is not a paragraph ID");
    EXPECT_EQ(body_id(request, 0), "00000001");
  }
}

TEST(ApplyParaIdPlan, StampsStoriesAndRepairsKeptParts) {
  // Of these parts only the footnotes end up repaired. The broken part starts with a byte that
  // cannot occur in UTF-8, and the plan below also names a part that has no entry; neither becomes
  // an error.
  const std::vector<opc::PackageEntry> entries = {
      package_entry("word/main.xml", "<w:document/>"),
      package_entry("word/footnotes.xml", "<w:footnotes xmlns:w14=\"" + std::string(kW14Namespace) +
                                              "\"><w:p/><w:p w14:paraId=\"00000009\"/></w:footnotes>"),
      package_entry("word/comments.xml", "<w:comments><w:p/></w:comments>"),
      package_entry("word/broken.xml", "\xff<w:p/>")};
  const OutputPartTable table(entries, "word/main.xml", "word/_rels/main.xml.rels");
  SaveRequest request;
  request.body.content = {at_ordinal(0, "00000001"), at_ordinal(1, "00000002")};
  Comment comment;
  // Ordinals count within one part: this paragraph has ordinal 1, like the body's second one, and
  // a remap matched on the ordinal alone would give it 00000022.
  comment.content = {at_ordinal(1, "00000005")};
  request.body.comments = std::vector<Comment>{comment};
  ParaIdPlan plan;
  // The main part is addressed by its own name; the later assignment of an ordinal wins, and the
  // body's remap never reaches the comments.
  plan.story_assignments = {{"word/main.xml", "00000011", 1}, {"word/main.xml", "00000022", 1},
                            {"word/document.xml", "00000033", 0}};
  plan.part_assignments = {{"word/footnotes.xml", {{1, "00000044"}}},
                           {"word/comments.xml", {{0, "00000055"}}},
                           {"word/broken.xml", {{0, "00000066"}}},
                           {"word/missing.xml", {{0, "00000077"}}}};
  const auto applied = apply_para_id_plan(plan, request, kNoRelationships, table);
  ASSERT_TRUE(applied.ok()) << opc::package_error_display(applied.error());
  EXPECT_EQ(body_id(request, 0), "00000001");
  EXPECT_EQ(body_id(request, 1), "00000022");
  EXPECT_EQ((*request.body.comments)[0].content[0].para_id, "00000005");

  EXPECT_EQ(applied.value().part_assignments.size(), 4u);
  ASSERT_EQ(applied.value().repaired.size(), 1u);  // comments go to their own patch
  // Ordinal 1 is the second w:p. Its attribute value alone changes; the w:p before it, which has
  // no identity, stays bare.
  EXPECT_EQ(applied.value().repaired.at("word/footnotes.xml"),
            "<w:footnotes xmlns:w14=\"" + std::string(kW14Namespace) + "\"><w:p/><w:p w14:paraId=\"00000044\"/></w:footnotes>");
}

std::string comments_part(std::string_view paragraphs) {
  return "<w:comments xmlns:w=\"w\" xmlns:w14=\"" + std::string(kW14Namespace) + "\">" + std::string(paragraphs) +
         "</w:comments>";
}

std::optional<Parts> patched(const std::vector<opc::PackageEntry>& entries,
                             const std::vector<std::pair<uint32_t, std::string>>& items) {
  const OutputPartTable table(entries, "word/document.xml", "word/_rels/document.xml.rels");
  return patch_comment_para_ids(table, items);
}

// One assignment at ordinal 0 moves 0A0B0C0D to 1234ABCD, and the references in both companions
// must follow, the reply's parent link as well as the comment's own entry. 00000002 is not
// assigned and stays.
TEST(PatchCommentParaIds, CarriesMovedIdentitiesIntoTheCompanions) {
  const std::string extended =
      "<w15:commentsEx xmlns:w15=\"e\"><w15:commentEx w15:paraId=\"0A0B0C0D\"/>"
      "<w15:commentEx w15:paraId=\"00000002\" w15:paraIdParent=\"0A0B0C0D\"/></w15:commentsEx>";
  // The character reference &#48; is the digit 0, so the second attribute has the same value once
  // decoded, though under another prefix. It must be found all the same and its whole value
  // replaced.
  const std::string ids = "<w16cid:commentsIds xmlns:w16cid=\"c\"><w16cid:commentId w16cid:paraId=\"0A0B0C0D\"/>"
                          "<x:y x:paraId=\"&#48;A0B0C0D\"/></w16cid:commentsIds>";
  const std::string comments = comments_part(
      "<w:comment><w:p w14:paraId=\"0A0B0C0D\"/></w:comment><w:comment><w:p w14:paraId=\"00000002\"/></w:comment>");
  const std::vector<opc::PackageEntry> entries = {package_entry("word/comments.xml", comments),
                                                  package_entry("word/commentsExtended.xml", extended),
                                                  package_entry("word/commentsIds.xml", ids)};
  const auto replace_all = [](std::string text, std::string_view from, std::string_view to) {
    for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
    return text;
  };
  const auto moved = patched(entries, {{0, "1234ABCD"}});
  ASSERT_TRUE(moved);
  EXPECT_EQ(*moved, (Parts{{"word/comments.xml", replace_all(comments, "0A0B0C0D", "1234ABCD")},
                           {"word/commentsExtended.xml", replace_all(extended, "0A0B0C0D", "1234ABCD")},
                           {"word/commentsIds.xml",
                            replace_all(replace_all(ids, "0A0B0C0D", "1234ABCD"), "&#48;A0B0C0D", "1234ABCD")}}));

  // An identity no companion uses, or one that stays: only the comments part is given.
  const std::string unused = comments_part("<w:p w14:paraId=\"00000007\"/><w:p w14:paraId=\"0A0B0C0D\"/>");
  // Ordinal 0 moves 00000007, which the ids part does not mention. Ordinal 1 is assigned its own
  // value in lower case, and identities that differ only in case count as the same, so the ids
  // part needs no new text.
  const auto lone = patched({package_entry("word/comments.xml", unused), package_entry("word/commentsIds.xml", ids)},
                            {{0, "00000008"}, {1, "0a0b0c0d"}});
  ASSERT_TRUE(lone);
  ASSERT_EQ(lone->size(), 1u);
  EXPECT_EQ(lone->front().first, "word/comments.xml");
  EXPECT_NE(lone->front().second.find("00000008"), std::string::npos);
  EXPECT_EQ(patched({package_entry("word/comments.xml", unused)}, {{0, "00000008"}})->size(), 1u);
}

TEST(PatchCommentParaIds, RefusesWhatCannotMoveSafely) {
  const std::string ids = "<c xmlns:w16cid=\"c\"><w16cid:commentId w16cid:paraId=\"0A0B0C0D\"/></c>";
  // With both paragraphs carrying 0A0B0C0D, moving the first alone would leave no way to tell
  // which of them a companion's reference means.
  const std::string shared = comments_part("<w:p w14:paraId=\"0A0B0C0D\"/><w:p w14:paraId=\"0A0B0C0D\"/>");
  struct Case {
    std::string name;
    std::vector<opc::PackageEntry> entries;
    std::vector<std::pair<uint32_t, std::string>> items;
  };
  const std::vector<Case> cases = {
      {"a shared identity the companions use",
       {package_entry("word/comments.xml", shared), package_entry("word/commentsIds.xml", ids)}, {{0, "00000001"}}},
      {"an ordinal past the paragraphs", {package_entry("word/comments.xml", shared)}, {{2, "00000001"}}},
      {"no comments part", {package_entry("word/commentsIds.xml", ids)}, {{0, "00000001"}}},
      {"a comments part that is not UTF-8", {package_entry("word/comments.xml", "\xfe<w:p/>")}, {{0, "00000001"}}},
  };
  for (const Case& c : cases) EXPECT_FALSE(patched(c.entries, c.items)) << c.name;
}

}  // namespace
}  // namespace qmd::docx::para_id_plan_test
