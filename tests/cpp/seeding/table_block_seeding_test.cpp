// Tables as blocks of a story: the table embed, the cell stories and their source paths, the
// cell geometry recorded for the exports, and the cell paragraph properties around nested tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/value_writer.hpp"
#include "seeding/block_seeding.hpp"
#include "seeding/story_block_seeding.hpp"
#include "json_values.hpp"
#include "story_fixtures.hpp"

namespace qmd::seeding::table_block_seeding_test {
namespace {

using json::Value;
using testing::parsed;

// Seeds JSON blocks as the story "body" and checks what tables leave behind in the seeding
// context: embeds in the enclosing story, stories for cells, source paths and column layouts. Most
// tests go through one helper and then look stories up by id, where the id spells the way down:
// "body:t0:r1c0" is the first story of the second row of the first table. The last test fills a
// context by hand, because it sets the path and options of the outer story itself.
SeedContext seeded(std::string_view blocks, SeedStyles styles = {}) {
  return testing::seed_blocks(blocks, {}, std::move(styles));
}

// Returns a reference into the context, so the context has to outlive its use. An unknown id fails
// the test and falls back to the first story, which needs a context with at least one.
const SeededStory& story(const SeedContext& c, std::string_view id) {
  for (const SeededStory& s : c.stories) {
    if (s.story_id == id) return s;
  }
  ADD_FAILURE() << "no story " << id;
  return c.stories.front();
}

std::string payload_of(const SeededSegment& s) { return json::value_to_text(Value(s.embed().payload)); }

TEST(TableBlockSeeding, EmbedCellStoriesAndPaths) {
  const SeedContext c = seeded(
      R"([{"type":"paragraph"},
          {"type":"table","columnWidths":[{"w":100,"x":null},200],
           "rows":[{"cells":[{"formatting":{"vMerge":"restart"},"content":[{"type":"paragraph","paraId":"A"}]},{}]},
                   {"cells":[{"formatting":{"vMerge":"continue"}},{"content":[{"type":"paragraph","paraId":"B"}]}]}]},
          {"type":"table","rows":[{"cells":[{}]}]}])");
  std::vector<std::string> ids;
  for (const SeededStory& s : c.stories) ids.push_back(s.story_id);
  const std::vector<std::string> expected_ids{"body", "body:t0:r0c0", "body:t0:r0c1", "body:t0:r1c0", "body:t1:r0c0"};
  EXPECT_EQ(ids, expected_ids);
  EXPECT_EQ(story(c, "body:t0:r0c0").segments.at(0).embed().payload.find("paraId")->as_string(), "A");
  // The continuing cell has no story: the row's second cell is its first story, c0.
  EXPECT_EQ(story(c, "body:t0:r1c0").segments.at(0).embed().payload.find("paraId")->as_string(), "B");
  // A cell without content still gets a story with one paragraph, whose id is made from the story
  // id and the paragraph's position.
  EXPECT_EQ(story(c, "body:t0:r0c1").segments.at(0).embed().payload.find("paraId")->as_string(), "body:t0:r0c1:p0");

  const SeededSegment& table = c.stories[0].segments.at(1);
  ASSERT_EQ(table.embed().kind, "table");
  const json::Object& payload = table.embed().payload;
  // The null member "x" of the first width is dropped inside the grid too, while the plain number
  // 200 passes through. The widths appear as the grid and are not repeated among the table
  // properties, as the next check shows.
  EXPECT_EQ(json::value_to_text(*payload.find("grid")), R"([{"w":100},200])");
  EXPECT_EQ(payload.find("tblPr")->as_object().find("columnWidths"), nullptr);
  EXPECT_EQ(payload.find("blockId"), nullptr);
  const Value& rows = *payload.find("rows");
  EXPECT_EQ(rows.as_array().size(), 2u);
  // The source row has two cells, but the continuing one is left out of the embed as well, so the
  // embed's index 0 is the source's index 1.
  EXPECT_EQ(rows.as_array()[1].as_object().find("cells")->as_array().size(), 1u);
  EXPECT_EQ(rows.as_array()[1].as_object().find("cells")->as_array()[0].as_object().find("story")->as_string(),
            "body:t0:r1c0");
  EXPECT_EQ(json::value_to_text(*c.stories[0].segments.at(2).embed().payload.find("grid")), "[]");

  // Paths count places in the source, ids count what was seeded. The table is block 1 because a
  // paragraph precedes it, yet its id says t0; the cell is source cell 1, yet its id says c0.
  const std::vector<SourceStep> path{source_step::Body{}, source_step::Block{1}, source_step::Row{1},
                                     source_step::Cell{1}};
  EXPECT_EQ(c.source_paths.at("body:t0:r1c0"), path);
  // Paragraphs of cells carry the top-level story they lie in.
  EXPECT_EQ(c.paragraphs.at(1).key, "A");
  EXPECT_EQ(c.paragraphs.at(1).top_story_id, "body");
}

// Searching the whole payload text for "null" covers the table, row and cell attributes at once;
// the story id is checked too, so that an empty payload could not pass.
TEST(TableBlockSeeding, CellNullAttributesAreLeftOut) {
  const SeedContext c = seeded(R"([{"type":"table","rows":[{"cells":[{"formatting":{}}]}]}])");
  const std::string payload = payload_of(c.stories[0].segments.at(0));
  EXPECT_EQ(payload.find("null"), std::string::npos) << payload;
  EXPECT_NE(payload.find(R"("story":"body:t0:r0c0")"), std::string::npos) << payload;
}

// Each cell as "story@start+span", "v" when visible, "^"/"|" for a merge start or continuation.
std::string layout(const TableStructure& t) {
  std::string out;
  for (const TableStructureRow& row : t.rows) {
    out += "[" + std::to_string(row.grid_before) + "," + std::to_string(row.grid_after) + "]";
    for (const TableStructureCell& cell : row.cells) {
      // A cell without a story prints "-", so a continuation that spans one column from column 0
      // reads "-@0+1|".
      out += " " + cell.story_id.value_or("-") + "@" + std::to_string(cell.start_column) + "+" +
             std::to_string(cell.span) + (cell.visible ? "v" : "") +
             (cell.vertical_merge == VerticalMerge::restart ? "^" : cell.vertical_merge == VerticalMerge::continuation ? "|" : "");
    }
    out += "; ";
  }
  return out + "columns " + std::to_string(t.column_count);
}

TEST(TableBlockSeeding, Structure) {
  struct Case {
    const char* table;
    const char* layout;
  };
  // The column count is the larger of the declared widths and the widest row. In the first case 2
  // before, spans 2 and 1, and 1 after make 6, over 3 widths; in the second, 8 widths win over one
  // cell. Negative or text grid offsets count as 0, and fractions are cut. Spans of 0, below 0 or
  // given as text count as 1, and 70000 is held to 65535, so the cell after it starts at 4 + 65535
  // = 65539.
  const Case cases[] = {
      {R"({"columnWidths":[1,1,1],"rows":[{"formatting":{"gridBefore":2,"gridAfter":1},
           "cells":[{"formatting":{"gridSpan":2}},{"formatting":{"gridSpan":1}}]}]})",
       "[2,1] body:t0:r0c0@2+2 body:t0:r0c1@4+1; columns 6"},
      {R"({"columnWidths":[1,1,1,1,1,1,1,1],"rows":[{"formatting":{"gridBefore":-3,"gridAfter":"2"},"cells":[{}]}]})",
       "[0,0] body:t0:r0c0@0+1; columns 8"},
      {R"({"rows":[{"formatting":{"gridBefore":1.9},"cells":[{"formatting":{"gridSpan":0}},{"formatting":{"gridSpan":-4}},
           {"formatting":{"gridSpan":"3"}},{"formatting":{"gridSpan":70000}},{"formatting":{"gridSpan":2.7}}]}]})",
       "[1,0] body:t0:r0c0@1+1 body:t0:r0c1@2+1 body:t0:r0c2@3+1 body:t0:r0c3@4+65535 body:t0:r0c4@65539+2; columns 65541"},
      {R"({"rows":[{"cells":[{"formatting":{"vMerge":"restart"}},{}]},{"cells":[{"formatting":{"vMerge":"continue"}},{}]},
           "x",{"cells":[]}]})",
       "[0,0] body:t0:r0c0@0+1^ body:t0:r0c1@1+1; [0,0] -@0+1| body:t0:r1c0@1+1; [0,0]; [0,0]; columns 2"},
      // Visible content: text, drawings and equations at any depth; empty texts, tabs and breaks are not.
      {R"({"rows":[{"cells":[
           {"content":[{"type":"paragraph","content":[{"type":"run","content":[{"type":"text","text":""},{"type":"tab"},
                       {"type":"break","breakType":"page"}]}]}]},
           {"content":[{"type":"paragraph","content":[{"type":"run","content":[{"type":"text","text":"a"}]}]}]},
           {"content":[{"type":"paragraph","content":[{"type":"inlineSdt","content":[{"type":"run","content":[{"type":"shape"}]}]}]}]},
           {"content":[{"type":"paragraph","content":[{"type":"mathEquation"}]}]},
           {"content":[{"type":"paragraph","content":[{"type":"text","text":"","x":{"type":"shape"}}]}]}]}]})",
       "[0,0] body:t0:r0c0@0+1 body:t0:r0c1@1+1v body:t0:r0c2@2+1v body:t0:r0c3@3+1v body:t0:r0c4@4+1; columns 5"},
  };
  for (const Case& c : cases) {
    // Skipping the first character drops the opening brace of the case, so that the type member
    // can be put in front of its other members.
    const SeedContext context = seeded(std::string(R"([{"type":"table",)") + (c.table + 1) + "]");
    EXPECT_EQ(layout(context.working.table_layouts.at("body:t0")), c.layout) << c.table;
  }
}

TEST(TableBlockSeeding, CellParagraphPropertiesComeBackAfterANestedTable) {
  SeedStyles styles;
  styles.has_styles = true;
  styles.styles.emplace("Outer", parsed(R"({"type":"table","styleId":"Outer","pPr":{"alignment":"center"}})"));
  styles.styles.emplace("Inner", parsed(R"({"type":"table","styleId":"Inner","pPr":{"alignment":"right"}})"));
  styles.paragraph_overlay = parsed(R"({"alignment":"both"})");
  const SeedContext c = seeded(
      R"([{"type":"table","formatting":{"styleId":"Outer"},"rows":[{"cells":[{"content":[
            {"type":"paragraph","paraId":"A"},
            {"type":"table","formatting":{"styleId":"Inner"},"rows":[{"cells":[{"content":[{"type":"paragraph","paraId":"I"}]}]}]},
            {"type":"paragraph","paraId":"B"}]}]}]},
          {"type":"paragraph","paraId":"C"}])",
      styles);
  auto alignment = [&](std::string_view story_id, size_t segment) {
    const Value* v = story(c, story_id).segments.at(segment).embed().payload.find("alignment");
    return v != nullptr ? v->as_string() : "-";
  };
  // Segment 1 of the outer cell is the nested table's embed, so B is segment 2.
  EXPECT_EQ(alignment("body:t0:r0c0", 0), "center");
  EXPECT_EQ(alignment("body:t0:r0c0:t0:r0c0", 0), "right");
  EXPECT_EQ(alignment("body:t0:r0c0", 2), "center");
  EXPECT_EQ(alignment("body", 1), "both");
  // The context's own overlay is checked as well, since a value left over from a table would reach
  // whatever is seeded next.
  EXPECT_EQ(json::value_to_text(*c.styles.paragraph_overlay), R"({"alignment":"both"})");
}

// Containers nested as deep as the story readers allow, tables alone or tables and block
// controls in turn: every nested story seeds, the walks over cell content finish, and nothing is
// copied once per enclosing table.
TEST(TableBlockSeeding, ContainersNestedToTheReadersCeiling) {
  constexpr int kContainers = 128;
  for (const bool with_controls : {false, true}) {
    Value content =
        parsed(R"([{"type":"paragraph","content":[{"type":"run","content":[{"type":"text","text":"deep"}]}]}])");
    // Counts the steps expected in the innermost path, starting with the one for the body. A table
    // adds block, row and cell, a control adds two: 1 + 128 * 3 = 385 for tables alone, 1 + 64 * 2
    // + 64 * 3 = 321 in turn.
    size_t path_steps = 1;
    for (int i = 0; i < kContainers; ++i) {
      json::Object container;
      // The content is built from the inside out, so even turns are controls and the last turn,
      // 127, is a table in both runs. That is why "body:t0" names the outermost container below.
      if (with_controls && i % 2 == 0) {
        container.put("content", std::move(content));
        container.put("type", "blockSdt");
        path_steps += 2;
      } else {
        json::Object cell;
        cell.put("content", std::move(content));
        cell.put("formatting", parsed(R"({"gridSpan":1})"));
        json::Object row;
        row.put("cells", Value(json::Array{Value(std::move(cell))}));
        container.put("rows", Value(json::Array{Value(std::move(row))}));
        container.put("type", "table");
        path_steps += 3;
      }
      // Each turn moves the content into its container and must give it a new value here before
      // the next turn takes it.
      content = Value(json::Array{Value(std::move(container))});
    }
    SeedContext c = new_seed_context({});
    c.source_paths["body"] = {source_step::Body{}};
    seed_story_blocks(c, "body", content.as_array(),
                      {.break_embeds = true, .trailing_paragraph = true, .range_groups = true});
    // Each container holds exactly one story, and the body is the one more.
    ASSERT_EQ(c.stories.size(), size_t{kContainers} + 1);
    const SeededStory& innermost = c.stories.back();
    EXPECT_EQ(innermost.segments.at(0).text(), "deep");
    EXPECT_EQ(c.source_paths.at(innermost.story_id).size(), path_steps);
    // The only text lies at the very bottom, so the outermost cell counts as visible only if the
    // walk reaches through all the nested containers.
    EXPECT_TRUE(c.working.table_layouts.at("body:t0").rows.at(0).cells.at(0).visible);
    EXPECT_EQ(c.stories[0].segments.size(), 2u);  // the outermost container and the trailing paragraph
  }
}

}  // namespace
}  // namespace qmd::seeding::table_block_seeding_test
