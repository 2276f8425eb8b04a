// Typeset rows read from the buffered value of the measure that holds them, and written back:
// presence of each key, the integer ranges, the two array lengths, and the exact writer output.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "json/content.hpp"
#include "layout_input/block_extents_io.hpp"
#include "layout_input/typeset_row_io.hpp"

namespace qmd::layout::typeset_row_test {
namespace {

// The eight required members, kept without braces so that a test can add further members behind
// them.
constexpr std::string_view kRequired =
    R"("headRun":0,"headChar":1,"tailRun":2,"tailChar":3,"width":100,"ascent":8,"descent":2,"lineHeight":20)";

// `extra` is raw member text without a leading comma; the comma is added just when there is
// something to add. Naming a required key again, as in `"width":5`, is how the duplicate cases are
// made.
std::string row_text(std::string_view extra = {}) {
  std::string t = "{" + std::string(kRequired);
  if (!extra.empty()) t += "," + std::string(extra);
  return t + "}";
}

// Uses `EXPECT` because `ASSERT` can't be used in a function that returns a value. The parse error
// is passed on instead, so callers still get a result they can test.
Result<TypesetRow, json::ReadError> row_of(std::string_view text) {
  auto c = json::parse_content(text);
  EXPECT_TRUE(c.ok()) << text;
  if (!c.ok()) return Err<json::ReadError>{c.error()};
  return read_typeset_row(*c);
}

// Accepted rows give `ok` and refused ones the error text, so a case that wrongly succeeds shows
// up as a plain mismatch.
std::string outcome(std::string_view text) {
  auto r = row_of(text);
  return r.ok() ? "ok" : r.error().to_string();
}

std::string written(const TypesetRow& row) {
  std::string out;
  write_typeset_row(out, row);
  return out;
}

TEST(TypesetRowRead, RequiredKeysOnlyWriteBackAsTheyCame) {
  // The keys come in reverse order with an unknown `note` among them. The writer uses its own
  // fixed order, so neither the order nor the extra key survives.
  auto row = row_of(R"({"lineHeight":20,"descent":2,"ascent":8,"width":100,"tailChar":3,"tailRun":2,"headChar":1,
                        "headRun":0,"note":1})");
  ASSERT_TRUE(row.ok());
  EXPECT_EQ(row->tail_run, 2u);
  // These are optionals, so each test asks whether the key was present, not whether its value is
  // zero or false.
  EXPECT_FALSE(row->synthetic_fallback || row->left_offset || row->right_offset || row->segments ||
               row->float_skip_before || row->run_advances || row->cluster_advances || row->bidi_slices);
  EXPECT_EQ(written(*row),
            R"({"headRun":0,"headChar":1,"tailRun":2,"tailChar":3,"width":100.0,"ascent":8.0,"descent":2.0,)"
            R"("lineHeight":20.0})");
}

TEST(TypesetRowRead, OptionalKeys) {
  // Puts empty, null and false side by side because they differ: `[]` and `false` are present and
  // written back, while the null `leftOffset` is absent and left out.
  auto row = row_of(row_text(R"("segments":[],"leftOffset":null,"syntheticFallback":false,"floatSkipBefore":0.000001,)"
                             R"("clusterAdvances":[{},{"bidiLevel":255,"xOffset":-1}],"bidiSlices":[[0,1,2,3.5,1,0,0]],)"
                             R"("runAdvances":[[7]])"));
  ASSERT_TRUE(row.ok());
  EXPECT_EQ(row->segments, std::vector<TypesetRowSegment>{});
  EXPECT_FALSE(row->left_offset);
  EXPECT_EQ(row->synthetic_fallback, false);
  ASSERT_TRUE(row->cluster_advances);
  EXPECT_EQ((*row->cluster_advances)[0], TypesetClusterAdvance{});
  // 255 is the top of the level's 8-bit range; 256 is among the refusals below.
  EXPECT_EQ((*row->cluster_advances)[1].bidi_level, 255);
  EXPECT_EQ(row->bidi_slices->at(0).advance, 3.5);
  // `[7]` sets the run index and stops. Run advances may stop short, whereas a row segment must
  // have its seven values.
  EXPECT_EQ(row->run_advances->at(0).run_index, 7u);
  EXPECT_FALSE(row->run_advances->at(0).start_char);
  // Doubles keep a decimal point or an exponent, so 100 is written as `100.0` and 0.000001 as
  // `1e-6`, while integer fields stay bare.
  EXPECT_EQ(written(*row),
            R"({"headRun":0,"headChar":1,"tailRun":2,"tailChar":3,"width":100.0,"ascent":8.0,"descent":2.0,)"
            R"("lineHeight":20.0,"syntheticFallback":false,"segments":[],"floatSkipBefore":1e-6,)"
            R"("runAdvances":[{"runIndex":7}],"clusterAdvances":[{},{"xOffset":-1.0,"bidiLevel":255}],)"
            R"("bidiSlices":[{"runIndex":0,"startChar":1,"endChar":2,"advance":3.5,"bidiLevel":1,"visualOrder":0,)"
            R"("logicalOrder":0}]})");
}

TEST(TypesetRowRead, ArrayForms) {
  // Thirteen values, the first thirteen keys: the advance and slice lists are left off.
  auto short_form = row_of(R"([0,1,2,3,100,8,2,20,null,4,null,[[0,0,1,5,0,80,70]],null])");
  ASSERT_TRUE(short_form.ok());
  auto object_form = row_of(row_text(R"("leftOffset":4,"segments":[{"headRun":0,"headChar":0,"tailRun":1,)"
                                     R"("tailChar":5,"leftOffset":0,"availableWidth":80,"width":70}])"));
  ASSERT_TRUE(object_form.ok());
  EXPECT_EQ(*short_form, *object_form);
  EXPECT_TRUE(row_of(R"([0,1,2,3,100,8,2,20,null,null,null,null,null,null,null,null])").ok());
}

// The text is an owned string because `row_text` returns a temporary; a view of it would dangle
// once the table had been built. The messages are literals, so a view is enough for them.
struct Refusal {
  std::string text;
  std::string_view message;
};

TEST(TypesetRowRead, Refusals) {
  // An integer outside its range is an invalid value, while `2.0` in an integer field is an
  // invalid type even though it is whole. When several required keys are missing the first in
  // field order is named, as with `headRun` where `width` is missing too. A null still counts as a
  // use of its key, so a second `leftOffset` is a duplicate.
  const Refusal cases[] = {
      {R"({"headRun":0,"headChar":1,"tailRun":2,"tailChar":3,"width":100,"ascent":8,"lineHeight":20})",
       "missing field `descent`"},
      {R"({"headChar":1,"tailRun":2,"tailChar":3,"ascent":8,"descent":2,"lineHeight":20})", "missing field `headRun`"},
      {row_text(R"("width":5)"), "duplicate field `width`"},
      {row_text(R"("leftOffset":null,"leftOffset":1)"), "duplicate field `leftOffset`"},
      {R"({"headRun":0,"headChar":-1,"tailRun":2,"tailChar":3,"width":1,"ascent":8,"descent":2,"lineHeight":20})",
       "invalid value: integer `-1`, expected u64"},
      {R"({"headRun":0,"headChar":2.0,"tailRun":2,"tailChar":3,"width":1,"ascent":8,"descent":2,"lineHeight":20})",
       "invalid type: floating point `2.0`, expected u64"},
      {R"({"headRun":null,"headChar":0,"tailRun":2,"tailChar":3,"width":1,"ascent":8,"descent":2,"lineHeight":20})",
       "invalid type: null, expected u64"},
      {R"({"headRun":0,"headChar":0,"tailRun":2,"tailChar":3,"width":"1","ascent":8,"descent":2,"lineHeight":20})",
       "invalid type: string \"1\", expected f64"},
      {row_text(R"("clusterAdvances":[{"bidiLevel":256}])"), "invalid value: integer `256`, expected u8"},
      {row_text(R"("bidiSlices":[{"bidiLevel":-1}])"), "invalid value: integer `-1`, expected u8"},
      {row_text(R"("runAdvances":[{"logicalOrder":1.5}])"), "invalid type: floating point `1.5`, expected u64"},
      {row_text(R"("syntheticFallback":1)"), "invalid type: integer `1`, expected a boolean"},
      {row_text(R"("segments":{})"), "invalid type: map, expected a sequence"},
      {row_text(R"("segments":[[0,0,1,5,0,80]])"), "invalid length 6, expected struct TypesetRowSegment with 7 elements"},
      {row_text(R"("segments":[{"headRun":0,"headChar":0,"tailRun":1,"tailChar":5,"leftOffset":0,"width":70}])"),
       "missing field `availableWidth`"},
      {row_text(R"("clusterAdvances":[[0,0,0,0,0,0,0,0]])"), "invalid length 8, expected 7 elements in sequence"},
      {row_text(R"("runAdvances":[null])"), "invalid type: null, expected struct TypesetRunAdvance"},
      {R"([0,1,2,3,100,8,2,20,null,4,null,[]])", "invalid length 12, expected struct TypesetRow with 16 elements"},
      {R"([0,1,2,3,100,8,2,20])", "invalid length 8, expected struct TypesetRow with 16 elements"},
      {R"([0,1,2,3,100,8,2,20,null,null,null,null,null,null,null,null,null])",
       "invalid length 17, expected 16 elements in sequence"},
      {R"("row")", "invalid type: string \"row\", expected struct TypesetRow"},
  };
  for (const Refusal& c : cases) EXPECT_EQ(outcome(c.text), c.message) << c.text;
}

TEST(TypesetRowRead, LinesOfAMeasure) {
  // Takes the parsed value without checking it, so the texts passed in must be well-formed JSON;
  // faults are meant to come from the row reader.
  auto lines = [](std::string_view text) {
    return read_typeset_rows(json::parse_content(text).value());
  };
  auto two = lines("[" + row_text() + "," + row_text(R"("floatSkipBefore":3)") + "]");
  ASSERT_TRUE(two.ok());
  ASSERT_EQ(two->size(), 2u);
  EXPECT_EQ(two->at(1).float_skip_before, 3.0);
  EXPECT_EQ(lines("null").error().message, "invalid type: null, expected a sequence");
  // One element that is not a row refuses the whole list, even after a valid row.
  EXPECT_EQ(lines("[" + row_text() + ",7]").error().message, "invalid type: integer `7`, expected struct TypesetRow");
}

TEST(TypesetRowWrite, Goldens) {
  // The writers append to the string they are given, so it is cleared before each new expectation.
  std::string out;
  write_typeset_cluster_advance(out, TypesetClusterAdvance{});
  EXPECT_EQ(out, "{}");
  out.clear();
  write_typeset_run_advance(out, TypesetRunAdvance{1, std::nullopt, 3, 2.5, std::nullopt});
  EXPECT_EQ(out, R"({"runIndex":1,"endChar":3,"advance":2.5})");
  out.clear();
  // Unset fields are skipped, but a level of 0 is set and must be written. The double 1e16 takes
  // the exponent form with an explicit plus sign.
  write_typeset_bidi_slice(out, TypesetBidiSlice{std::nullopt, std::nullopt, std::nullopt, 1e16, 0, std::nullopt, 9});
  EXPECT_EQ(out, R"({"advance":1e+16,"bidiLevel":0,"logicalOrder":9})");
  out.clear();
  // Negative zero keeps its sign as `-0.0`, although it compares equal to 0.
  write_typeset_row_segment(out, TypesetRowSegment{0, 1, 2, 3, -0.0, 0.25, 1e300});
  EXPECT_EQ(out, R"({"headRun":0,"headChar":1,"tailRun":2,"tailChar":3,"leftOffset":-0.0,"availableWidth":0.25,)"
                 R"("width":1e+300})");
  out.clear();
  // A measure without lines still writes both keys, unlike the optional lists of a row, which are
  // left out when absent.
  write_paragraph_measure(out, ParagraphExtent{});
  EXPECT_EQ(out, R"({"lines":[],"totalHeight":0.0})");
  out.clear();
  TypesetRow row;
  row.line_height = 20;
  // JSON has no number for NaN, so the writer puts `null` in its place and the key stays.
  row.width = std::numeric_limits<double>::quiet_NaN();
  // Two equal rows are enough to show the comma between lines and its absence after the last one.
  const std::vector<TypesetRow> rows{row, row};
  write_paragraph_measure(out, ParagraphExtent{rows, 40});
  const std::string one = R"({"headRun":0,"headChar":0,"tailRun":0,"tailChar":0,"width":null,"ascent":0.0,)"
                          R"("descent":0.0,"lineHeight":20.0})";
  EXPECT_EQ(out, R"({"lines":[)" + one + "," + one + R"(],"totalHeight":40.0})");
}

}  // namespace
}  // namespace qmd::layout::typeset_row_test
