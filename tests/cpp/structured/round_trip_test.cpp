// Generated content of every kind: measured sizes equal written sizes, the byte budget fails at
// the first byte past its limit, and write -> read -> write gives the same bytes and record,
// also at the deepest nesting the reader takes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "json/record.hpp"
#include "structured/structured_io.hpp"
#include "support/structured_generator.hpp"

namespace {
// Counts allocations, to show that measuring makes none.
size_t g_allocations = 0;
}  // namespace

void* operator new(size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace qmd::structured::round_trip_test {
namespace {

using testing::SeededChoices;
using testing::StructuredGenerator;

// The measure equals the written length; a budget of exactly that size passes, one byte less
// fails and stops at its first failing write.
template <class T>
void check_sizes(const T& record) {
  const std::string text = json::to_json_text(record);
  const size_t before = g_allocations;
  const uint64_t measured = json::json_size(record);
  json::ByteBudget fits{0, measured};
  const bool fitted = json::write_json_budgeted(record, fits);
  EXPECT_EQ(g_allocations, before) << "measuring allocated";
  ASSERT_EQ(measured, text.size()) << text;
  EXPECT_TRUE(fitted);
  EXPECT_EQ(fits.count, measured);
  if (measured == 0) return;
  json::ByteBudget short_one{0, measured - 1};
  EXPECT_FALSE(json::write_json_budgeted(record, short_one));
  // The failing write is the first to pass the limit, so the count stops within that write's
  // bytes of it: never the whole record.
  EXPECT_GT(short_one.count, measured - 1);
  EXPECT_LE(short_one.count, measured);
}

template <class T>
void check_round_trip(const T& record) {
  const std::string text = json::to_json_text(record);
  auto read = json::read_json_text<T>(text);
  ASSERT_TRUE(read.ok()) << read.error().to_string() << "\n" << text;
  EXPECT_TRUE(*read == record) << text;
  EXPECT_EQ(json::to_json_text(*read), text);
}

TEST(StructuredRoundTrip, GeneratedRecordsMeasureAsWrittenAndReadBack) {
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    SeededChoices choices(seed);
    StructuredGenerator<SeededChoices> gen(choices);
    const DocxStructuredContent root = gen.root();
    check_sizes(root);
    check_round_trip(root);
    std::string out;
    write_structured_content(root, out);
    auto read = read_structured_content(out);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_TRUE(*read == root);

    const Block block = gen.block(0);
    const Inline item = gen.inline_item(0);
    const Diagnostic diagnostic = gen.diagnostic();
    const ExportStory story = gen.story();
    check_sizes(block);
    check_sizes(item);
    check_sizes(diagnostic);
    check_sizes(gen.anchor());
    check_sizes(gen.row(0));
    check_sizes(gen.comment());
    check_sizes(gen.control());
    // The named measures are the same walk.
    EXPECT_EQ(inline_json_size(item), json::to_json_text(item).size());
    EXPECT_EQ(diagnostic_json_size(diagnostic), json::to_json_text(diagnostic).size());
    json::JsonSizeCounter counter;
    block_json_size(block, counter);
    export_story_json_size(story, counter);
    EXPECT_EQ(counter.count, json::to_json_text(block).size() + json::to_json_text(story).size());
  }
}

TEST(StructuredRoundTrip, FieldCountsAtTheirEdges) {
  // Quote, tab and 0x01: 2 + 2 + 2 + 6; non-ASCII counts its bytes and U+007F one.
  EXPECT_EQ(json::json_size(std::string("\"\t\x01")), 12u);
  EXPECT_EQ(json::json_size(std::string("\xc3\xa9\x7f")), 5u);
  for (const auto& [v, digits] : {std::pair<uint8_t, uint64_t>{0, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3}, {255, 3}}) {
    json::JsonSizeCounter c;
    json::OpenObject<json::JsonSizeCounter> o{c};
    write_u8_field(o, "", v);
    EXPECT_EQ(c.count, 3 + digits) << int(v);  // "":
  }
  EXPECT_EQ(json::json_size(uint32_t{4294967295u}), 10u);
  json::JsonSizeCounter c;
  json::OpenObject<json::JsonSizeCounter> o{c};
  write_blocks_field(o, {});
  EXPECT_EQ(c.count, 11u);  // "blocks":[]
  json::write_string_or_null_field(o, "part", std::nullopt);
  EXPECT_EQ(c.count, 11u + 1 + 7 + 4);  // ,"part":null
  story_categories_json_size(StoryCategory::footnotes, c);
  EXPECT_EQ(c.count, 23u + 11);
  // A write of nothing never fails a budget, even one already full.
  json::ByteBudget full{5, 5};
  EXPECT_TRUE(full.put(std::string_view()));
  EXPECT_EQ(full.count, 5u);
}

TEST(StructuredRoundTrip, DeepestNestingReadsAndOneLevelMoreIsRefused) {
  const DocxStructuredContent deepest = testing::nested_controls(60, true);
  std::string text;
  write_structured_content(deepest, text);
  auto read = read_structured_content(text);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_TRUE(*read == deepest);
  std::string again;
  write_structured_content(*read, again);
  EXPECT_EQ(again, text);

  std::string too_deep;
  write_structured_content(testing::nested_controls(61, false), too_deep);
  auto refused = read_structured_content(too_deep);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().rfind("recursion limit exceeded at line 1 column ", 0), 0u) << refused.error();
  // The 128th level is the innermost block's anchor object.
  const size_t anchor_at = too_deep.rfind("{\"kind\":\"paragraph\"");
  EXPECT_EQ(refused.error(), "recursion limit exceeded at line 1 column " + std::to_string(anchor_at + 1));
}

}  // namespace
}  // namespace qmd::structured::round_trip_test
