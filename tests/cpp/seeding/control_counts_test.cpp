// Content controls of the seeded stories counted per part and properties key.
#include <gtest/gtest.h>

#include "seeding/control_counts.hpp"
#include "json_values.hpp"

namespace qmd::seeding::control_counts_test {
namespace {

using testing::parsed;

// The payload text must parse to a JSON object, since its object form is taken at once. The kind
// is free, so a test can also build embeds that must not be counted.
SeededSegment control(std::string kind, const char* payload) {
  SeededSegment s;
  s.content = SeededEmbed{std::move(kind), parsed(payload).as_object()};
  return s;
}

SeededStory story(std::string id, std::vector<SeededSegment> segments) {
  SeededStory s;
  s.story_id = std::move(id);
  s.segments = std::move(segments);
  return s;
}

const char* kTagged = R"({"rawPropertiesXml":"<w:sdtPr><w:tag w:val=\"k\"/></w:sdtPr>"})";
// The value kTagged holds once its JSON escapes are decoded; the counts are keyed by this text, so
// the two constants must change together.
const std::string kTaggedKey = "<w:sdtPr><w:tag w:val=\"k\"/></w:sdtPr>";

// Two references, rId1 and rId2, lead to the same header part, and rId3 has no part path. The
// index gives each story id its position in the entry list, so reordering the entries means
// renumbering it.
source::StorySourceMap sources_with_headers() {
  source::StorySourceMap m;
  m.main_part_path = "word/document.xml";
  m.header_footer_entries = {{"hf:rId1", "word/header1.xml", "header"},
                             {"hf:rId2", "word/header1.xml", "header"},
                             {"hf:rId3", std::nullopt, "footer"}};
  m.header_footer_index = {{"hf:rId1", 0}, {"hf:rId2", 1}, {"hf:rId3", 2}};
  return m;
}

TEST(ControlCounts, BlockControlsByPartAndKey) {
  SeededSegment text;
  text.content = std::string("x");
  const std::vector<SeededStory> stories{
      story("body", {control("blockSdt", kTagged), text, control("blockSdt", kTagged), control("pilcrow", kTagged)}),
      // The placeholder flag is no part of the key; no raw text is the empty key.
      story("body:t0:r0c0",
            {control("blockSdt", R"({"rawPropertiesXml":"<w:sdtPr><w:showingPlcHdr/><w:tag w:val=\"k\"/></w:sdtPr>"})"),
             control("blockSdt", R"({"rawPropertiesXml":7})"), control("blockSdt", "{}")}),
      story("fn:1", {control("blockSdt", kTagged)}),
      story("hf:unknown", {control("blockSdt", kTagged)}),
      story("hf:rId3", {control("blockSdt", kTagged)}),
  };
  // Two tagged controls of the body and one of its table cell make 3 under one part. The number 7
  // and the absent member both fall to the empty key. The text, the pilcrow, the unlisted header
  // and the footer without a path add nothing.
  EXPECT_EQ(count_story_controls(stories, sources_with_headers()),
            (ControlOccurrenceCounts{{{"word/document.xml", kTaggedKey}, 3},
                                     {{"word/document.xml", ""}, 2},
                                     {{"word/footnotes.xml", kTaggedKey}, 1}}));
}

TEST(ControlCounts, AHeaderPartReachedTwiceCountsForItsFirstStory) {
  const std::vector<SeededStory> stories{
      story("hf:rId1", {control("blockSdt", kTagged)}),
      story("hf:rId1:sdt0", {control("blockSdt", "{}")}),
      story("hf:rId2", {control("blockSdt", kTagged)}),
      story("hf:rId2:t0:r0c0", {control("blockSdt", kTagged)}),
  };
  // The control nested under rId1 still counts, as it belongs to the first story of the part. Both
  // rId2 stories are left out; counting them would make the tagged key 3 instead of 1.
  EXPECT_EQ(count_story_controls(stories, sources_with_headers()),
            (ControlOccurrenceCounts{{{"word/header1.xml", kTaggedKey}, 1}, {{"word/header1.xml", ""}, 1}}));
}

TEST(ControlCounts, InlineControlsNestOnlyThroughControls) {
  const std::vector<SeededStory> stories{story(
      "body", {control("sdt", R"({"rawPropertiesXml":"<a/>","content":[
                  {"kind":"sdt","payload":{"rawPropertiesXml":"<b/>","content":[{"kind":"sdt","payload":{}}]}},
                  {"kind":"sdt","payload":"none"},
                  {"kind":"hyperlink","payload":{"content":[{"kind":"sdt","payload":{"rawPropertiesXml":"<c/>"}}]}},
                  {"kind":"text"}]})")})};
  // The empty key gets 2: the control inside <b/> with an empty payload, and the one whose payload
  // is a string. <c/> is absent because a hyperlink stands between it and the outer control.
  EXPECT_EQ(count_story_controls(stories, sources_with_headers()),
            (ControlOccurrenceCounts{{{"word/document.xml", "<a/>"}, 1},
                                     {{"word/document.xml", "<b/>"}, 1},
                                     {{"word/document.xml", ""}, 2}}));
}

}  // namespace
}  // namespace qmd::seeding::control_counts_test
