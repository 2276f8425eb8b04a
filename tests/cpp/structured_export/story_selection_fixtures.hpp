// Packages and steps the story-selection and comment-story exports share: one header, two
// footnotes and one comment, opened in an editing session and exported.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "docx_edit/editing_doc.hpp"
#include "docx_edit/story_content.hpp"
#include "export_session/export_session.hpp"
#include "json/content.hpp"
#include "seeding/document_seeding.hpp"
#include "seeding/seeding_packages.hpp"
#include "structured/structured_io.hpp"
#include "structured_export/story_selection.hpp"
#include "structured_export/structured_export.hpp"

namespace qmd::structured_export::selection_testing {

using seeding::testing::paragraph;
using seeding::testing::story_part;
using structured::DiagnosticCode;
using structured::StoryCategory;
using structured::StoryUse;
using structured::StoryUseVariant;

// The two separator notes, -1 and 0, are the part's own furniture beside the real notes. Footnote
// 10 comes before 2, so an export that sorted by id could be told from one that keeps this order.
inline const std::string kFootnotes = story_part(
    "w:footnotes", R"(<w:footnote w:type="separator" w:id="-1"><w:p/></w:footnote>)"
                   R"(<w:footnote w:type="continuationSeparator" w:id="0"><w:p/></w:footnote>)"
                   R"(<w:footnote w:id="10">)" + paragraph("Ten") + R"(</w:footnote><w:footnote w:id="2">)" +
                   paragraph("Two") + "</w:footnote>");

// The author goes into the XML attribute as it is given, so it must not need escaping. The
// comment's id 3 is the one the body in package refers to.
inline std::string comments_part(std::string_view author = "Ann") {
  return story_part("w:comments", R"(<w:comment w:id="3" w:author=")" + std::string(author) +
                                      R"(" w:date="2020-01-02T00:00:00Z">)" + paragraph("Why?") + "</w:comment>");
}

// One header, no footer, two footnotes (10, then 2) and one comment; with `second_header`, a
// second relationship to the same header part.
inline std::string package(std::string_view sect_pr = R"(<w:sectPr><w:headerReference w:type="default" r:id="rId1"/></w:sectPr>)",
                    bool second_header = false) {
  // The section properties come after the paragraph, at the end of the body. The footnotes are
  // referenced in the same order as they stand in their part, 10 and then 2.
  const std::string body = std::string(R"(<w:p w14:paraId="00000001"><w:commentRangeStart w:id="3"/><w:r><w:t>Noted</w:t></w:r>)"
                                       R"(<w:commentRangeEnd w:id="3"/><w:r><w:commentReference w:id="3"/></w:r>)"
                                       R"(<w:r><w:footnoteReference w:id="10"/></w:r><w:r><w:footnoteReference w:id="2"/></w:r></w:p>)") +
                           std::string(sect_pr);
  // rId1 is the id that the default section properties refer to; another sect_pr must use the ids
  // listed here.
  std::vector<seeding::testing::RelationshipSpec> relationships{
      {"rId1", "header", "header1.xml"}, {"rId4", "footnotes", "footnotes.xml"}, {"rId5", "comments", "comments.xml"}};
  // Adds the relationship and nothing else: for the second header to be referenced, sect_pr has to
  // name rId2 itself.
  if (second_header) relationships.push_back({"rId2", "header", "header1.xml"});
  return seeding::testing::package_bytes(
      body, relationships,
      {{"word/header1.xml", story_part("w:hdr", paragraph("Head"))},
       {"word/footnotes.xml", kFootnotes},
       {"word/comments.xml", comments_part()}});
}

// Reports failure as a bool and leaves the assertion to the caller, so a test can stop at its own
// line.
inline bool open_session(edit::EditingDoc& doc, const std::string& bytes) {
  auto seeded = seeding::testing::seed_package(bytes);
  if (!seeded.ok()) return false;
  return session::open_editing_session(doc, std::move(seeded.value())).ok();
}

// The default limit is 8 * 1024 * 1024 bytes, large enough that these small packages stay well
// below it; tests of the limit pass their own.
inline ExportOptions options(std::vector<StoryCategory> categories, uint64_t max_bytes = 8388608) {
  ExportOptions o;
  o.categories = std::move(categories);
  o.max_bytes = max_bytes;
  return o;
}

// Uses a new projection cache for each call, so an export made after an edit does not reuse
// projections from before it.
inline structured::DocxStructuredContent assemble(edit::EditingDoc& doc, const ExportOptions& o) {
  ProjectionCache projections(doc);
  return assemble_export(doc, o, false, projections);
}

// Keeps the export's order, so tests can check the order of stories as well as which ones are
// there.
inline std::vector<std::string> story_ids(const structured::DocxStructuredContent& c) {
  std::vector<std::string> ids;
  for (const auto& s : c.stories) ids.push_back(s.story);
  return ids;
}

inline std::vector<std::string> messages(const structured::DocxStructuredContent& c) {
  std::vector<std::string> out;
  for (const auto& d : c.diagnostics) out.push_back(d.message);
  return out;
}

// Sets one key in the stored record of a comment that must already exist as a map. The write
// transaction ends on return, ahead of the caller's next export.
inline void write_comment_attribute(edit::EditingDoc& doc, const std::string& id, const std::string& key, crdt::Value value) {
  auto txn = doc.doc().write(doc.local_origin());
  ASSERT_TRUE(txn.ok());
  auto record = txn->root_map(edit::kCommentsRoot)->get(*txn, id);
  ASSERT_TRUE(record && record->map());
  ASSERT_TRUE(record->map()->insert(*txn, key, std::move(value)).ok());
}
}  // namespace qmd::structured_export::selection_testing
