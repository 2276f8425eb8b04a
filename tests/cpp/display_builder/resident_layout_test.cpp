// The resident layout's round trip: the value written over the display extras, its numbers made
// integers where integral, and the builder's input read back, with the one failure text of the
// step that failed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "display_builder/resident_layout.hpp"
#include "json/value_writer.hpp"
#include "pagination/layout_document.hpp"
#include "support/laid_out.hpp"

namespace qmd::display_builder::resident_layout_test {
namespace {

using qmd::testing::laid_out;

// One measured entry pairs a block with its measure. The single line runs from character 0 to 2 of
// run 0, which is the whole of "ab".
const std::string kParagraph =
    R"({"block":{"kind":"paragraph","id":"p","runs":[{"kind":"text","text":"ab"}]},)"
    R"("measure":{"kind":"paragraph","lines":[{"headRun":0,"headChar":0,"tailRun":0,"tailChar":2,"width":5,)"
    R"("ascent":8,"descent":2,"lineHeight":12}],"totalHeight":12}})";
const std::string kOneParagraph = R"({"measured":[)" + kParagraph + "]}";

// Used when a layout carries no measured list. It is a named object, so both arms of the
// conditional in value_of are lvalues and the choice yields a list that outlives the expression,
// not a temporary copy.
std::vector<layout::MeasuredBlock> no_blocks;

// Stops at the written value, before the builder's input is read from it, so a test can look at
// keys and number forms that the read-back would hide. The error is the text of the step that
// failed.
Result<json::Value, std::string> value_of(const pagination::DocumentLayout& l, std::string_view extras,
                                          ResolvedLines lines = ResolvedLines::left_out) {
  return encode_resident_value({l.measured ? *l.measured : no_blocks, l.options, l.result}, extras, lines);
}

// Keys are joined in the object's own iteration order, so an expected string pins that order as
// well as which keys are present.
std::string keys_of(const json::Value& v) {
  std::string out;
  for (const auto& m : v.as_object()) out += (out.empty() ? "" : ",") + m.key;
  return out;
}

std::string text_of(const json::Value& v) { return json::value_to_text(v); }

// With empty extras the value holds the three encoded members and nothing else, so whatever the
// extras would have supplied must read back as absent or empty.
TEST(ResidentLayout, DisplayExtrasOfTheLayoutRoad) {
  const auto l = laid_out(kOneParagraph);
  auto value = value_of(l, "{}");
  ASSERT_TRUE(value.ok()) << value.error();
  EXPECT_EQ(keys_of(*value), "layout,measured,options");
  auto read = encode_resident_layout({*l.measured, l.options, l.result}, "{}");
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_FALSE(read->contract_version);
  EXPECT_FALSE(read->headers_footers);
  EXPECT_TRUE(read->font_chains.empty());
  EXPECT_TRUE(read->resolved_comment_ids.empty());
  EXPECT_TRUE(read->comment_authors.empty() && read->comment_threads.empty());
  ASSERT_EQ(read->measured.size(), 1u);
  ASSERT_EQ(read->layout.pages.size(), 1u);
}

TEST(ResidentLayout, DisplayExtrasText) {
  const auto l = laid_out(kOneParagraph);
  struct Row {
    std::string extras;
    std::string expected;  // the failure's start, or "ok"
  };
  const std::vector<Row> rows = {
      {" \t\r\n{}\n ", "ok"},
      {"", "parse display extras: EOF while parsing a value at line 1 column 0"},
      {"[]", "parse display extras: invalid type: sequence, expected a JSON object at line 1 column 1"},
      {"null", "parse display extras: invalid type: null, expected a JSON object at line 1 column 1"},
      {"5", "parse display extras: invalid type: integer `5`, expected a JSON object at line 1 column 1"},
      {"{} x", "parse display extras: trailing characters at line 1 column 4"},
      {"{\n\"a\": }", "parse display extras: expected value at line 2 column 6"},
  };
  for (const Row& row : rows) {
    auto value = value_of(l, row.extras);
    EXPECT_EQ(value.ok() ? "ok" : value.error(), row.expected) << row.extras;
  }
  // Nesting: the extras object is the first of the reader's levels.
  const std::string deep = R"({"a":)" + std::string(126, '[') + std::string(126, ']') + "}";
  // The object and 126 arrays make 127 levels, which are accepted. One more array makes 128, which
  // is refused.
  EXPECT_TRUE(value_of(l, deep).ok());
  const std::string deeper = R"({"a":)" + std::string(127, '[') + std::string(127, ']') + "}";
  auto refused = value_of(l, deeper);
  ASSERT_FALSE(refused.ok());
  // Searching with rfind at position 0 is a prefix test; the column that follows is left open.
  EXPECT_EQ(refused.error().rfind("parse display extras: recursion limit exceeded at line 1 column ", 0), 0u)
      << refused.error();
}

// The extras give the three encoded members wrong types on purpose: were any of them to win over
// the encoded one, the checks on blocks, options and pages below would not hold.
TEST(ResidentLayout, EncodedMembersOverrideTheExtras) {
  const auto l = laid_out(kOneParagraph);
  auto read = encode_resident_layout(
      {*l.measured, l.options, l.result},
      R"({"measured":5,"options":"x","layout":null,"fontChains":{"Body":[1,2.0]},"fontChains":{"Serif":[3]},)"
      R"("contractVersion":2.0})");
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->measured.size(), 1u);
  EXPECT_TRUE(read->options.is_object());
  EXPECT_EQ(read->layout.pages.size(), 1u);
  // A repeated key keeps its last value.
  ASSERT_EQ(read->font_chains.size(), 1u);
  EXPECT_EQ(read->font_chains.begin()->first, "Serif");
  // The extras spell the version 2.0, and it has to arrive as the integer 2.
  EXPECT_EQ(read->contract_version, 2u);
}

// A default layout has no measured blocks, so value_of passes the empty list. The members are
// still written, as an empty array and a zero page size, and the read-back accepts them.
TEST(ResidentLayout, NoBlocksAndNoPages) {
  pagination::DocumentLayout empty;
  auto value = value_of(empty, "{}");
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(text_of(*value->as_object().find("measured")), "[]");
  EXPECT_EQ(text_of(*value->as_object().find("layout")), R"({"pageSize":{"h":0,"w":0},"pages":[]})");
  auto read = encode_resident_layout({no_blocks, empty.options, empty.result}, "{}");
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_TRUE(read->measured.empty());
  EXPECT_TRUE(read->layout.pages.empty());
}

TEST(ResidentLayout, PageGapNullInOptionsAndLeftOutOfTheLayout) {
  const auto l = laid_out(kOneParagraph);
  auto value = value_of(l, "{}");
  ASSERT_TRUE(value.ok());
  // A null pointer from find means the key is missing, while is_null means it is there with a null
  // value. An unset gap takes the second form in the options and the first in the layout.
  const json::Value* gap = value->as_object().find("options")->as_object().find("pageGap");
  ASSERT_NE(gap, nullptr);
  EXPECT_TRUE(gap->is_null());
  EXPECT_EQ(value->as_object().find("layout")->as_object().find("pageGap"), nullptr);
  const auto gapped = laid_out(R"({"measured":[)" + kParagraph + R"(],"options":{"pageGap":24.5}})");
  auto with_gap = value_of(gapped, "{}");
  ASSERT_TRUE(with_gap.ok());
  EXPECT_EQ(text_of(*with_gap->as_object().find("layout")->as_object().find("pageGap")), "24.5");
}

// The edges are those of 64-bit integers: 2^63 is written as the largest signed value, one less
// than itself, -2^63 fits exactly, and 2^64 stays a float. Fractions and 1e300 are left as they
// are.
TEST(ResidentLayout, IntegralFloatsBecomeIntegers) {
  struct Row {
    double in;
    std::string out;
  };
  const std::vector<Row> rows = {
      {3.0, "3"}, {-2.0, "-2"}, {-0.0, "0"}, {0.5, "0.5"}, {1e300, "1e300"},
      {9223372036854775808.0, "9223372036854775807"}, {-9223372036854775808.0, "-9223372036854775808"},
      {18446744073709551616.0, "1.8446744073709552e19"},
  };
  for (const Row& row : rows) {
    // The number sits inside an array, so each row also shows that the change reaches nested
    // values.
    json::Value v(json::Array{json::Value::floating(row.in)});
    normalise_json_numbers(v);
    EXPECT_EQ(text_of(v), "[" + row.out + "]") << row.in;
  }
  // Negative zero is checked by kind too: it starts as a floating value and must end as an
  // unsigned integer, which has no sign to carry.
  EXPECT_EQ(json::Value(json::Array{json::Value::floating(-0.0)}).as_array()[0].kind(), json::Value::Kind::floating);
  json::Value zero(json::Array{json::Value::floating(-0.0)});
  normalise_json_numbers(zero);
  EXPECT_EQ(zero.as_array()[0].kind(), json::Value::Kind::unsigned_integer);
}

TEST(ResidentLayout, NonFiniteRequiredMemberFailsTheReadBack) {
  auto l = laid_out(kOneParagraph);
  // NaN has no JSON form and is written as null. The page width is required, so encoding succeeds
  // and the read-back is the step that fails, as the prefix of the text shows.
  l.result.pages[0].size.w = std::numeric_limits<double>::quiet_NaN();
  auto read = encode_resident_layout({*l.measured, l.options, l.result}, "{}");
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error(), "parse resident display input: invalid type: null, expected f64");
}

}  // namespace
}  // namespace qmd::display_builder::resident_layout_test
