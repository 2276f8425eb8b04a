// The output of seeding and its text forms: segment JSON, marks keys, formatting keys.
#include <gtest/gtest.h>

#include <string>

#include "json/content.hpp"
#include "json/value_writer.hpp"
#include "seeding/seeded_segment.hpp"
#include "json_values.hpp"

namespace qmd::seeding::seeded_segment_test {
namespace {

using json::Value;
using testing::parsed;

SeededSegment with_marks(SeededMarks marks) {
  SeededSegment s;
  s.content = std::string("x");
  s.marks = std::move(marks);
  return s;
}

TEST(SeededSegments, JsonFormHasKindContentAndAttributesOnly) {
  SeededSegment text;
  text.content = std::string("x");
  text.comment_id = "4";
  text.length = 1;
  SeededSegment embed;
  embed.content = SeededEmbed{"break", json::make_object({{"b", 1}, {"a", 2}})};
  embed.attributes = json::make_object({{"bold", true}});
  EXPECT_EQ(json::value_to_text(Value(segments_to_json({text, embed}))),
            "[{\"attributes\":{},\"kind\":\"text\",\"text\":\"x\"},"
            "{\"attributes\":{\"bold\":true},\"embedKind\":\"break\",\"kind\":\"embed\",\"payload\":{\"a\":2,\"b\":1}}]");
}

TEST(SeededSegments, MarksKeysSortEntriesAndLeaveOutCommentsAndHyperlinks) {
  const SeededMark bold{"bold", {}};
  const SeededMark italic{"italic", {}};
  const SeededMark link{"hyperlink", {{"href", "x"}}};
  const SeededMark comment{"comment", {{"id", "1"}}};
  const SeededMark size{"fontSize", {{"size", 24.0}, {"sizeCs", Value()}}};
  const auto keys = marks_keys({with_marks({italic, bold, link}), with_marks({comment}), with_marks({size, bold}),
                                with_marks({})});
  EXPECT_EQ(keys, (std::vector<std::string>{"bold:{}|italic:{}", "", "bold:{}|fontSize:{\"size\":24,\"sizeCs\":null}",
                                            ""}));
}

TEST(SeededSegments, PairsObjectKeepsListOrderInScriptSpelling) {
  EXPECT_EQ(write_pairs_object({}), "{}");
  EXPECT_EQ(write_pairs_object({{"z", 5.0}, {"a\"", parsed("{\"b\":[1.5,null],\"a\":true}")}}),
            "{\"z\":5,\"a\\\"\":{\"a\":true,\"b\":[1.5,null]}}");
}

TEST(SeededSegments, FormattingKeyUsesDocumentOrderOnlyForRecordsTheTableHolds) {
  const FormattingKeyTable empty;
  const Value with_ordinal = parsed("{\"bold\":true,\"sourceOrdinal\":4}");
  const Value without = parsed("{\"bold\":true}");
  EXPECT_EQ(formatting_key(with_ordinal, empty), "{\"bold\":true}");
  EXPECT_EQ(formatting_key(without, empty), "{\"bold\":true}");
  // An ordinal deep in an array goes; the name as a value stays.
  EXPECT_EQ(formatting_key(parsed("{\"a\":[1,[{\"b\":{\"sourceOrdinal\":3}}]],\"c\":\"sourceOrdinal\"}"), empty),
            "{\"a\":[1,[{\"b\":{}}]],\"c\":\"sourceOrdinal\"}");
  EXPECT_EQ(formatting_key(parsed("[{\"sourceOrdinal\":1}]"), empty), "[{}]");

  const FormattingKeyTable table{{"{\"a\":1,\"b\":{\"c\":2.0}}", "{\"b\":{\"c\":2},\"a\":1}"}};
  EXPECT_EQ(formatting_key(parsed("{\"b\":{\"c\":2.0,\"sourceOrdinal\":1},\"a\":1}"), table), "{\"b\":{\"c\":2},\"a\":1}");
  // The same members with an integer where the table's record has a float are another record.
  EXPECT_EQ(formatting_key(parsed("{\"b\":{\"c\":2},\"a\":1}"), table), "{\"a\":1,\"b\":{\"c\":2}}");
  EXPECT_EQ(formatting_key(Value(), table), "null");
}

TEST(SeededSegments, SourceOrdinalsGoAtEveryDepth) {
  Value v = parsed("{\"sourceOrdinal\":1,\"a\":[{\"sourceOrdinal\":2,\"b\":{\"sourceOrdinal\":3}}],\"c\":\"sourceOrdinal\"}");
  strip_source_ordinal(v);
  EXPECT_EQ(json::value_to_text(v), "{\"a\":[{\"b\":{}}],\"c\":\"sourceOrdinal\"}");
}

// What the memos stand on: two keys are identical only when every text written from them is the
// same, so a number's kind and sign and a member's order all count.
TEST(SeededSegments, IdenticalKeysWriteTheSameText) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"{\"size\":24}", "{\"size\":24}", true},
      {"{\"size\":24}", "{\"size\":24.0}", false},
      {"{\"size\":0.0}", "{\"size\":-0.0}", false},
      {"{\"size\":1}", "{\"size\":-1}", false},
      {"{\"a\":{\"b\":[1,\"x\"]}}", "{\"a\":{\"b\":[1,\"x\"]}}", true},
      {"{\"a\":{\"b\":[1,\"x\"]}}", "{\"a\":{\"b\":[1,\"y\"]}}", false},
      {"{\"a\":null}", "{}", false},
      {"[[[[[1]]]]]", "[[[[[1]]]]]", false},  // deeper than any mark: never the same
  };
  for (const auto& c : cases) {
    EXPECT_EQ(identical(parsed(c.a), parsed(c.b)), c.same) << c.a << " " << c.b;
    const SeededMarks a{{"m", {{"v", parsed(c.a)}}}};
    const SeededMarks b{{"m", {{"v", parsed(c.b)}}}};
    EXPECT_EQ(identical(a, b), c.same) << c.a << " " << c.b;
  }
  EXPECT_FALSE(identical(SeededMarks{{"bold", {}}}, SeededMarks{{"italic", {}}}));
  EXPECT_FALSE(identical(SeededMarks{{"bold", {}}}, SeededMarks{{"bold", {}}, {"italic", {}}}));
}

TEST(SeededSegments, MemoKeepsOnlySmallKeysAndTheLatestFew) {
  Memo<json::Value, int, 2> memo;
  memo.keep(parsed("{\"a\":1}"), 1);
  memo.keep(parsed("{\"a\":\"" + std::string(300, 'x') + "\"}"), 2);  // a long string is not kept
  memo.keep(parsed("[[[[[1]]]]]"), 3);                                  // nor a deep value
  ASSERT_NE(memo.find(parsed("{\"a\":1}")), nullptr);
  EXPECT_EQ(*memo.find(parsed("{\"a\":1}")), 1);
  EXPECT_EQ(memo.find(parsed("{\"a\":1.0}")), nullptr);
  memo.keep(parsed("{\"b\":1}"), 4);
  memo.keep(parsed("{\"c\":1}"), 5);  // the oldest goes
  EXPECT_EQ(memo.find(parsed("{\"a\":1}")), nullptr);
  EXPECT_EQ(*memo.find(parsed("{\"c\":1}")), 5);
}

}  // namespace
}  // namespace qmd::seeding::seeded_segment_test
