// Whole packages built here, opened, seeded and written into an editing document: every story
// reads back as it was seeded, and what the story sources point at is where they say.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/utf16.hpp"
#include "base/worker_threads.hpp"
#include "docx_edit/editing_doc.hpp"
#include "docx_edit/story_content.hpp"
#include "docx_edit/story_writes.hpp"
#include "docx_edit/value_conversion.hpp"
#include "docx_model/parsed_document_json.hpp"
#include "docx_source/part_index.hpp"
#include "json/value_writer.hpp"
#include "opc/package_digest.hpp"
#include "opc/zip_container.hpp"
#include "seeding/document_seeding.hpp"
#include "seeding/field_order_texts.hpp"
#include "seeding/story_block_seeding.hpp"
#include "support/xml_fixture.hpp"
#include "seeding_packages.hpp"
#include "story_readings.hpp"

namespace qmd::seeding {
namespace {

using testing::paragraph;
using testing::part_index_of;
using testing::story_part;

const std::string kBody =
    R"(<w:p w14:paraId="10000001"><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t>Title</w:t></w:r></w:p>)"
    R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr></w:pPr><w:r><w:t>Item</w:t></w:r></w:p>)"
    R"(<w:p><w:commentRangeStart w:id="0"/><w:r><w:rPr><w:b/></w:rPr><w:t>Noted</w:t></w:r><w:commentRangeEnd w:id="0"/>)"
    R"(<w:r><w:commentReference w:id="0"/></w:r><w:r><w:footnoteReference w:id="1"/></w:r></w:p>)"
    R"(<w:tbl><w:tblGrid><w:gridCol w:w="2000"/><w:gridCol w:w="2000"/></w:tblGrid>)"
    R"(<w:tr><w:tc><w:tcPr><w:gridSpan w:val="2"/></w:tcPr>)" + paragraph("Wide") + "</w:tc></w:tr>"
    R"(<w:tr><w:tc><w:tcPr><w:vMerge w:val="restart"/></w:tcPr>)" + paragraph("A") + "</w:tc><w:tc>" + paragraph("B") +
    "</w:tc></w:tr>"
    R"(<w:tr><w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p/></w:tc><w:tc>)" + paragraph("C") + "</w:tc></w:tr></w:tbl>"
    R"(<w:sdt><w:sdtPr><w:tag w:val="block"/></w:sdtPr><w:sdtContent>)" + paragraph("In control") + "</w:sdtContent></w:sdt>"
    R"(<w:p><w:sdt><w:sdtPr><w:tag w:val="inline"/></w:sdtPr><w:sdtContent><w:r><w:t>inline</w:t></w:r></w:sdtContent></w:sdt>)"
    R"(<w:fldSimple w:instr=" PAGE "><w:r><w:t>1</w:t></w:r></w:fldSimple>)"
    R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> DATE </w:instrText></w:r>)"
    R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>today</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>)"
    R"(<w:hyperlink r:id="rId20"><w:r><w:t>link</w:t></w:r></w:hyperlink>)"
    R"(<w:ins w:id="5" w:author="A" w:date="2024-01-01T00:00:00Z"><w:r><w:t>added</w:t></w:r></w:ins>)"
    R"(<w:del w:id="6" w:author="A"><w:r><w:delText>gone</w:delText></w:r></w:del>)"
    "<w:r><w:t>\xF0\x9F\x98\x80</w:t></w:r></w:p>"
    R"(<x:extra xmlns:x="urn:x"><x:y/></x:extra>)"
    R"(<w:p><w:r><w:br w:type="page"/></w:r><w:r><w:t>After the break</w:t></w:r></w:p>)"
    R"(<w:sectPr><w:headerReference w:type="default" r:id="rId1"/><w:headerReference w:type="first" r:id="rId2"/>)"
    R"(<w:footerReference w:type="default" r:id="rId3"/></w:sectPr>)";

const std::string kHeader =
    story_part("w:hdr", R"(<w:sdt><w:sdtPr><w:tag w:val="h"/></w:sdtPr><w:sdtContent>)" + paragraph("Head") +
                            "</w:sdtContent></w:sdt>");
const std::string kFootnotes = story_part(
    "w:footnotes", R"(<w:footnote w:type="separator" w:id="-1"><w:p/></w:footnote>)"
                   R"(<w:footnote w:type="continuationSeparator" w:id="0"><w:p/></w:footnote>)"
                   R"(<w:footnote w:id="1">)" + paragraph("Note") + R"(</w:footnote><w:footnote w:id="1">)" +
                       paragraph("Again") + "</w:footnote>");
const std::string kComments =
    story_part("w:comments", R"(<w:comment w:id="0" w:author="Ann">)" + paragraph("Why?") + "</w:comment>");
const std::string kStyles = story_part(
    "w:styles", R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
                R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>)"
                R"(<w:rPr><w:b/><w:rFonts w:ascii="Georgia"/></w:rPr></w:style>)");
const std::string kNumbering = story_part(
    "w:numbering", R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:numFmt w:val="bullet"/>)"
                   R"(<w:lvlText w:val="o"/><w:rPr><w:rFonts w:ascii="Symbol"/></w:rPr></w:lvl></w:abstractNum>)"
                   R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)");
const std::string kFonts = story_part("w:fonts", R"(<w:font w:name=" Calibri "><w:altName w:val="Carlito"/></w:font>)");

std::string package() {
  return testing::package_bytes(
      kBody,
      {{"rId1", "header", "header1.xml"},
       {"rId2", "header", "header1.xml"},
       {"rId3", "footer", "footer1.xml"},
       {"rId4", "footnotes", "footnotes.xml"},
       {"rId5", "comments", "comments.xml"},
       {"rId6", "styles", "styles.xml"},
       {"rId7", "numbering", "numbering.xml"},
       {"rId8", "fontTable", "fontTable.xml"},
       {"rId20", "hyperlink", "http://example.com/", true}},
      {{"word/header1.xml", kHeader},
       {"word/footer1.xml", story_part("w:ftr", paragraph("Foot"))},
       {"word/footnotes.xml", kFootnotes},
       {"word/comments.xml", kComments},
       {"word/styles.xml", kStyles},
       {"word/numbering.xml", kNumbering},
       {"word/fontTable.xml", kFonts}});
}

std::vector<std::string> story_texts(const SeedContext& context) {
  std::vector<std::string> out;
  for (const SeededStory& s : context.stories)
    out.push_back(s.story_id + " " + json::value_to_text(json::Value(segments_to_json(s.segments))));
  return out;
}

// The element at `path` (element children counted from 0, from the root element).
const xml::XmlElement* walk(const xml::XmlElement& root, const std::vector<uint32_t>& path) {
  const xml::XmlElement* at = &root;
  for (uint32_t index : path) {
    const xml::XmlElement* next = nullptr;
    uint32_t n = 0;
    for (const xml::XmlNode& child : at->children) {
      if (!child.is_element()) continue;
      if (n++ == index) {
        next = &child.as_element();
        break;
      }
    }
    if (next == nullptr) return nullptr;
    at = next;
  }
  return at;
}

TEST(DocumentSeedingPackages, SeededStoriesWriteIntoAnEditingDocumentAndReadBack) {
  const std::string bytes = package();
  const docx::OpenResult opened = testing::open_bytes(bytes);
  const source::PackagePartIndex index = part_index_of(bytes);
  auto with_index = seed_document(opened.model, &index);
  auto without_index = seed_document(opened.model, nullptr);
  ASSERT_TRUE(with_index.ok()) << with_index.error();
  ASSERT_TRUE(without_index.ok()) << without_index.error();
  SeededDocument& d = with_index.value();

  std::vector<std::string> top;
  for (const TopLevelStory& s : d.top_level_stories) top.push_back(s.story_id);
  EXPECT_EQ(top, (std::vector<std::string>{"body", "hf:rId1", "hf:rId2", "hf:rId3", "fn:1"}));
  EXPECT_EQ(d.top_level_stories, without_index->top_level_stories);
  EXPECT_EQ(story_texts(d.context), story_texts(without_index->context));
  EXPECT_TRUE(d.fonts.contains("Calibri") && d.fonts.contains("Carlito") && d.fonts.contains("Georgia") &&
              d.fonts.contains("Symbol"))
      << ::testing::PrintToString(d.fonts);
  EXPECT_TRUE(d.story_sources.range_group_keys.contains("0"));

  std::vector<std::string> ids;
  std::vector<edit::StoryWrite> writes;
  std::vector<std::vector<std::string>> expected;
  bool anchors_comment_0 = false;
  for (SeededStory& story : d.context.stories) {
    ids.push_back(story.story_id);
    expected.push_back(testing::expected_reading(story));
    auto insertions = build_story_insertions(std::move(story));
    ASSERT_TRUE(insertions.ok()) << insertions.error();
    for (const edit::StoryOp& op : insertions->ops)
      if (const auto* c = std::get_if<edit::story_op::AddComment>(&op)) anchors_comment_0 |= c->id == "0";
    writes.push_back({std::move(insertions->story_id), std::move(insertions->ops)});
  }
  EXPECT_TRUE(anchors_comment_0);
  // Nested stories of cells and controls are there too, every id once, though the footnotes part
  // holds two notes of id 1.
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
  EXPECT_GT(ids.size(), top.size() + 4);

  edit::EditingDoc doc;
  ASSERT_TRUE(edit::create_stories(doc, ids).ok());
  auto applied = edit::apply_story_ops(doc, std::move(writes), edit::EditOrigin::System);
  ASSERT_TRUE(applied.ok());
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(testing::actual_reading(doc, ids[i]), expected[i]) << ids[i];
}

TEST(DocumentSeedingPackages, StorySourcesPointIntoThePackage) {
  const std::string bytes = package();
  const source::PackagePartIndex index = part_index_of(bytes);
  auto seeded = seed_document(testing::open_bytes(bytes).model, &index);
  ASSERT_TRUE(seeded.ok()) << seeded.error();
  const source::StorySourceMap& m = seeded->story_sources;

  EXPECT_EQ(m.main_part_path, "word/document.xml");
  ASSERT_EQ(m.header_footer_entries.size(), 3u);
  EXPECT_EQ(m.header_footer_entries[1].part_path, "word/header1.xml");
  ASSERT_EQ(m.note_entries.size(), 1u);
  EXPECT_EQ(m.note_entries[0].story_id, "fn:1");
  EXPECT_EQ(m.footnote_separator_count, 2u);
  ASSERT_EQ(m.seeded_comments.size(), 1u);
  EXPECT_EQ(m.seeded_comments[0].author, "Ann");
  EXPECT_EQ(m.story_block_sequences.count("body"), 1u);

  auto check = [&](const std::optional<structured::Anchor>& anchor, std::string_view part, std::string_view local,
                   std::string_view xml_of_part) {
    ASSERT_TRUE(anchor.has_value());
    const auto* at = std::get_if<structured::SourcePartAnchor>(&*anchor);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->part, part);
    EXPECT_EQ(at->part_sha256, opc::package_sha256_hex(xml_of_part));
    const xml::XmlElement* e = walk(qmd::testing::read_fixture(xml_of_part), at->path);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(xml::local_name(e->name), local);
  };
  ASSERT_EQ(m.comment_anchors.count("0"), 1u);
  check(m.comment_anchors.at("0"), "word/comments.xml", "comment", kComments);
  ASSERT_EQ(m.raw_block_anchors.count("body"), 1u);
  ASSERT_EQ(m.raw_block_anchors.at("body").size(), 1u);
  check(m.raw_block_anchors.at("body")[0], "word/document.xml", "extra", testing::main_part(kBody));
  // Every control of the body and of the header, reached through two ids, is held by the
  // editing document: none is left over in the package.
  EXPECT_EQ(m.extra_source_control_count, 0u);
  EXPECT_EQ(m.unreadable_control_source_count, 0u);
}

}  // namespace
}  // namespace qmd::seeding

namespace qmd::seeding {
namespace {

// Everything seeding leaves of its stories and their paragraphs, as text.
std::vector<std::string> seeding_readout(const SeededDocument& d) {
  std::vector<std::string> out = story_texts(d.context);
  for (const SeededStory& s : d.context.stories)
    for (const RangeGroup& g : s.range_groups)
      for (const StoryRange& r : g.ranges)
        out.push_back(s.story_id + " range " + g.key + " " + std::to_string(r.start) + "-" + std::to_string(r.end));
  for (const ParagraphRecord& p : d.context.paragraphs)
    out.push_back(p.top_story_id + " paragraph " + p.key + " " + p.source_para_id.value_or("-") + " " +
                  std::to_string(p.source_ordinal.value_or(UINT32_MAX)));
  for (const AnchorRecord& a : d.working_block.anchors)
    out.push_back(a.story_id + " anchor " + a.paragraph_key + " " + std::to_string(a.offset));
  for (const BreakEmbedRecord& b : d.working_block.break_embeds)
    out.push_back(b.story_id + " break " + b.paragraph_key + " " + std::to_string(b.offset));
  for (const RawBlockRecord& r : d.working_block.raw_blocks) out.push_back(r.story_id + " raw " + r.xml);
  for (const auto& [story, origins] : d.working_block.block_origins)
    for (const BlockOrigin& o : origins) out.push_back(story + " origin " + std::to_string(o.real) + std::to_string(o.index));
  for (const std::string& key : d.working_block.move_keys) out.push_back("move " + key);
  for (const auto& [story, paragraph] : d.context.tracked_run_formatting) out.push_back("tracked " + story + " " + paragraph);
  return out;
}

// A body long enough that its blocks are put in their JSON form and its paragraphs seeded on
// several threads: the seeding is the one a single thread gives, and the one the whole
// document's JSON form gives.
TEST(DocumentSeedingPackages, ALongBodySeedsAlikeOnAnyNumberOfThreads) {
  const std::string blocks = kBody.substr(0, kBody.find("<w:sectPr>"));
  std::string body;
  for (int i = 0; i < 560; ++i) body += blocks;
  const std::string bytes = testing::package_bytes(
      body + "<w:sectPr/>", {{"rId4", "footnotes", "footnotes.xml"}, {"rId5", "comments", "comments.xml"},
                             {"rId6", "styles", "styles.xml"}, {"rId20", "hyperlink", "http://example.com/", true}},
      {{"word/footnotes.xml", kFootnotes}, {"word/comments.xml", kComments}, {"word/styles.xml", kStyles}});
  const docx::ParsedDocument model = testing::open_bytes(bytes).model;
  ASSERT_GT(model.package.document.content.size(), 4096u);
  const source::PackagePartIndex index = part_index_of(bytes);

  auto threads = seed_document(model, &index);
  WorkerPool no_workers(0);
  std::optional<WorkerPool::Use> alone(no_workers);
  auto one_thread = seed_document(model, &index);
  alone.reset();
  json::Object root;
  root.put("package", docx::whole_document_to_value(model.package));
  auto order_texts = build_field_order_texts(model);
  ASSERT_TRUE(threads.ok() && one_thread.ok() && order_texts.ok());
  auto whole_form = seed_document_json(json::Value(std::move(root)),
                                       std::make_shared<const FieldOrderTexts>(std::move(order_texts.value())), &index);
  ASSERT_TRUE(whole_form.ok());

  const std::vector<std::string> expected = seeding_readout(one_thread.value());
  EXPECT_GT(expected.size(), 10000u);
  EXPECT_EQ(seeding_readout(threads.value()), expected);
  EXPECT_EQ(seeding_readout(whole_form.value()), expected);
  EXPECT_EQ(threads->story_sources.raw_blocks.size(), one_thread->story_sources.raw_blocks.size());

  // The paragraphs seeded ahead, in pieces, are the ones seeded as they are met.
  const json::Value form = docx::whole_document_to_value(model.package);
  const json::Value* content = form.as_object().find("document")->as_object().find("content");
  const auto story_readout = [&](bool ahead) {
    SeedContext context = new_seed_context(threads->context.styles);
    context.paragraphs_ahead = ahead;
    seed_story_blocks(context, "body", content->as_array(), StoryBlockOptions{.break_embeds = true});
    SeededDocument d;
    d.context = std::move(context);
    d.working_block = std::move(d.context.working);
    return seeding_readout(d);
  };
  EXPECT_EQ(story_readout(true), story_readout(false));
}

}  // namespace
}  // namespace qmd::seeding
