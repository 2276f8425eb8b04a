// Page and column breaks reported beside a paragraph's segments: where they stand, what holds
// them, and the path into an inline content control.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "json/content.hpp"
#include "json/value_writer.hpp"
#include "seeding/break_records.hpp"
#include "seeding/content_markers.hpp"
#include "seeding/paragraph_seeding.hpp"
#include "json_values.hpp"

namespace qmd::seeding::break_records_test {
namespace {

using json::Value;
using testing::parsed;

// Runs the locator on one item given as JSON text, with base as the position where the item's
// first segment would stand. The records go into a vector made here, so a case sees just the
// breaks of its own item, in the order they were found.
std::vector<BreakRecord> located(const char* item, uint32_t base) {
  std::vector<BreakRecord> out;
  locate_content_breaks(parsed(item), base, StyleContext{}, {}, out, true);
  return out;
}

using Path = std::vector<uint32_t>;

// Positions count segments from base. In the first case base 2 plus the text "a" gives 3, and the
// "b" after the break changes nothing. A field counts as a whole: the complex field's break stays
// at 4 although a text and a tab come before it in the result. Line breaks and typeless breaks
// give no record but do take a position each, so the page break of the last case stands at 2.
TEST(BreakRecords, WhereEachBreakStands) {
  // The id is the number 9 in the item and a text here. The last member stays empty, as the item's
  // info holds just an id and an author.
  const RevisionMark insertion{RevisionMark::Kind::insertion, "9", "Ann", std::nullopt};
  struct Case {
    const char* item;
    uint32_t base;
    std::vector<BreakRecord> records;
  };
  // In the first case with a control the path starts with 5: 2 units for "ab", 1 for the tab and 2
  // for the surrogate pair. The page break adds none, so the nested control starts at 5 as well,
  // and its own "x" gives the second number, 1. Both records keep position 2, so the path alone
  // tells them apart inside the control.
  const Case cases[] = {
      {R"({"type":"run","content":[{"type":"text","text":"a"},{"type":"break","breakType":"page"},
          {"type":"text","text":"b"}]})",
       2,
       {{3, BreakKind::page, BreakContext::plain, std::nullopt, std::nullopt}}},
      {R"({"type":"insertion","info":{"id":9,"author":"Ann"},"content":[
          {"type":"hyperlink","children":[{"type":"run","content":[{"type":"text","text":"l"}]}]},
          {"type":"run","content":[{"type":"break","breakType":"column"}]}]})",
       0,
       {{1, BreakKind::column, BreakContext::plain, insertion, std::nullopt}}},
      {R"({"type":"complexField","fieldResult":[{"type":"run","content":[{"type":"text","text":"a"},
          {"type":"tab"},{"type":"break","breakType":"page"}]}]})",
       4,
       {{4, BreakKind::page, BreakContext::field, std::nullopt, std::nullopt}}},
      // The path counts UTF-16 units of the control's content: "ab", a tab and an astral character.
      {R"({"type":"inlineSdt","content":[{"type":"run","content":[{"type":"text","text":"ab"},{"type":"tab"}]},
          {"type":"run","content":[{"type":"text","text":"\ud83d\ude00"},{"type":"break","breakType":"page"}]},
          {"type":"inlineSdt","content":[{"type":"run","content":[{"type":"text","text":"x"},
            {"type":"break","breakType":"column"}]}]}]})",
       2,
       {{2, BreakKind::page, BreakContext::content_control, std::nullopt, Path{5}},
        {2, BreakKind::column, BreakContext::content_control, std::nullopt, Path{5, 1}}}},
      // A break in a field inside a control finds no path, so no record of the control has one.
      {R"({"type":"inlineSdt","content":[{"type":"run","content":[{"type":"break","breakType":"page"}]},
          {"type":"simpleField","content":[{"type":"run","content":[{"type":"break","breakType":"page"}]}]}]})",
       1,
       {{1, BreakKind::page, BreakContext::content_control, std::nullopt, std::nullopt},
        {1, BreakKind::page, BreakContext::field, std::nullopt, std::nullopt}}},
      // A child of a hyperlink that is not a run is not counted.
      {R"({"type":"hyperlink","children":[{"type":"run","content":[{"type":"text","text":"a"}]},
          {"type":"simpleField"},{"type":"run","content":[{"type":"break","breakType":"page"}]}]})",
       0,
       {{1, BreakKind::page, BreakContext::plain, std::nullopt, std::nullopt}}},
      {R"({"type":"run","content":[{"type":"break","breakType":"textWrapping"},{"type":"break"},
          {"type":"break","breakType":"page"}]})",
       0,
       {{2, BreakKind::page, BreakContext::plain, std::nullopt, std::nullopt}}},
  };
  for (const Case& c : cases) EXPECT_EQ(located(c.item, c.base), c.records) << c.item;
}

// An empty optional does not equal false, so the checks keep "not in a control" for plain apart
// from "no answer" for a field.
TEST(BreakRecords, ReadAsIndexFlagAndOptionalBoolean) {
  const BreakRecord plain{0, BreakKind::page, BreakContext::plain, std::nullopt, std::nullopt};
  const BreakRecord control{0, BreakKind::page, BreakContext::content_control, std::nullopt, std::nullopt};
  const BreakRecord field{0, BreakKind::page, BreakContext::field, std::nullopt, std::nullopt};
  EXPECT_EQ(plain.in_content_control(), false);
  EXPECT_EQ(control.in_content_control(), true);
  EXPECT_EQ(field.in_content_control(), std::nullopt);
  // This flag has no third state: the field, which gives no value above, reads as false here.
  EXPECT_TRUE(control.inside_embed());
  EXPECT_FALSE(field.inside_embed());
}

// Paragraphs made of the model's item kinds at random, nested controls included.
class ParagraphGenerator {
 public:
  explicit ParagraphGenerator(uint32_t seed) : rng_(seed) {}

  Value paragraph() {
    json::Array content;
    for (int n = pick(6); n > 0; --n) content.push_back(item(3));
    return json::make_object({{"type", "paragraph"}, {"content", std::move(content)}});
  }

 private:
  // Gives 0 to n - 1, so n must be at least 1. The seed fixes the engine's numbers, but the
  // standard leaves their mapping to a range to the library, so the paragraphs may differ between
  // standard libraries.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  // Two of the seven kinds are breaks that must be recorded. The others probe the count around
  // them: a line break is no record, an empty text shows nothing, and the last text holds a
  // character outside the BMP, so it is 4 UTF-16 units long.
  Value run_item() {
    switch (pick(7)) {
      case 0: return json::make_object({{"type", "break"}, {"breakType", "page"}});
      case 1: return json::make_object({{"type", "break"}, {"breakType", "column"}});
      case 2: return json::make_object({{"type", "break"}, {"breakType", "textWrapping"}});
      case 3: return json::make_object({{"type", "tab"}});
      case 4: return json::make_object({{"type", "text"}, {"text", ""}});
      case 5: return json::make_object({{"type", "footnoteRef"}, {"id", 1}});
      default: return json::make_object({{"type", "text"}, {"text", "ab\xF0\x9F\x98\x80"}});
    }
  }

  Value run() {
    json::Array content;
    for (int n = pick(4); n > 0; --n) content.push_back(run_item());
    return json::make_object({{"type", "run"}, {"content", std::move(content)}});
  }

  // Gives 0 to 2 runs, so the containers filled from here are tried empty too.
  json::Array runs() {
    json::Array out;
    for (int n = pick(3); n > 0; --n) out.push_back(run());
    return out;
  }

  // Number 7, the content control, can be drawn only while depth is above 0. Each nested control
  // passes depth - 1, so the recursion ends: from item(3) at most three controls stand inside one
  // another. Number 6 has no case of its own and falls to the default, a run.
  Value item(int depth) {
    static const char* const kTracked[] = {"insertion", "deletion", "moveFrom", "moveTo"};
    switch (pick(depth > 0 ? 8 : 7)) {
      case 0:
        return json::make_object({{"type", "hyperlink"}, {"href", "h"}, {"children", runs()}});
      case 1: {
        json::Array content = runs();
        content.push_back(json::make_object({{"type", "hyperlink"}, {"children", runs()}}));
        return json::make_object({{"type", kTracked[pick(4)]}, {"content", std::move(content)}});
      }
      case 2: return json::make_object({{"type", "simpleField"}, {"content", runs()}});
      // The code and the result are drawn separately, so breaks can stand in either, and the
      // test's two counts must agree on both.
      case 3:
        return json::make_object({{"type", "complexField"}, {"fieldCode", runs()}, {"fieldResult", runs()}});
      case 4: return json::make_object({{"type", "mathEquation"}});
      case 5: return json::make_object({{"type", "bookmarkStart"}, {"name", "b"}});
      case 7: {
        json::Array content;
        for (int n = pick(4); n > 0; --n) content.push_back(item(depth - 1));
        return json::make_object({{"type", "inlineSdt"}, {"content", std::move(content)}});
      }
      default: return run();
    }
  }

  std::mt19937 rng_;
};

// Checks two readings of the same paragraph against each other: the marker scan and the seeding
// must find equally many page and column breaks. One generator serves the whole loop, so each
// round draws on from the last.
TEST(BreakRecords, AsManyRecordsAsBreakMarkers) {
  ParagraphGenerator generate(20261215);
  size_t with_breaks = 0;
  for (int i = 0; i < 2000; ++i) {
    const Value paragraph = generate.paragraph();
    std::vector<ContentMarker> markers;
    // The content member can be used unchecked because the generator puts one in every paragraph,
    // even an empty list.
    collect_content_markers(paragraph.as_object().find("content")->as_array(), markers);
    const auto breaks = static_cast<size_t>(std::count_if(
        markers.begin(), markers.end(), [](ContentMarker m) { return m != ContentMarker::visible; }));
    const SeededParagraph seeded = seed_paragraph(paragraph, StyleContext{}, {});
    ASSERT_EQ(seeded.breaks.size(), breaks) << json::value_to_text(paragraph);
    with_breaks += breaks > 0 ? 1 : 0;
    for (const BreakRecord& r : seeded.breaks) {
      // Equality is allowed, since a break after the last segment stands at the segment count.
      ASSERT_LE(r.position, seeded.segments.size());
      // The reverse does not hold: a record in a field or a control may lack a path as well.
      if (r.context == BreakContext::plain) ASSERT_FALSE(r.path.has_value());
    }
  }
  // Keeps the comparison from passing on paragraphs without breaks, where both counts are 0: more
  // than a quarter of the 2000 must hold one.
  EXPECT_GT(with_breaks, 500u);
}

}  // namespace
}  // namespace qmd::seeding::break_records_test
