// Seeded stories written in bulk against the road they replace: each story's insertions as one
// delta, then every embed's entries put one by one, then its formatting items numbered. Over
// packages built here, both roads must leave the same document, item ids and clocks included.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/utf16.hpp"
#include "docx_edit/comment_anchors.hpp"
#include "docx_edit/pilcrow_identity.hpp"
#include "docx_edit/story_content.hpp"
#include "docx_edit/story_writes.hpp"
#include "export_session/story_writing.hpp"
#include "seeding/story_insertions.hpp"
#include "seeding/document_seeding.hpp"
#include "seeding/seeding_packages.hpp"
#include "support/crdt_state.hpp"

namespace qmd::session::bulk_writing_test {
namespace {

using seeding::testing::paragraph;
using seeding::testing::story_part;

// One story written as the item-by-item road did. The seeded texts are well-formed.
void write_stepwise(crdt::WriteTxn& txn, const std::string& story_id, std::vector<edit::StoryOp> ops) {
  // The story must exist already: written_state creates every story before it calls this, and
  // value() is taken without a check.
  crdt::Text story = edit::story_text(txn, story_id).value();
  std::vector<crdt::DeltaOp> delta;
  std::vector<edit::story_op::InsertEmbed> embeds;
  // For each attribute name of the waiting batch, whether some insertion gives it a value other
  // than null. A name seen with nulls alone stays in the map as false.
  std::map<std::string, bool, std::less<>> names;
  // Writes the waiting insertions as one delta, then the entries of their embeds, then the count
  // of formatting items. The order matters because new items take their ids as they are written,
  // and the ids are compared. The assertions leave this lambda, not the whole function.
  auto flush = [&] {
    if (delta.empty()) return;
    // Skips the story as it stands now, so the batch lands at its end. The length is read at each
    // flush because a removal or a comment may have changed the story since the last one.
    delta.insert(delta.begin(), crdt::DeltaOp::retain(story.len(txn)));
    auto maps = story.apply_delta(txn, delta);
    ASSERT_TRUE(maps.ok());
    // One map comes back for each insert_map of the delta, in its order, and the loop pairs maps
    // with embeds by index.
    ASSERT_EQ(maps.value().size(), embeds.size());
    for (size_t i = 0; i < embeds.size(); ++i) {
      ASSERT_TRUE(maps.value()[i].insert(txn, "_kind", crdt::Value(embeds[i].kind)).ok());
      for (auto& [key, value] : embeds[i].payload) ASSERT_TRUE(maps.value()[i].insert(txn, key, value).ok());
    }
    // Counts the names that were set to a value: a batch with b true, i true and b null has two,
    // and a name given only as null adds nothing.
    uint32_t changing = 0;
    for (const auto& [name, sets] : names) changing += sets ? 1 : 0;
    ASSERT_TRUE(story.record_formatting_items(txn, changing).ok());
    delta.clear(), embeds.clear(), names.clear();
  };
  auto name_attributes = [&](const crdt::ValueMap& attributes) {
    // Once true, a name stays true, whatever later insertions of the batch give it.
    for (const auto& [name, value] : attributes) names[name] = names[name] || !value.is_null();
  };
  for (edit::StoryOp& op : ops) {
    if (auto* text = std::get_if<edit::story_op::InsertText>(&op)) {
      ASSERT_TRUE(measure_utf16(text->text).well_formed);
      // Skipped before its attributes are named, so an empty text adds neither an item nor a
      // formatting name.
      if (text->text.empty()) continue;
      name_attributes(text->attributes);
      delta.push_back(crdt::DeltaOp::insert(text->text, text->attributes));
    } else if (auto* embed = std::get_if<edit::story_op::InsertEmbed>(&op)) {
      // Paragraph marks lose the payload entries that keep_identity_attribute refuses, before the
      // embed joins the batch.
      if (embed->kind == edit::kPilcrowKind)
        std::erase_if(embed->payload, [](const auto& e) { return !edit::keep_identity_attribute(e.first, e.second); });
      name_attributes(embed->attributes);
      delta.push_back(crdt::DeltaOp::insert_map(embed->attributes));
      embeds.push_back(std::move(*embed));
    } else if (auto* removal = std::get_if<edit::story_op::Delete>(&op)) {
      // The index counts in the story with the earlier insertions in place, so they have to be
      // written first.
      flush();
      ASSERT_TRUE(story.remove(txn, removal->index, removal->length).ok());
    } else {
      // The anchors of a comment need the text before them in the story. The std::get below takes
      // AddComment as the one alternative left, so a further kind of op would throw here.
      flush();
      ASSERT_TRUE(edit::add_anchored_comment(story, story_id, txn, std::get<edit::story_op::AddComment>(std::move(op))).ok());
    }
  }
  // Insertions after the last removal or comment are still waiting; without this call they would
  // be lost.
  flush();
}

// The ways to write a seeded package: write_stepwise as the reference, apply_story_ops over
// stories created beforehand, and build_stories with write_seeded_stories into an empty document.
enum class Road { stepwise, story_ops, fresh };

// Seeds the package afresh on each call because every road moves the stories away. A failed
// seeding gives an empty string.
std::string written_state(const std::string& bytes, Road road) {
  auto seeded = seeding::testing::seed_package(bytes);
  EXPECT_TRUE(seeded.ok());
  if (!seeded.ok()) return {};
  std::vector<seeding::SeededStory>& stories = seeded.value().context.stories;
  edit::EditingDoc doc;
  if (road == Road::fresh) {
    auto built = build_stories(std::move(stories));
    EXPECT_TRUE(built.ok() && write_seeded_stories(doc, std::move(built.value())).ok());
  } else {
    std::vector<std::string> ids;
    std::vector<edit::StoryWrite> writes;
    for (seeding::SeededStory& story : stories) {
      // The id is copied before the story is moved into build_story_insertions.
      ids.push_back(story.story_id);
      auto built = seeding::build_story_insertions(std::move(story));
      EXPECT_TRUE(built.ok());
      if (built.ok()) writes.push_back({std::move(built.value().story_id), std::move(built.value().ops)});
    }
    EXPECT_TRUE(edit::create_stories(doc, ids).ok());
    if (road == Road::story_ops) {
      EXPECT_TRUE(edit::apply_story_ops(doc, std::move(writes), edit::EditOrigin::Local).ok());
    } else {
      // One transaction covers all stories, with the same origin as the bulk road. It ends with
      // this block, before the state is read.
      auto txn = std::move(doc.doc().write(doc.origin_bytes(edit::EditOrigin::Local))).value();
      for (edit::StoryWrite& story : writes) write_stepwise(txn, story.story_id, std::move(story.ops));
    }
  }
  const std::string_view roots[] = {edit::kStoriesRoot, edit::kCommentsRoot, edit::kParagraphIdsRoot,
                                    edit::kSourceParagraphIdsRoot};
  // The next clock is part of the text so that a road spending more item ids than another fails
  // even where the documents read alike.
  return testing::crdt_state(doc.doc(), roots) + "next " + std::to_string(testing::next_item_clock(doc.doc()));
}

// Mixes what splits or joins batches: neighbouring runs of equal formatting, a character of two
// UTF-16 units, a bookmark, a comment reaching over two paragraphs, a table, a field and an inline
// control.
const std::string kRuns =
    R"(<w:p w14:paraId="00000001"><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>bold </w:t></w:r>)"
    R"(<w:r><w:rPr><w:b/></w:rPr><w:t>still </w:t></w:r><w:r><w:rPr><w:i/><w:color w:val="FF0000"/>)"
    R"(<w:rFonts w:ascii="Arial" w:hAnsi=" Arial "/></w:rPr><w:t xml:space="preserve"> red &#x1F600; </w:t></w:r>)"
    R"(<w:bookmarkStart w:id="1" w:name="here"/><w:r><w:t>plain</w:t></w:r><w:bookmarkEnd w:id="1"/>)"
    R"(<w:r><w:tab/><w:t>after</w:t><w:br/></w:r></w:p>)"
    R"(<w:p><w:commentRangeStart w:id="4"/><w:r><w:t>one</w:t></w:r></w:p><w:p><w:r><w:t>two</w:t></w:r>)"
    R"(<w:commentRangeEnd w:id="4"/><w:r><w:commentReference w:id="4"/></w:r></w:p>)"
    R"(<w:tbl><w:tblGrid><w:gridCol w:w="1000"/><w:gridCol w:w="1000"/></w:tblGrid><w:tr><w:tc>)" +
    paragraph("A") + "</w:tc><w:tc>" + paragraph("B") + R"(</w:tc></w:tr></w:tbl>)"
    R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>)"
    R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>1</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>)"
    R"(<w:sdt><w:sdtPr><w:tag w:val="t"/></w:sdtPr><w:sdtContent><w:r><w:t>in</w:t></w:r></w:sdtContent></w:sdt></w:p>)"
    R"(<w:sectPr><w:headerReference w:type="default" r:id="rId1"/></w:sectPr>)";

TEST(BulkWriting, LeavesTheDocumentTheItemByItemRoadLeft) {
  const std::vector<std::string> packages = {
      seeding::testing::package_bytes(
          kRuns,
          {{"rId1", "header", "header1.xml"}, {"rId4", "footnotes", "footnotes.xml"},
           {"rId5", "comments", "comments.xml"}},
          {{"word/header1.xml", story_part("w:hdr", paragraph("Head"))},
           {"word/footnotes.xml", story_part("w:footnotes", R"(<w:footnote w:id="1">)" + paragraph("Note") + "</w:footnote>")},
           {"word/comments.xml",
            story_part("w:comments", R"(<w:comment w:id="4" w:author="Ann">)" + paragraph("Why?") + "</w:comment>")}}),
      seeding::testing::package_bytes("<w:p/>"),
      seeding::testing::package_bytes(seeding::testing::nested_tables(6, paragraph("deep")))};
  for (size_t i = 0; i < packages.size(); ++i) {
    const std::string stepwise = written_state(packages[i], Road::stepwise);
    // Guards the comparisons below, since two failed seedings would give equal empty strings.
    EXPECT_NE(stepwise.find("embed"), std::string::npos);
    EXPECT_EQ(written_state(packages[i], Road::story_ops), stepwise) << "package " << i;
    EXPECT_EQ(written_state(packages[i], Road::fresh), stepwise) << "package " << i;
  }
}

}  // namespace
}  // namespace qmd::session::bulk_writing_test
