// Paragraph content nests as deep as the story readers allow: inline content controls inside
// one another, hyperlinks inside hyperlinks. Seeding finishes on it (the sanitizer build runs
// this with its smaller stack headroom) and counts each break once.
#include <gtest/gtest.h>

#include "json/content.hpp"
#include "seeding/paragraph_items.hpp"
#include "seeding/paragraph_seeding.hpp"

namespace qmd::seeding::paragraph_depth_test {
namespace {

using json::Value;

constexpr int kLevels = json::kMaxModelNestingDepth;

Value page_break_run() {
  return json::make_object(
      {{"type", "run"},
       {"content", json::Array{json::make_object({{"type", "text"}, {"text", "x"}}),
                               json::make_object({{"type", "break"}, {"breakType", "page"}})}}});
}

// Built by moving: an initializer list would copy the whole nest at every level.
Value container(std::string_view type, std::string_view key, json::Array items) {
  json::Object o;
  o.put("type", type);
  o.put(std::string(key), std::move(items));
  return Value(std::move(o));
}

TEST(ParagraphDepth, ControlsNestedPastTheModelsDepth) {
  // Each level: a run with a page break, raw XML, then the next control (two JSON levels each).
  Value control = container("inlineSdt", "content", json::Array{page_break_run()});
  for (int i = 1; i < kLevels; ++i) {
    json::Array content{page_break_run(), json::make_object({{"type", "rawXml"}, {"xml", "<w:x/>"}})};
    content.push_back(std::move(control));
    control = container("inlineSdt", "content", std::move(content));
  }
  json::Array items;
  items.push_back(std::move(control));
  const Value paragraph = container("paragraph", "content", std::move(items));
  const SeededParagraph p = seed_paragraph(paragraph, StyleContext{}, {});
  ASSERT_EQ(p.segments.size(), 1u);
  ASSERT_EQ(p.breaks.size(), static_cast<size_t>(kLevels));
  // The break of the control at depth d lies after its "x", inside d - 1 enclosing controls
  // whose own "x" comes before the nested control's embed.
  const BreakRecord& deepest = p.breaks.back();
  ASSERT_TRUE(deepest.path.has_value());
  EXPECT_EQ(deepest.path->size(), static_cast<size_t>(kLevels));
  EXPECT_EQ(deepest.path->front(), 1u);
  EXPECT_EQ(deepest.path->back(), 1u);
  EXPECT_EQ(p.anchors.size(), static_cast<size_t>(kLevels - 1));
  for (const ElementAnchor& a : p.anchors) EXPECT_TRUE(a.in_content_control);
}

TEST(ParagraphDepth, HyperlinksAndChangesNestedPastTheModelsDepth) {
  Value item = json::make_object({{"type", "rawXml"}, {"xml", "<w:deep/>"}});
  for (int i = 0; i < kLevels; ++i) {
    json::Array inner;
    inner.push_back(std::move(item));
    item = i % 2 == 0 ? container("hyperlink", "children", std::move(inner))
                      : container("insertion", "content", std::move(inner));
  }
  std::vector<std::string> names;
  collect_element_names(item, names);
  EXPECT_EQ(names, std::vector<std::string>{"w:deep"});
  const SeededParagraph p = seed_paragraph(json::make_object({{"content", json::Array{item}}}), StyleContext{}, {});
  EXPECT_TRUE(p.segments.empty());
  ASSERT_EQ(p.anchors.size(), 1u);
}

}  // namespace
}  // namespace qmd::seeding::paragraph_depth_test
