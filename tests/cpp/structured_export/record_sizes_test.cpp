// The hand-written sizes of the export's records against the generic record walker they mirror:
// equal on generated records of every kind, and an export measured either way gives the same
// result at every byte limit, so a truncated export stops at the same block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/record.hpp"
#include "seeding/seeding_packages.hpp"
#include "story_selection_fixtures.hpp"
#include "structured/structured_io.hpp"
#include "structured_export/record_sizes.hpp"
#include "structured_export/walk_context.hpp"
#include "support/structured_generator.hpp"

namespace qmd::structured_export::record_sizes_test {
namespace {

using seeding::testing::nested_tables;
using seeding::testing::paragraph;
using structured::testing::SeededChoices;
using structured::testing::StructuredGenerator;

TEST(RecordSizes, GeneratedRecordsMeasureAsTheGenericWalkerCounts) {
  for (uint64_t seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE(seed);
    SeededChoices choices(seed);
    StructuredGenerator<SeededChoices> gen(choices, 4);
    const structured::ExportStory story = gen.story();
    for (const structured::Block& block : story.blocks) {
      json::JsonSizeCounter counter;
      structured::block_json_size(block, counter);
      ASSERT_EQ(block_size(block), counter.count) << json::to_json_text(block);
    }
    const structured::Inline item = gen.inline_item(0);
    ASSERT_EQ(inline_size(item), structured::inline_json_size(item)) << json::to_json_text(item);
    const structured::Diagnostic diagnostic = gen.diagnostic();
    ASSERT_EQ(diagnostic_size(diagnostic), structured::diagnostic_json_size(diagnostic));
  }
}

// A block handed on without ids is measured as the block with the ids `assign_block_ids` gives
// it and its records, nested ones included, whatever ids it held; the blocks the measure counts
// are those block_count counts.
TEST(RecordSizes, ABlockMeasuredWithTheIdsItWillHaveIsTheBlockGivenThem) {
  for (uint64_t seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE(seed);
    SeededChoices choices(seed);
    StructuredGenerator<SeededChoices> gen(choices, 4);
    const structured::ExportStory story = gen.story();
    for (size_t n = 0; n < story.blocks.size(); ++n) {
      const std::string id = "s" + std::to_string(seed) + ".b" + std::to_string(n * 97);
      structured::Block named = story.blocks[n];
      assign_block_ids(named, id);
      json::JsonSizeCounter counter;
      structured::block_json_size(named, counter);
      ASSERT_EQ(block_size_with_ids(story.blocks[n], id), counter.count) << json::to_json_text(named);
      const MeasuredBlock measured = measure_block_with_id_length(story.blocks[n], id.size());
      ASSERT_EQ(measured.bytes, counter.count);
      ASSERT_EQ(measured.blocks, block_count(named)) << json::to_json_text(named);
    }
  }
}

// Texts are measured sixteen bytes at a time, the last few as the end of an overlapping group
// or a copy: every byte value at every place of texts of every length up to past two groups, with
// a quote, a control byte or a non-ASCII one elsewhere, measures as the generic walker writes it.
TEST(RecordSizes, EveryByteAtEveryPlaceOfEveryLengthMeasuresAsWritten) {
  for (size_t length = 1; length <= 40; ++length) {
    for (int byte = 0; byte < 256; ++byte) {
      for (size_t at = 0; at < length; ++at) {
        std::string element(length, 'a');
        element[(at + 17) % length] = (at % 3 == 0) ? '"' : (at % 3 == 1) ? '\x01' : '\xC3';
        element[at] = static_cast<char>(byte);
        const structured::Block block{"s0.b0", structured::ParagraphAnchor{"body", "00000001"},
                                      structured::UnsupportedBlock{element}};
        json::JsonSizeCounter counter;
        structured::block_json_size(block, counter);
        ASSERT_EQ(block_size(block), counter.count) << "byte " << byte << " at " << at << " of " << length;
      }
    }
  }
}

// Numbers are told by comparisons up to four digits and counted past them: every count of
// digits, at both of its ends, measures as written.
TEST(RecordSizes, NumbersOfEveryLengthMeasureAsWritten) {
  std::vector<uint32_t> numbers{0, UINT32_MAX};
  for (uint64_t power = 10; power <= UINT32_MAX; power *= 10) {
    numbers.push_back(static_cast<uint32_t>(power - 1));
    numbers.push_back(static_cast<uint32_t>(power));
  }
  for (const uint32_t number : numbers) {
    const structured::Block block{"s0.b0", structured::ParagraphAnchor{"body", "00000001"},
                                  structured::SectionBreakBlock{number, structured::SectionBreakType::next_page}};
    json::JsonSizeCounter counter;
    structured::block_json_size(block, counter);
    EXPECT_EQ(block_size(block), counter.count) << number;
  }
}

// A body with what the walk turns into every sized record: nested tables, a block and an inline
// content control, a link, a field, tracked changes and text that needs escapes or is not ASCII.
// A paragraph's ranges mostly repeat the story and paragraph of the range before them, and a text
// met again is not measured again: texts of every length up to past sixteen bytes, each differing
// from the one before it in one byte at each place (a quote or a control byte among them, which
// change the size), or not at all, measure as the generic walker writes them.
TEST(RecordSizes, RangesRepeatingTheirNeighboursTextsMeasureAsWritten) {
  for (size_t length = 0; length <= 20; ++length) {
    const std::string base(length, '7');
    std::vector<std::string> texts{base, base};
    for (size_t at = 0; at < length; ++at) {
      for (const char c : {'8', '"', '\x02'}) {
        std::string changed = base;
        changed[at] = c;
        texts.push_back(changed);
        texts.push_back(base);
      }
    }
    structured::ParagraphBlock paragraph_block;
    for (size_t i = 0; i < texts.size(); ++i) {
      structured::TextRange range{texts[(i * 7) % texts.size()], {texts[i], 0}, {texts[(i + 1) % texts.size()], 3},
                                  structured::RangeView::accepted};
      paragraph_block.paragraph.inlines.push_back(
          structured::Inline{"i", range, std::nullopt, {}, {}, structured::TextInline{"t"}});
    }
    const structured::Block block{"s0.b0", structured::ParagraphAnchor{"body", base}, std::move(paragraph_block)};
    json::JsonSizeCounter counter;
    structured::block_json_size(block, counter);
    ASSERT_EQ(block_size(block), counter.count) << "length " << length;
  }
}

// A walk whose blocks' inline anchors nobody reads leaves the ids out of the ranges of the
// paragraph's own texts; the block measures as the one whose ranges hold them, in each kind of
// paragraph block, with ranges of both views, ids that need escapes, and an image beside them
// keeping its ids. Only the paragraph's own list stands for the ids: the ranges nested in a field's
// result keep theirs, one of them of a paragraph without an id.
TEST(RecordSizes, RangesLeavingTheirParagraphsIdsOutMeasureAsThoseHoldingThem) {
  const std::string story = "body\"1";
  const std::string accepted = "0000\x01A";
  const std::string original = "0000000B";
  const auto range = [&](bool held, structured::RangeView view, uint32_t start, uint32_t end) {
    const std::string& para = view == structured::RangeView::original ? original : accepted;
    return structured::TextRange{held ? story : "", {held ? para : "", start}, {held ? para : "", end}, view};
  };
  const auto own_inlines = [&](bool held) {
    std::vector<structured::Inline> inlines;
    inlines.push_back(structured::Inline{{}, range(held, structured::RangeView::accepted, 0, 9), std::nullopt, {}, {},
                                         structured::TextInline{"say \"hi\""}});
    inlines.push_back(structured::Inline{{}, range(held, structured::RangeView::original, 9, 10),
                                         std::vector<structured::FormattingMark>{structured::BoldMark{}}, {}, {},
                                         structured::TabInline{}});
    inlines.push_back(structured::Inline{{}, range(true, structured::RangeView::accepted, 10, 11), std::nullopt, {}, {},
                                         structured::ImageInline{}});
    structured::BlocksResult nested;
    structured::ParagraphBlock inner;
    inner.paragraph.inlines.push_back(structured::Inline{
        {}, structured::TextRange{story, {"", 0}, {"", 2}, structured::RangeView::accepted}, std::nullopt, {}, {},
        structured::TextInline{"in"}});
    nested.blocks.push_back(structured::Block{{}, structured::ParagraphAnchor{story, ""}, std::move(inner)});
    inlines.push_back(structured::Inline{{}, range(true, structured::RangeView::accepted, 11, 12), std::nullopt, {}, {},
                                         structured::FieldInline{"PAGE", "PAGE", {std::move(nested)}, false, false}});
    return inlines;
  };
  const auto blocks = [&](bool held) {
    std::vector<structured::Block> made;
    const structured::Anchor anchor = structured::ParagraphAnchor{story, accepted};
    structured::ParagraphBlock paragraph;
    paragraph.paragraph.inlines = own_inlines(held);
    made.push_back(structured::Block{{}, anchor, std::move(paragraph)});
    structured::HeadingBlock heading{{std::nullopt, own_inlines(held)}, {1, structured::DirectOutline{}}};
    made.push_back(structured::Block{{}, anchor, std::move(heading)});
    made.push_back(structured::Block{
        {}, anchor,
        json::Boxed<structured::ListItemBlock>(structured::ListItemBlock{{"Normal", own_inlines(held)}, {}, std::nullopt})});
    return made;
  };
  const std::vector<structured::Block> held = blocks(true);
  const std::vector<structured::Block> left = blocks(false);
  const OwnRangeIds ids{story, accepted, original};
  for (size_t n = 0; n < held.size(); ++n) {
    SCOPED_TRACE(n);
    ASSERT_NE(held[n], left[n]);
    structured::Block named = held[n];
    assign_block_ids(named, "s0.b12");
    json::JsonSizeCounter counter;
    structured::block_json_size(named, counter);
    const MeasuredBlock measured = measure_block_with_id_length(left[n], 6, ids);
    EXPECT_EQ(measured.bytes, counter.count);
    EXPECT_EQ(measured.blocks, 2u);
    EXPECT_EQ(measured.bytes, measure_block_with_id_length(held[n], 6, ids).bytes);
  }
}

std::string mixed_package() {
  const std::string run_text = R"(<w:r><w:t xml:space="preserve">say "hi" \ caf&#233; &#x4E2D;&#x6587;	end</w:t></w:r>)";
  std::string body = R"(<w:p w14:paraId="00000001">)" + run_text + "</w:p>";
  body += nested_tables(3, paragraph("deep cell", "00000002"));
  body += R"(<w:sdt><w:sdtPr><w:alias w:val="A &quot;box&quot;"/><w:tag w:val="t1"/><w:id w:val="7"/></w:sdtPr>)"
          R"(<w:sdtContent>)" + paragraph("inside control", "00000003") + "</w:sdtContent></w:sdt>";
  body += R"(<w:p w14:paraId="00000004"><w:hyperlink r:id="rId9"><w:r><w:t>linked</w:t></w:r></w:hyperlink>)"
          R"(<w:sdt><w:sdtPr><w:tag w:val="inline"/></w:sdtPr><w:sdtContent><w:r><w:t>in</w:t></w:r></w:sdtContent></w:sdt>)"
          R"(<w:fldSimple w:instr=" PAGE \* MERGEFORMAT "><w:r><w:t>3</w:t></w:r></w:fldSimple></w:p>)";
  body += R"(<w:p w14:paraId="00000005"><w:ins w:id="1" w:author="Ann" w:date="2024-01-01T00:00:00Z"><w:r><w:t>added</w:t></w:r></w:ins>)"
          R"(<w:del w:id="2" w:author="Bo&#x1;b"><w:r><w:delText>gone</w:delText></w:r></w:del><w:r><w:tab/><w:t>x</w:t></w:r></w:p>)";
  return seeding::testing::package_bytes(
      body, {{"rId9", "hyperlink", "https://example.invalid/caf\xC3\xA9", true}});
}

TEST(RecordSizes, AnExportMeasuredEitherWayIsTheSameAndStopsAtTheSameBlockAtEveryLimit) {
  edit::EditingDoc doc;
  ASSERT_TRUE(selection_testing::open_session(doc, mixed_package()));
  for (const auto view : {structured::RevisionView::accepted, structured::RevisionView::original,
                          structured::RevisionView::markup}) {
    ExportOptions options = selection_testing::options({structured::StoryCategory::body});
    options.revision_view = view;
    const auto assemble = [&](RecordMeasure measure) {
      ProjectionCache projections(doc);
      return assemble_export(doc, options, false, projections, nullptr, measure);
    };
    const structured::DocxStructuredContent whole = assemble(RecordMeasure::hand_written);
    ASSERT_FALSE(whole.truncated);
    ASSERT_GE(whole.stories.at(0).blocks.size(), 5u);
    EXPECT_TRUE(whole == assemble(RecordMeasure::generic));
    // The markup view holds the insertion and the deletion both; one sweep there covers every
    // record kind the others give.
    if (view != structured::RevisionView::markup) continue;
    const uint64_t full = structured_content_json(whole).size();
    size_t truncations = 0;
    for (uint64_t limit = 0; limit <= full; ++limit) {
      SCOPED_TRACE(limit);
      options.max_bytes = limit;
      const structured::DocxStructuredContent ours = assemble(RecordMeasure::hand_written);
      ASSERT_TRUE(ours == assemble(RecordMeasure::generic));
      truncations += ours.truncated;
    }
    EXPECT_GT(truncations, 0u);
  }
}

}  // namespace
}  // namespace qmd::structured_export::record_sizes_test
