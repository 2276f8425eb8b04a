// Sessions opened on packages built here: the records they hold, their failures, and the
// comment writes they see afterwards.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "docx_edit/story_content.hpp"
#include "export_session/export_session.hpp"
#include "export_session/story_writing.hpp"
#include "seeding/document_seeding.hpp"
#include "seeding/json_values.hpp"
#include "seeding/seeding_packages.hpp"
#include "seeding/story_drain.hpp"
#include "seeding/story_insertions.hpp"
#include "support/crdt_state.hpp"

namespace qmd::session::export_session_test {
namespace {

using seeding::testing::paragraph;
using seeding::testing::story_part;

// Four rows over three columns, each filling them in another way: 1 skipped + 2 spanned, 1 + 1 + 1
// with the first cell starting a vertical merge, 1 continuing it + 2 spanned, and 1 + 1 + 1
// skipped at the end. PackageGridsAreThePackagesGrid expects exactly these numbers.
const std::string kTable =
    R"(<w:tbl><w:tblGrid><w:gridCol w:w="1000"/><w:gridCol w:w="1000"/><w:gridCol w:w="1000"/></w:tblGrid>)"
    R"(<w:tr><w:trPr><w:gridBefore w:val="1"/></w:trPr><w:tc><w:tcPr><w:gridSpan w:val="2"/></w:tcPr>)" +
    paragraph("A") + "</w:tc></w:tr>" +
    R"(<w:tr><w:tc><w:tcPr><w:vMerge w:val="restart"/></w:tcPr>)" + paragraph("B") + "</w:tc><w:tc>" +
    paragraph("C") + "</w:tc><w:tc>" + paragraph("D") + "</w:tc></w:tr>" +
    R"(<w:tr><w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p/></w:tc><w:tc><w:tcPr><w:gridSpan w:val="2"/></w:tcPr>)" +
    paragraph("E") + "</w:tc></w:tr>" +
    R"(<w:tr><w:trPr><w:gridAfter w:val="1"/></w:trPr><w:tc>)" + paragraph("F") + "</w:tc><w:tc>" + paragraph("G") +
    "</w:tc></w:tr></w:tbl>";

// Each paragraph puts a break or an unknown element in another place: within text, at the start,
// in an inline control, in a field, between runs. The paraIds are the keys the first test looks
// up, and the order of blocks gives x:extra its index, so an insertion here changes expectations
// there. It is built from kTable, which must stay defined above it.
const std::string kBody =
    R"(<w:p w14:paraId="00000001"><w:r><w:t>Before</w:t><w:br w:type="page"/><w:t>after</w:t></w:r></w:p>)"
    R"(<w:p w14:paraId="00000002"><w:r><w:br w:type="page"/></w:r><w:r><w:t>Lead</w:t></w:r></w:p>)"
    R"(<w:p w14:paraId="00000003"><w:r><w:br w:type="column"/></w:r><w:r><w:t>Column</w:t></w:r></w:p>)"
    R"(<w:p w14:paraId="00000004"><w:r><w:t>x</w:t></w:r><w:sdt><w:sdtPr><w:tag w:val="t"/></w:sdtPr><w:sdtContent>)"
    R"(<w:r><w:t>ab</w:t><w:br w:type="page"/><w:t>cd</w:t></w:r></w:sdtContent></w:sdt></w:p>)"
    R"(<w:p w14:paraId="00000005"><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> DATE </w:instrText></w:r>)"
    R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>to</w:t><w:br w:type="page"/><w:t>day</w:t></w:r>)"
    R"(<w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)"
    R"(<w:p w14:paraId="00000006"><w:r><w:t>un</w:t></w:r><x:odd xmlns:x="urn:x"/><w:r><w:t>known</w:t></w:r></w:p>)"
    R"(<x:extra xmlns:x="urn:x"><x:y/></x:extra>)" + kTable +
    R"(<w:p w14:paraId="00000007"><w:commentRangeStart w:id="3"/><w:r><w:t>Noted</w:t></w:r><w:commentRangeEnd w:id="3"/>)"
    R"(<w:r><w:commentReference w:id="3"/></w:r><w:r><w:footnoteReference w:id="1"/></w:r></w:p>)"
    R"(<w:sectPr><w:headerReference w:type="default" r:id="rId1"/><w:footerReference w:type="default" r:id="rId3"/></w:sectPr>)";

std::string package() {
  // The relationship ids of the header and footer come back in the story ids, as in "hf:rId1".
  // Notes with a type are separators and are counted apart from stories. In the styles, Quiet adds
  // nothing to Normal while Strong adds bold, which the run attribute checks rely on.
  return seeding::testing::package_bytes(
      kBody,
      {{"rId1", "header", "header1.xml"},
       {"rId3", "footer", "footer1.xml"},
       {"rId4", "footnotes", "footnotes.xml"},
       {"rId5", "comments", "comments.xml"},
       {"rId6", "endnotes", "endnotes.xml"},
       {"rId7", "styles", "styles.xml"}},
      {{"word/header1.xml", story_part("w:hdr", paragraph("Head"))},
       {"word/footer1.xml", story_part("w:ftr", paragraph("Foot"))},
       {"word/footnotes.xml",
        story_part("w:footnotes", R"(<w:footnote w:type="separator" w:id="-1"><w:p/></w:footnote>)"
                                  R"(<w:footnote w:type="continuationSeparator" w:id="0"><w:p/></w:footnote>)"
                                  R"(<w:footnote w:id="1">)" + paragraph("Note") + "</w:footnote>")},
       {"word/endnotes.xml",
        story_part("w:endnotes", R"(<w:endnote w:type="separator" w:id="-1"><w:p/></w:endnote>)"
                                 R"(<w:endnote w:id="2">)" + paragraph("End") + "</w:endnote>")},
       {"word/comments.xml",
        story_part("w:comments", R"(<w:comment w:id="3" w:author="Ann">)" + paragraph("Why?") + "</w:comment>")},
       {"word/styles.xml",
        story_part("w:styles", R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"/>)"
                               R"(<w:style w:type="paragraph" w:styleId="Quiet"><w:basedOn w:val="Normal"/></w:style>)"
                               R"(<w:style w:type="paragraph" w:styleId="Strong"><w:rPr><w:b/></w:rPr></w:style>)")}});
}

seeding::SeededDocument seeded_package(const std::string& bytes) {
  auto seeded = seeding::testing::seed_package(bytes);
  EXPECT_TRUE(seeded.ok()) << seeded.error();
  // A failed seeding is reported above and gives an empty document, so the caller goes on to its
  // own checks instead of reading a value that is not there.
  return seeded.ok() ? std::move(seeded.value()) : seeding::SeededDocument{};
}

// The caller keeps the editing document, which the session belongs to, and asserts on the returned
// pointer before using it.
std::shared_ptr<const SessionData> open_session(edit::EditingDoc& doc, const std::string& bytes) {
  auto opened = open_editing_session(doc, seeded_package(bytes));
  EXPECT_TRUE(opened.ok()) << opened.error();
  return session_data(doc);
}

// The kind of the embed at `offset` of the story, or "" when none starts there.
std::string embed_kind_at(edit::EditingDoc& doc, const std::string& story_id, std::optional<uint32_t> offset) {
  // Takes the optional result of resolve_moving_position as it is, so a position that no longer
  // resolves reads as "" and fails the comparison of the caller.
  if (!offset) return "";
  const crdt::ReadTxn txn = doc.doc().read();
  auto story = edit::story_text(txn, story_id);
  if (!story.ok()) return "";
  for (const edit::StorySegment& s : edit::read_story_content(doc, story_id, story.value(), txn)->segments) {
    // Text segments have no map, so text starting at the offset also gives "".
    if (s.offset != *offset || !s.map) continue;
    auto kind = s.map->get(txn, "_kind");
    // A missing entry, an entry that is not a plain value and a value that is not a string all
    // read as "".
    return kind && kind->value() && kind->value()->is_string() ? std::string(kind->value()->as_string()) : "";
  }
  return "";
}

TEST(ExportSession, HoldsWhatSeedingLearntOfThePackage) {
  edit::EditingDoc doc;
  auto opened = open_editing_session(doc, seeded_package(package()));
  ASSERT_TRUE(opened.ok()) << opened.error();
  const std::shared_ptr<const SessionData> s = session_data(doc);
  ASSERT_TRUE(s);

  // Headers and footers are named by their relationship and have no note id; notes carry the id
  // they have in their part. The separators, with ids -1 and 0, must not appear here.
  EXPECT_EQ(s->story_sources,
            (std::vector<StorySourceRecord>{{"hf:rId1", "word/header1.xml", std::nullopt, StorySourceKind::header},
                                            {"hf:rId3", "word/footer1.xml", std::nullopt, StorySourceKind::footer},
                                            {"fn:1", "word/footnotes.xml", "1", StorySourceKind::footnote},
                                            {"en:2", "word/endnotes.xml", "2", StorySourceKind::endnote}}));
  // Footnotes -1 and 0 are typed as separator and continuation separator, which makes two; the
  // endnotes have one.
  EXPECT_EQ(s->footnote_separator_count, 2u);
  EXPECT_EQ(s->endnote_separator_count, 1u);
  ASSERT_EQ(s->sources->seeded_comments.size(), 1u);
  EXPECT_EQ(s->sources->seeded_comments[0].id, "3");
  EXPECT_EQ(s->sources->seeded_comments[0].author, "Ann");
  EXPECT_EQ(s->session_comment_ids, (std::set<std::string, std::less<>>{"3"}));
  EXPECT_TRUE(s->package_only_usable && s->seeded_here);
  EXPECT_NE(doc.lock_session()->comment_writes, nullptr);
  // Styles compare by what they give the runs; no style is the default paragraph style.
  EXPECT_TRUE(run_attributes_equal(*s, "Quiet", std::nullopt));
  // Strong makes runs bold and Normal does not, so the two differ. The next line asks the same
  // with the default style left unnamed and in the other position.
  EXPECT_FALSE(run_attributes_equal(*s, "Strong", "Normal"));
  EXPECT_FALSE(run_attributes_equal(*s, std::nullopt, "Strong"));
  // The control facts by location stay unset until the controls are linked, and are set once.
  EXPECT_EQ(s->control_facts.get(), nullptr);
  EXPECT_TRUE(s->control_facts.set({{crdt::ItemId{1, 2}, source::ControlFacts{{"w:tbl"}, true, false, false}}}));
  EXPECT_FALSE(s->control_facts.set({}));
  ASSERT_NE(s->control_facts.get(), nullptr);
  // Still the one entry of the first call: the refused empty map has not replaced it.
  EXPECT_EQ(s->control_facts.get()->size(), 1u);

  ASSERT_EQ(s->source_records.count("body"), 1u);
  const StorySourceRecords& body = s->source_records.at("body");
  std::vector<std::string> blocks;
  // Flattens the blocks to text to compare them in one go: paragraphs and tables by their key,
  // gaps by element, part and the last step of their path. x:extra has the path end 6 because six
  // paragraphs come before it and the count starts at 0.
  for (const SourceBlock& b : body.blocks) {
    if (const auto* key = std::get_if<std::string>(&b)) {
      blocks.push_back(*key);
      continue;
    }
    const SourceGap& gap = std::get<SourceGap>(b);
    // A gap without an anchor would make the dereference below invalid, so the test stops here.
    ASSERT_TRUE(gap.anchor.has_value());
    const auto& at = std::get<structured::SourcePartAnchor>(*gap.anchor);
    blocks.push_back("gap " + gap.element_kind + " " + at.part + " " + std::to_string(at.path.back()));
  }
  EXPECT_EQ(blocks, (std::vector<std::string>{"00000001", "00000002", "00000003", "00000004", "00000005", "00000006",
                                              "gap x:extra word/document.xml 6", "body:t0", "00000007"}));

  // One break record per break embed, the field's too; each resolves onto its embed.
  std::vector<std::string> breaks;
  for (const BreakEmbedSource& b : body.break_records)
    breaks.push_back(b.paragraph_id + " " + embed_kind_at(doc, "body", resolve_moving_position(b.position, doc)));
  // Paragraph 2 is absent: its page break opens the paragraph and has no embed of its own. The
  // order matters as well, since items below refer to these records by index.
  EXPECT_EQ(breaks, (std::vector<std::string>{"00000001 pageBreak", "00000003 columnBreak", "00000004 pageBreak",
                                              "00000005 pageBreak"}));

  // The page break inside the field gives no item; paragraph 5 has none.
  struct Expected {
    const char* paragraph;
    const char* what;  // "element NAME", "page" or "column"
    // The index depends on the order of the alternatives in the placement type, so reordering them
    // there changes the numbers in this table.
    int rule;          // the placement rule's alternative
    // Index into break_records: paragraph 1 has record 0, paragraph 3 record 1 and paragraph 4
    // record 2. Record 3 belongs to the field and no item names it.
    std::optional<uint64_t> break_record;
    bool inside_embed;
    // Set for the break within the inline control, and for no other item of the table.
    std::optional<std::vector<uint32_t>> path;
  };
  const Expected expected[] = {
      {"00000001", "page", 2, 0, false, std::nullopt},  // in the middle of text: placed after the paragraph
      {"00000002", "page", 1, std::nullopt, false, std::nullopt},
      {"00000003", "column", 2, 1, false, std::nullopt},
      {"00000004", "page", 2, 2, true, std::vector<uint32_t>{2}},
      {"00000006", "element x:odd", 0, std::nullopt, false, std::nullopt},
  };
  // The loop further down looks only at the expected paragraphs, so the total is compared first to
  // catch an item in any other paragraph or a second item in one of these.
  size_t count = 0;
  for (const auto& [paragraph, items] : body.package_only_items) count += items.size();
  EXPECT_EQ(count, std::size(expected));
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.paragraph);
    ASSERT_EQ(body.package_only_items.count(e.paragraph), 1u);
    const PackageOnlyItem& item = body.package_only_items.at(e.paragraph).at(0);
    EXPECT_EQ(item.inside_embed, e.inside_embed);
    EXPECT_EQ(item.path, e.path);
    // Nothing has edited the document since it was opened, so a position must still resolve to the
    // offset recorded with it.
    EXPECT_EQ(resolve_moving_position(item.position, doc), item.position.recorded_offset);
    if (const auto* element = std::get_if<UnsupportedElement>(&item.item)) {
      EXPECT_EQ("element " + element->name, e.what);
      // An unknown element has no placement rule, so the checks for breaks do not apply to it.
      continue;
    }
    const auto& b = std::get<PackageBreak>(item.item);
    EXPECT_EQ(b.kind == seeding::BreakKind::page ? "page" : "column", std::string(e.what));
    EXPECT_EQ(static_cast<int>(b.placement.index()), e.rule);
    if (const auto* embed = std::get_if<placement::WhileBreakEmbed>(&b.placement)) {
      EXPECT_EQ(embed->break_record, e.break_record);
      // The item repeats the position of the record it names; the two must agree, or the index
      // points at another break.
      EXPECT_EQ(embed->position, body.break_records.at(embed->break_record).position);
    }
  }
  // The records that an item refers to. The field's break, record 3, has no item and stays out of
  // the set.
  EXPECT_EQ(body.leave_aside, (std::set<uint64_t>{0, 1, 2}));
  // The inline control's embed stands where its break item is.
  EXPECT_EQ(embed_kind_at(doc, "body", resolve_moving_position(
                                           body.package_only_items.at("00000004").at(0).position, doc)),
            "sdt");
}

// The grid python-docx 1.2.0 reports for kTable (len(table.columns); per row grid_cols_before,
// grid_cols_after and, per w:tc, grid_offset, grid_span, vMerge).
TEST(ExportSession, PackageGridsAreThePackagesGrid) {
  edit::EditingDoc doc;
  const std::shared_ptr<const SessionData> s = open_session(doc, package());
  ASSERT_TRUE(s);
  ASSERT_EQ(s->package_grids.count("body:t0"), 1u);
  // The key is the id of the table's block in the body, the same "body:t0" that the first test
  // finds among the blocks.
  const seeding::TableStructure& grid = s->package_grids.at("body:t0");
  using VM = seeding::VerticalMerge;
  // One row as numbers: the columns skipped before and after its cells, then start column, span
  // and merge state of each cell.
  struct Row {
    uint32_t before, after;
    std::vector<std::tuple<uint32_t, uint32_t, VM>> cells;
  };
  // In the first row one skipped column moves the cell to column 1, and its span of 2 reaches the
  // third column: 1 + 2 = 3. The third row has the same sum from a continuing cell of 1 and a span
  // of 2.
  const std::vector<Row> python_docx = {
      {1, 0, {{1, 2, VM::none}}},
      {0, 0, {{0, 1, VM::restart}, {1, 1, VM::none}, {2, 1, VM::none}}},
      {0, 0, {{0, 1, VM::continuation}, {1, 2, VM::none}}},
      {0, 1, {{0, 1, VM::none}, {1, 1, VM::none}}},
  };
  EXPECT_EQ(grid.column_count, 3u);
  // The loop indexes both lists with one counter, so unequal sizes must end the test here.
  ASSERT_EQ(grid.rows.size(), python_docx.size());
  for (size_t r = 0; r < python_docx.size(); ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(grid.rows[r].grid_before, python_docx[r].before);
    EXPECT_EQ(grid.rows[r].grid_after, python_docx[r].after);
    std::vector<std::tuple<uint32_t, uint32_t, VM>> cells;
    for (const seeding::TableStructureCell& c : grid.rows[r].cells) cells.emplace_back(c.start_column, c.span, c.vertical_merge);
    EXPECT_EQ(cells, python_docx[r].cells);
  }
  // A cell continuing a vertical merge has no story of its own.
  EXPECT_EQ(grid.rows[1].cells[0].story_id, "body:t0:r1c0");
  EXPECT_EQ(grid.rows[2].cells[0].story_id, std::nullopt);
}

TEST(ExportSession, RecordsCommentWritesMadeAfterItOpened) {
  edit::EditingDoc doc;
  ASSERT_TRUE(open_session(doc, package()));
  const std::shared_ptr<edit::CommentWriteRecorder> log = doc.lock_session()->comment_writes;
  // The package's own comment 3 was written while the session opened, yet the log is empty: it
  // holds what happens after opening.
  EXPECT_TRUE(log->empty());
  {
    // The block ends the transaction before the log is read, here and in the removal below.
    auto txn = doc.doc().write(doc.local_origin());
    ASSERT_TRUE(txn.ok());
    auto comments = txn->root_map(edit::kCommentsRoot);
    auto record = comments->get(*txn, "3");
    ASSERT_TRUE(record && record->map());
    // Changing one entry of a comment's record is logged as the pair of comment id and entry name.
    ASSERT_TRUE(record->map()->insert(*txn, "done", crdt::Value(true)).ok());
  }
  EXPECT_EQ(log->writes(), (std::set<edit::CommentWriteRecorder::Write>{{"3", "done"}}));
  {
    auto txn = doc.doc().write(doc.local_origin());
    ASSERT_TRUE(txn.ok());
    ASSERT_TRUE(txn->root_map(edit::kCommentsRoot)->remove(*txn, "3").ok());
  }
  // Removing the whole record is logged with no entry name. The log is a set that keeps what it
  // had, so the earlier write of "done" stays beside it.
  EXPECT_EQ(log->writes(), (std::set<edit::CommentWriteRecorder::Write>{{"3", "done"}, {"3", std::nullopt}}));
}

TEST(ExportSession, AFailureGivesItsMessageAndNoSession) {
  // spoil changes the seeded document between seeding and opening, so the failure arises in
  // opening. It is a plain function pointer, so the lambdas below can capture nothing.
  // stories_written tells whether the document holds stories after the failure.
  struct Case {
    const char* name;
    void (*spoil)(seeding::SeededDocument&);
    const char* message;
    bool stories_written;
  };
  const Case cases[] = {
      {"an insertion list refuses a value",
       [](seeding::SeededDocument& d) {
         // The number is 2^64 - 1, above the largest signed 64-bit integer. The insertion lists
         // refuse it before anything is written. It sits in the last story, so the stories before
         // it have been accepted by then and must still not reach the document.
         d.context.stories.back().segments.front().attributes.put(
             "n", seeding::testing::parsed(R"({"n":18446744073709551615})").as_object().find("n")[0]);
       },
       "18446744073709551615", false},
      {"a story id repeats",
       [](seeding::SeededDocument& d) { d.context.stories.push_back(d.context.stories.front()); },
       "story body already exists", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seeding::SeededDocument seeded = seeded_package(package());
    c.spoil(seeded);
    edit::EditingDoc doc;
    auto opened = open_editing_session(doc, std::move(seeded));
    ASSERT_FALSE(opened.ok());
    EXPECT_NE(opened.error().find(c.message), std::string::npos) << opened.error();
    // No session may be left on the document, whichever step failed.
    EXPECT_FALSE(doc.lock_session());
    const crdt::ReadTxn txn = doc.doc().read();
    // The refused value leaves the stories root empty. The repeated id is noticed during the
    // writing, so stories are present although opening failed: a failure does not promise an
    // untouched document.
    EXPECT_EQ(txn.root_map(edit::kStoriesRoot)->len(txn) > 0, c.stories_written);
  }
}

TEST(ExportSession, TwoSessionsOverOnePackageHoldEqualRecords) {
  edit::EditingDoc first, second;
  const std::shared_ptr<const SessionData> a = open_session(first, package());
  const std::shared_ptr<const SessionData> b = open_session(second, package());
  ASSERT_TRUE(a && b);
  // Each document is seeded and opened by itself, so the dumps agree only if nothing in them
  // depends on the particular document or run.
  EXPECT_EQ(debug_dump(*a), debug_dump(*b));
  // Shows that the dump really lists records; two dumps without content would be equal too.
  EXPECT_NE(debug_dump(*a).find("session-comment 3\n"), std::string::npos);
}

// What a session opened on a seeding shows, as text: the document, the records, the fonts and
// what the source locator made of the controls the seeding counted. With `exported`, every
// paragraph's run records are shown as the exports keep them, which a body made into its content
// as it is seeded does (seeding::keep_exported_run_records).
std::string opened_state(const std::string& bytes, size_t window, seeding::BodyContent content, bool exported = false) {
  // The window and the content kind are what the callers vary; item order and paragraph road stay
  // fixed, so a difference in the text comes from those two.
  auto seeded = seeding::testing::seed_package(bytes, seeding::ItemOrder::model, window,
                                               seeding::ParagraphRoad::direct, content);
  EXPECT_TRUE(seeded.ok());
  if (!seeded.ok()) return {};
  // A reference into the seeding, which is moved into the session further down. Everything shown
  // from it has to be added to the text before that.
  const seeding::SeededDocument& held = seeded.value();
  std::string out;
  for (const seeding::SeededStory& story : held.context.stories) {
    out += story.story_id;
    for (const seeding::RangeGroup& group : story.range_groups) out += " group " + group.key;
    out += "\n";
  }
  const source::StorySourceMap& sources = held.story_sources;
  for (const auto& [key, facts] : sources.control_facts)
    out += "facts " + key.first + " " + key.second + (facts.tracked ? " tracked" : "") +
           (facts.ambiguous ? " ambiguous" : "") + (facts.non_text ? " non-text" : "") + "\n";
  for (const auto& [key, occurrences] : sources.conflicting_occurrences)
    out += "conflicting " + key.first + " " + key.second + " " + std::to_string(occurrences.size()) + "\n";
  out += "control sources " + std::to_string(sources.control_sources.size()) + "\n";
  edit::EditingDoc doc;
  // From here on `held` and `sources` refer to a document that has been moved from and must not be
  // read.
  auto opened = open_editing_session(doc, std::move(seeded).value());
  EXPECT_TRUE(opened.ok());
  if (!opened.ok()) return {};
  // A successful opening gives a list of fonts, and their order counts in the comparison as well.
  for (const std::string& font : opened.value()) out += "font " + font + "\n";
  const std::string_view roots[] = {edit::kStoriesRoot, edit::kCommentsRoot, edit::kParagraphIdsRoot,
                                    edit::kSourceParagraphIdsRoot};
  // Left empty unless `exported` is set, in which case the state is shown with its values
  // unchanged.
  testing::ShownValue shown;
  if (exported) {
    shown = [](std::string_view key, crdt::Value& value) {
      // Reduces the run records to what the exports keep, in the shown text; values under other
      // keys pass through as they are.
      if (key == "_originalRunBoundaries") seeding::keep_exported_run_records(value);
    };
  }
  return out + debug_dump(*session_data(doc)) + testing::crdt_state(doc.doc(), roots, shown);
}

TEST(ExportSession, ABodyMadeIntoContentAsItIsSeededOpensTheSameSession) {
  // Controls in the two positions that matter here: one around a whole paragraph and one within a
  // paragraph, with a table and a named font between them.
  const std::string controls =
      R"(<w:sdt><w:sdtPr><w:tag w:val="block"/></w:sdtPr><w:sdtContent>)" + paragraph("Inside") +
      R"(</w:sdtContent></w:sdt>)" + kTable +
      R"(<w:p><w:r><w:rPr><w:rFonts w:ascii="Body Font"/></w:rPr><w:t>late</w:t></w:r>)"
      R"(<w:sdt><w:sdtPr><w:tag w:val="t"/></w:sdtPr><w:sdtContent><w:r><w:t>again</w:t></w:r></w:sdtContent>)"
      R"(</w:sdt></w:p>)";
  // The second package cuts kBody before its section properties and appends `controls`, so it has
  // two copies of kTable and refers to no header or footer. The fifth argument list shows that an
  // empty body has to work too.
  const std::string packages[] = {
      package(),
      seeding::testing::package_bytes(
          kBody.substr(0, kBody.find("<w:sectPr")) + controls, {{"rId5", "comments", "comments.xml"}},
          {{"word/comments.xml", story_part("w:comments", R"(<w:comment w:id="3">)" + paragraph("Why?") + "</w:comment>")}}),
      seeding::testing::package_bytes(controls),
      seeding::testing::package_bytes(""),
      // Plain runs, whose pilcrows the drained body makes from shapes: two paragraphs of one
      // formatting, a run's fonts, tabs, a paragraph without identity, an empty run (which keeps
      // the JSON road) and a paragraph without runs.
      seeding::testing::package_bytes(
          R"(<w:p w14:paraId="0000000A"><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:rPr><w:b/>)"
          R"(<w:rFonts w:ascii="Run Font" w:hAnsi="Other Font"/></w:rPr><w:t>bold</w:t><w:tab/><w:t>more</w:t></w:r>)"
          R"(<w:r><w:t xml:space="preserve"> plain </w:t></w:r></w:p>)"
          R"(<w:p w14:paraId="0000000B"><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:rPr><w:b/></w:rPr>)"
          R"(<w:t>same shape</w:t></w:r></w:p>)"
          R"(<w:p><w:r><w:t></w:t></w:r><w:r><w:t>after an empty run</w:t></w:r></w:p><w:p/>)"
          R"(<w:p w14:paraId="0000000C"><w:r><w:tab/></w:r></w:p>)"),
      // The stories inside the drained body made the same way: cells of runs of several looks
      // (two records of equal attributes side by side), a nested table, a block control holding
      // a paragraph of an inline control, and a cell of an empty paragraph.
      seeding::testing::package_bytes(
          R"(<w:tbl><w:tblGrid><w:gridCol w:w="1000"/><w:gridCol w:w="1000"/></w:tblGrid><w:tr><w:tc>)"
          R"(<w:p w14:paraId="0000000D"><w:pPr><w:jc w:val="right"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>bold</w:t>)"
          R"(</w:r><w:r><w:rPr><w:b w:val="1"/></w:rPr><w:t> still bold</w:t><w:tab/></w:r><w:r><w:t>plain</w:t></w:r>)"
          R"(</w:p></w:tc><w:tc><w:tbl><w:tblGrid><w:gridCol w:w="500"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:rPr><w:i/>)"
          R"(</w:rPr><w:t>nested</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:sdt><w:sdtPr><w:tag w:val="cell"/></w:sdtPr>)"
          R"(<w:sdtContent><w:p><w:sdt><w:sdtPr><w:tag w:val="in"/></w:sdtPr><w:sdtContent><w:r><w:t>inline</w:t></w:r>)"
          R"(</w:sdtContent></w:sdt><w:r><w:rPr><w:b/></w:rPr><w:t>after</w:t></w:r></w:p></w:sdtContent></w:sdt>)"
          R"(</w:tc></w:tr><w:tr><w:tc><w:p><w:r><w:rPr><w:sz w:val="30"/></w:rPr><w:t>large</w:t></w:r>)"
          R"(</w:p></w:tc><w:tc><w:p/></w:tc></w:tr></w:tbl>)"
          R"(<w:p w14:paraId="0000000E"><w:r><w:rPr><w:b/></w:rPr><w:t>body after</w:t></w:r></w:p>)"),
      // Pilcrow shapes of a styles part (defaults naming fonts, a heading's own properties),
      // alternating in one story, with and without runs and identity.
      seeding::testing::package_bytes(
          R"(<w:p w14:paraId="0000000F"><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t>Title</w:t></w:r></w:p>)"
          R"(<w:p w14:paraId="00000010"><w:r><w:t>body</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t> text</w:t></w:r></w:p>)"
          R"(<w:p><w:r><w:t>no identity</w:t></w:r></w:p><w:p w14:paraId="00000011"/>)"
          R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr></w:p>)"
          R"(<w:p w14:paraId="00000012"><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t>Again</w:t></w:r></w:p>)"
          R"(<w:p w14:paraId="00000013"><w:r><w:t>last</w:t></w:r></w:p>)",
          {{"rId7", "styles", "styles.xml"}},
          {{"word/styles.xml",
            story_part("w:styles",
                       R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Default Font" w:hAnsi="Default Font"/>)"
                       R"(</w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after="160" w:line="259")"
                       R"( w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>)"
                       R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"/>)"
                       R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:basedOn w:val="Normal"/><w:pPr>)"
                       R"(<w:keepNext/><w:outlineLvl w:val="0"/></w:pPr><w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>)")}})};
  for (size_t i = 0; i < std::size(packages); ++i) {
    // The reference: the body kept as segments and turned into content when the session opens, at
    // the usual window.
    const std::string whole =
        opened_state(packages[i], seeding::kBodyWindowBlocks, seeding::BodyContent::segments, true);
    // opened_state gives an empty string on failure, and two of those would compare equal, so the
    // reference must show some content first.
    ASSERT_NE(whole.find("stories"), std::string::npos);
    // Small windows make the drains fall between different blocks, at 1 as often as possible;
    // where they fall must not show in the opened session.
    for (size_t window : {size_t{1}, size_t{2}, size_t{5}, seeding::kBodyWindowBlocks}) {
      EXPECT_EQ(opened_state(packages[i], window, seeding::BodyContent::pieces, true), whole)
          << "package " << i << " window " << window;
    }
  }
}

// A story of text segments, the last `spoiled` ones holding a value no editing document holds.
seeding::SeededStory story_of(std::string id, size_t segments, size_t spoiled, uint64_t value) {
  // Length and range groups start empty here, so what the last test finds in them has been put
  // there by the drain.
  seeding::SeededStory story{std::move(id), {}, {}, 0, 0};
  for (size_t i = 0; i < segments; ++i) {
    seeding::SeededSegment& segment = story.segments.emplace_back();
    // Texts alternate between two units and one, so six segments make 9 units and three make 5.
    segment.content = std::string(i % 2 == 0 ? "ab" : "c");
    segment.length = i % 2 == 0 ? 2 : 1;
    // With 6 segments and 1 spoiled, only i = 5 reaches 6 and gets the refused value; with 3
    // spoiled, i = 3, 4 and 5 do. The other segments alternate between 0 and 1, so neighbours
    // never have equal attributes.
    segment.attributes.put("n", json::Value(i + spoiled >= segments ? value : uint64_t{i % 2}));
    // The second segment carries the comment, which covers units 2 to 3 of the story.
    if (i == 1) segment.comment_id = "c1";
  }
  return story;
}

TEST(ExportSession, ADrainedStoryFailsWhereTheWholeBuildWouldHave) {
  // body, then two stories seeded inside it after its first batch: which of them refuse a value.
  struct Case {
    // How many segments at the end of each story hold the refused value, as story_of takes them.
    size_t body_spoiled, first_spoiled, second_spoiled;
  };
  // At most three of the body's six segments are spoiled, so its first batch of three is good in
  // each case and a body failure comes with the later batch, when the inner stories are there too.
  // The cases {1, 1, 0} and {3, 0, 2} have failures in two stories, and the drained build must
  // report the same one as the whole build.
  const Case cases[] = {{0, 0, 0}, {0, 1, 0}, {0, 1, 2}, {1, 1, 0}, {3, 0, 2}, {0, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.body_spoiled) + "/" + std::to_string(c.first_spoiled) + "/" +
                 std::to_string(c.second_spoiled));
    // Each story refuses its own number, so the message names the story that failed.
    const seeding::SeededStory body = story_of("body", 6, c.body_spoiled, 18446744073709551615u);
    const seeding::SeededStory first = story_of("body:t0:r0c0", 3, c.first_spoiled, 18446744073709551614u);
    const seeding::SeededStory second = story_of("body:t0:r0c1", 3, c.second_spoiled, 18446744073709551613u);
    // The groups the whole body's seeding gathers.
    const std::vector<seeding::RangeGroup> groups{{"c1", {{2, 3}}}};
    seeding::SeededStory grouped = body;
    grouped.range_groups = groups;
    // The reference is built from the complete body with its groups filled in by hand, since no
    // seeding has gathered them here.
    auto whole = build_stories({grouped, first, second});

    seeding::SeedContext context;
    seeding::StoryDrain drain(nullptr);
    context.stories.push_back(body);
    // The body's last three segments come after the first drain, with the stories inside it.
    std::vector<seeding::SeededSegment>& segments = context.stories[0].segments;
    // Copied out before the resize below drops them from the story.
    std::vector<seeding::SeededSegment> later(segments.begin() + 3, segments.end());
    segments.resize(3);
    // The first batch: the body's first three segments, 5 units, while no other story exists yet.
    drain.drain(context, 0);
    context.stories.push_back(first);
    context.stories.push_back(second);
    // Goes through context.stories again because the two push_backs may have moved the stories,
    // which would leave the reference `segments` dangling.
    context.stories[0].segments = std::move(later);
    drain.finish(context, 0, true);
    // The length adds up over both batches: 5 units from the first, then "c", "ab" and "c" for 4
    // more.
    EXPECT_EQ(context.stories[0].length, 9u);
    // The comment lies in the first batch, so its group has to survive until the end although the
    // segment it came from is gone by then.
    EXPECT_EQ(context.stories[0].range_groups, groups);
    // The drain has taken the segments of all three stories, the inner ones included, so
    // build_stories has to work from the pieces handed over beside them.
    for (const seeding::SeededStory& story : context.stories) EXPECT_TRUE(story.segments.empty());
    auto drained = build_stories(std::move(context.stories), std::move(drain).take());
    // Must stop the test on a difference, because the lines below read the error or the value of
    // both results on the strength of one check.
    ASSERT_EQ(drained.ok(), whole.ok());
    if (!whole.ok()) {
      // Each story refuses a different number, so equal messages mean that the same story failed
      // on both ways.
      EXPECT_EQ(drained.error(), whole.error());
      continue;
    }
    EXPECT_EQ(drained.value().story_ids, whole.value().story_ids);
    EXPECT_EQ(drained.value().comment_ids, whole.value().comment_ids);
    // Checked before the loop indexes the three stories.
    ASSERT_EQ(drained.value().stories.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
      EXPECT_EQ(drained.value().stories[i].pieces.size(), whole.value().stories[i].pieces.size());
  }
}

}  // namespace
}  // namespace qmd::session::export_session_test
