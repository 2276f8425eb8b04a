// The model's own JSON forms take the deepest model the package readers build, and refuse,
// with the depth error, a value one level deeper than their bound; a text from outside keeps
// its own, smaller bound.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "docx_model/chart_json.hpp"
#include "docx_model/document_body_json.hpp"
#include "docx_model/document_body_remap.hpp"
#include "docx_model/model_depth.hpp"
#include "docx_model/parsed_document_json.hpp"
#include "docx_model/story_content_json.hpp"
#include "json/canonical_record.hpp"
#include "json/value_writer.hpp"

namespace qmd::docx::model_depth_test {
namespace {

using ModelRun = docx::Run;  // gtest's fixtures have a member named Run

// Levels of arrays and objects in `v`, counted without recursing.
int json_depth(const json::Value& root) {
  int deepest = 0;
  std::vector<std::pair<const json::Value*, int>> pending{{&root, 0}};
  while (!pending.empty()) {
    auto [v, depth] = pending.back();
    pending.pop_back();
    if (!v->is_array() && !v->is_object()) continue;
    deepest = std::max(deepest, depth + 1);
    if (v->is_array()) {
      for (const json::Value& e : v->as_array()) pending.emplace_back(&e, depth + 1);
    } else {
      for (const auto& m : v->as_object()) pending.emplace_back(&m.value, depth + 1);
    }
  }
  return deepest;
}

// A chart as the chart part reader builds it, with one level of point labels.
Chart labelled_chart() {
  ChartDataLabels labels{.show_value = true};
  labels.points = std::vector<ChartPointLabel>{ChartPointLabel{
      .index = 0, .runs = std::vector<ChartLabelRun>{ChartLabelRun::field("VALUE")},
      .labels = ChartDataLabels{.text = ChartTextProperties{.bold = true}}}};
  ChartPlotGroup group{.chart_type = "bar", .axis_ids = {"1", "2"}};
  group.series.push_back([&] {
    ChartSeries built;
    built.categories = {"a"};
    built.values = {1};
    built.color = "#4472C4";
    built.data_labels = labels;
    return built;
  }());
  Chart built;
  built.type = "chart";
  built.chart_type = "bar";
  built.plot_groups = {group};
  built.drawing_xml = "<w:drawing/>";
  return built;
}

// Tables nested in table cells as deep as the readers go, the innermost cell holding a
// paragraph with a chart.
std::vector<BlockContent> deepest_blocks() {
  Paragraph innermost;
  innermost.para_id = "00000001";
  ModelRun run;
  run.content = {ChartRunItem(labelled_chart())};
  innermost.content.push_back(ParagraphContentItem(InlineNode(std::move(run))));
  BlockContent block(std::move(innermost));
  for (uint64_t level = 0; level < opc::kNestingDepthCeiling; ++level) {
    TableCell cell;
    cell.content.push_back(std::move(block));
    TableRow row;
    row.cells.push_back(std::move(cell));
    Table table;
    table.rows.push_back(std::move(row));
    block = BlockContent(std::move(table));
  }
  return {std::move(block)};
}

TEST(ModelDepth, TheDeepestModelTakesEveryFormAndComesBack) {
  ParsedDocument document;
  document.package.document.content = deepest_blocks();
  ChartEntriesBuilder(document.package.chart_entries).add_part("word/charts/chart1.xml", labelled_chart());

  const json::Value value = json::to_json_value(document);
  const int depth = json_depth(value);
  EXPECT_GT(depth, 6 * static_cast<int>(opc::kNestingDepthCeiling));
  EXPECT_LE(depth, kDeepestModelJsonLevels);

  // The root is written only (its media entries have no reader); its body and chart entries
  // are read back.
  const ParsedDocumentBody& body = document.package.document;
  const json::Value& body_value = *value.as_object().find("package")->as_object().find("document");
  auto from_value = json::read_json_value<ParsedDocumentBody>(body_value);
  ASSERT_TRUE(from_value.ok()) << from_value.error().to_string();
  EXPECT_EQ(*from_value, body);
  auto entries = json::read_json_value<ChartEntries>(*value.as_object().find("package")->as_object().find("chartEntries"));
  ASSERT_TRUE(entries.ok()) << entries.error().to_string();
  EXPECT_EQ(*entries, document.package.chart_entries);

  const std::string text = json::to_json_text(body);
  auto from_text = json::read_model_json_text<ParsedDocumentBody>(text);
  ASSERT_TRUE(from_text.ok()) << from_text.error().to_string();
  EXPECT_EQ(*from_text, body);
  const json::PartialContent content = json::parse_content_partial(text, json::kMaxModelNestingDepth);
  ASSERT_FALSE(content.error);
  auto from_content = json::read_json_content<ParsedDocumentBody>(content.root);
  ASSERT_TRUE(from_content.ok()) << from_content.error().to_string();
  EXPECT_EQ(*from_content, body);

  auto canonical = json::to_canonical_value(document);
  ASSERT_TRUE(canonical.ok()) << canonical.error().message();
  std::string canonical_text;
  ASSERT_TRUE(json::write_canonical_json(*canonical, canonical_text).ok());
  auto canonical_back = json::parse_content_partial(canonical_text, json::kMaxModelNestingDepth);
  ASSERT_FALSE(canonical_back.error);
  auto canonical_again = json::canonical_from_json(json::content_to_value(canonical_back.root));
  ASSERT_TRUE(canonical_again.ok());
  EXPECT_EQ(*canonical_again, *canonical);

  // The same text from outside stops at its own bound.
  auto outside = json::read_json_text<ParsedDocumentBody>(text);
  ASSERT_FALSE(outside.ok());
  EXPECT_EQ(outside.error().message, "recursion limit exceeded");
}

TEST(ModelDepth, TheIdentityRemapWalksTheDeepestBody) {
  DocumentBody body;
  body.content = deepest_blocks();
  // The save's identity walk: every paragraph identity renamed, without recursing.
  auto rename = [](json::Value& root) {
    std::vector<json::Value*> pending{&root};
    while (!pending.empty()) {
      json::Value* v = pending.back();
      pending.pop_back();
      if (v->is_array()) {
        for (json::Value& e : v->as_array()) pending.push_back(&e);
      } else if (v->is_object()) {
        for (auto& m : v->as_object()) {
          if (m.key == "paraId" && m.value.is_string()) m.value = json::Value("0000000A");
          pending.push_back(&m.value);
        }
      }
    }
  };
  ASSERT_TRUE(remap_document_body_paragraph_ids(body, rename).ok());
  const std::string text = json::to_json_text(body);
  EXPECT_NE(text.find(R"("paraId":"0000000A")"), std::string::npos);
  EXPECT_EQ(text.find(R"("paraId":"00000001")"), std::string::npos);
}

// A chart whose point labels nest `levels` times, three JSON levels each; `extra` adds one
// level (text properties in the innermost settings) or two (the labels held by a series of the
// plot group rather than by the plot group itself).
Chart nested_labels_chart(int levels, int extra) {
  ChartDataLabels labels;
  if (extra == 1) labels.text = ChartTextProperties{};
  for (int i = 0; i < levels; ++i) {
    ChartDataLabels outer;
    outer.points = std::vector<ChartPointLabel>{ChartPointLabel{.labels = std::move(labels)}};
    labels = std::move(outer);
  }
  ChartPlotGroup group;
  if (extra == 2) {
    group.series.push_back([&] {
      ChartSeries built;
      built.data_labels = std::move(labels);
      return built;
    }());
  } else {
    group.data_labels = std::move(labels);
  }
  Chart built;
  built.type = "chart";
  built.chart_type = "bar";
  built.plot_groups = {std::move(group)};
  return built;
}

// The chart whose value nests exactly `depth` levels.
json::Value chart_value_of_depth(int depth) {
  const int base = json_depth(json::to_json_value(nested_labels_chart(0, 0)));
  json::Value v = json::to_json_value(nested_labels_chart((depth - base) / 3, (depth - base) % 3));
  EXPECT_EQ(json_depth(v), depth);
  return v;
}

TEST(ModelDepth, OneLevelPastTheModelBoundIsRefused) {
  const int bound = json::kMaxModelNestingDepth;
  const json::Value at_bound = chart_value_of_depth(bound);
  auto read = json::read_json_value<Chart>(at_bound);
  ASSERT_TRUE(read.ok()) << read.error().to_string();
  EXPECT_TRUE(json::canonical_from_json(at_bound).ok());
  const std::string text = json::to_json_text(*read);
  ASSERT_TRUE(json::read_model_json_text<Chart>(text).ok());

  const json::Value past = chart_value_of_depth(bound + 1);
  const json::Content past_content = json::value_to_content(past);
  const std::string past_text = json::value_to_text(past);
  EXPECT_EQ(json::read_json_value<Chart>(past).error().message, "recursion limit exceeded");
  EXPECT_EQ(json::read_json_content<Chart>(past_content).error().message, "recursion limit exceeded");
  EXPECT_EQ(json::read_model_json_text<Chart>(past_text).error().message, "recursion limit exceeded");
  EXPECT_EQ(json::canonical_from_json(past).error().message(), "canonical serialization failed: recursion limit exceeded");

  // Reading a run holding the chart counts the levels around it too.
  json::Object item;
  item.put("type", json::Value("chart"));
  item.put("chart", chart_value_of_depth(bound));
  EXPECT_EQ(json::read_json_value<RunContent>(json::Value(std::move(item))).error().message, "recursion limit exceeded");

  // A text from outside stops at 127 levels whatever it holds.
  EXPECT_EQ(json::read_json_text<Chart>(json::value_to_text(chart_value_of_depth(json::kMaxNestingDepth))).ok(), true);
  EXPECT_EQ(json::read_json_text<Chart>(json::value_to_text(chart_value_of_depth(json::kMaxNestingDepth + 1)))
                .error()
                .message,
            "recursion limit exceeded");
}

}  // namespace
}  // namespace qmd::docx::model_depth_test
