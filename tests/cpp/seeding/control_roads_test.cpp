// Inline controls of a body made into its content as it is seeded carry payloads made as the
// editing document holds them: each is what converting the JSON payload the other road gives
// makes of it, with the same families, its controls counted alike.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docx_source/story_source_map.hpp"
#include "seeding/story_insertions.hpp"
#include "embed_entries.hpp"
#include "seeding_packages.hpp"

namespace qmd::seeding::control_roads_test {
namespace {

using namespace testing;

std::string control(std::string_view properties, std::string_view content) {
  return "<w:sdt><w:sdtPr>" + std::string(properties) + "</w:sdtPr><w:sdtContent>" + std::string(content) +
         "</w:sdtContent></w:sdt>";
}

std::string run(std::string_view text, std::string_view formatting = {}) {
  return "<w:r>" + (formatting.empty() ? std::string() : "<w:rPr>" + std::string(formatting) + "</w:rPr>") +
         "<w:t xml:space=\"preserve\">" + std::string(text) + "</w:t></w:r>";
}

const std::string kGeorgia = R"(<w:rFonts w:ascii="Georgia" w:hAnsi="Georgia"/>)";

// Controls of one look many times over, with and without alias, tag and id; controls of runs of
// several looks (texts of equal attributes joined, a tab and a text of one tab apart, an empty
// text, a family named); nested controls; a control in a table cell; controls whose properties
// give keyed members, a lock, a placeholder and its flag.
std::string controls_body() {
  std::string body;
  for (int i = 0; i < 6; ++i) {
    const std::string n = std::to_string(i);
    body += "<w:p>" + run("lead ") +
            control(R"(<w:alias w:val="Field )" + n + R"("/><w:tag w:val="t)" + n + R"("/><w:id w:val=")" +
                        std::to_string(100 + i) + R"("/>)",
                    run("value " + n)) +
            control(i % 2 == 0 ? "<w:text/>" : "", run("b")) + "</w:p>";
  }
  body += "<w:p>" +
          control(R"(<w:tag w:val="looks"/>)",
                  run("plain ") + run("joined") + run("bold", "<w:b/>") + run("", "<w:i/>") + run("font", kGeorgia) +
                      "<w:r><w:tab/><w:t>after tab</w:t></w:r>" + run("\t") + run("tail")) +
          "</w:p>";
  body += "<w:p>" +
          control(R"(<w:alias w:val="Outer"/><w:lock w:val="contentLocked"/>)",
                  run("before ") +
                      control(R"(<w:tag w:val="inner"/>)", run("inner", kGeorgia) + control("<w:text/>", run("deep"))) +
                      run(" after")) +
          "</w:p>";
  body += "<w:tbl><w:tr><w:tc>" + std::string("<w:p>") + control(R"(<w:tag w:val="cell"/>)", run("in cell")) +
          "</w:p></w:tc></w:tr></w:tbl>";
  body += "<w:p>" +
          control(R"(<w:tag w:val="d"/><w:dropDownList w:lastValue="b"><w:listItem w:displayText="A" w:value="a"/>)"
                  R"(</w:dropDownList>)",
                  run("A")) +
          control(R"(<w:tag w:val="dt"/><w:dataBinding w:xpath="/r[1]/d[1]" w:storeItemID="{00000000-0000-0000-0000-000000000001}"/>)"
                  R"(<w:placeholder><w:docPart w:val="P1"/></w:placeholder><w:showingPlcHdr/>)",
                  run("Click here")) +
          control("", "") + "</w:p>";
  return body + "<w:sectPr/>";
}

TEST(ControlRoads, InlineControlsMadeReadyWhileSeededHoldWhatTheirPayloadsConvertTo) {
  const std::string bytes = package_bytes(controls_body());
  auto segments = seed_package(bytes);
  ASSERT_TRUE(segments.ok());
  std::vector<EmbedEntries> expected;
  FontNames expected_fonts;
  size_t json_payloads = 0;
  for (const SeededStory& story : segments->context.stories) {
    for (const SeededSegment& segment : story.segments) {
      const auto* embed = std::get_if<SeededEmbed>(&segment.content);
      if (embed != nullptr && embed->kind == "sdt" && embed->ready_table == nullptr) ++json_payloads;
    }
    auto built = build_fresh_story(story);
    ASSERT_TRUE(built.ok()) << story.story_id;
    embed_entries(built->story, "sdt", expected);
    expected_fonts.insert(built->fonts.begin(), built->fonts.end());
  }
  EXPECT_EQ(json_payloads, 18u);
  ASSERT_EQ(expected.size(), 18u);
  EXPECT_TRUE(expected_fonts.contains("Georgia"));
  // The controls counted are what pairs each with its element in the part: a control missed or
  // counted twice would leave an element unpaired or a key in conflict.
  const source::StorySourceMap& expected_sources = segments->story_sources;
  EXPECT_EQ(expected_sources.extra_source_control_count, 0u);
  EXPECT_TRUE(expected_sources.conflicting_occurrences.empty());

  for (size_t window : {size_t{1}, size_t{3}, kBodyWindowBlocks}) {
    SCOPED_TRACE(window);
    auto pieces = seed_package(bytes, ItemOrder::model, window, ParagraphRoad::direct, BodyContent::pieces);
    ASSERT_TRUE(pieces.ok());
    ASSERT_FALSE(pieces->drained.failure);
    std::vector<EmbedEntries> made;
    FontNames fonts;
    for (const FreshStoryContent& built : pieces->drained.built) {
      embed_entries(built.story, "sdt", made);
      fonts.insert(built.fonts.begin(), built.fonts.end());
    }
    expect_embed_entries_identical(made, expected);
    EXPECT_EQ(fonts, expected_fonts);
    const source::StorySourceMap& sources = pieces->story_sources;
    EXPECT_EQ(sources.control_facts, expected_sources.control_facts);
    EXPECT_EQ(sources.conflicting_occurrences, expected_sources.conflicting_occurrences);
    EXPECT_EQ(sources.extra_source_controls, expected_sources.extra_source_controls);
    EXPECT_EQ(sources.extra_source_control_count, expected_sources.extra_source_control_count);
  }
}

}  // namespace
}  // namespace qmd::seeding::control_roads_test
