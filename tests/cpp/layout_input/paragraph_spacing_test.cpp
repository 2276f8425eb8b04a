// A paragraph's spacing, indentation, numbering reference and tab stops, read from buffered
// values as a paragraph block hands them over, and written back in the layout number form.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/content.hpp"
#include "layout_input/layout_json.hpp"
#include "layout_input/paragraph_spacing_io.hpp"
#include "layout_input/paragraph_spacing_json.hpp"
#include "support/layout_reading.hpp"

namespace qmd::layout::paragraph_spacing_test {
namespace {

// Runs short JSON texts through the readers for spacing, indentation, numbering and tab stops,
// then compares the records, their written form or the refusal message. The readers named
// read_buffered turn null into an empty optional, so their results are dereferenced twice to reach
// a record. The written helper collects what write_layout_json appends into a fresh string, which
// shows that absent fields are left out and whole numbers gain a decimal part. Refusals are listed
// in tables and compared word for word.
template <class T>
std::string written(const T& value) {
  std::string out;
  write_layout_json(value, out);
  return out;
}

// Both members are views and own nothing, so a row must refer to text that outlives it; the tables
// use string literals.
struct Case {
  std::string_view text;
  std::string_view outcome;  // "ok" or the exact message
};

TEST(ParagraphSpacingRead, ObjectAndArrayForms) {
  EXPECT_EQ(*read_paragraph_spacing(buffered("{}")), ParagraphSpacing{});
  EXPECT_EQ(written(*read_paragraph_spacing(buffered("{}"))), "{}");
  const ParagraphSpacing full{1.0, 2.0, 12.0, 4.0, 240.0, std::string("twips"), std::string("any rule")};
  EXPECT_EQ(*read_paragraph_spacing(buffered(R"([1,2,12,4,240,"twips","any rule"])")), full);
  // The keys come in a different order than in the array form, and the unknown key `size` is
  // skipped together with its array value.
  EXPECT_EQ(*read_paragraph_spacing(buffered(
                R"({"lineRule":"any rule","beforeLines":1,"afterLines":2,"before":12,"after":4,"line":240,)"
                R"("lineUnit":"twips","size":[1]})")),
            full);
  // The output order is fixed and matches the array positions, whatever order the input had.
  EXPECT_EQ(written(full), R"({"beforeLines":1.0,"afterLines":2.0,"before":12.0,"after":4.0,"line":240.0,)"
                           R"("lineUnit":"twips","lineRule":"any rule"})");
  EXPECT_EQ(*read_buffered_paragraph_spacing(buffered("null")), std::nullopt);

  // Five elements are too few and eight too many, each with its own message. The second row has
  // the right length, but a number stands where `lineUnit` needs a string; numbers are not turned
  // into text, nor is the string "12" into a number.
  const Case cases[] = {
      {"[1,2,3,4,5]", "invalid length 5, expected struct ParagraphSpacing with 7 elements"},
      {"[1,2,3,4,5,6,null]", "invalid type: integer `6`, expected a string"},
      {"[1,2,3,4,5,null,null,null]", "invalid length 8, expected 7 elements in sequence"},
      {R"({"before":"12"})", "invalid type: string \"12\", expected f64"},
      {R"({"lineRule":"a","lineRule":null})", "duplicate field `lineRule`"},
      {"true", "invalid type: boolean `true`, expected struct ParagraphSpacing"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(read_paragraph_spacing(buffered(c.text))), c.outcome) << c.text;
}

TEST(ParagraphSpacingRead, ExplicitIndentAndNumbering) {
  EXPECT_EQ(*read_spacing_explicit(buffered(R"({"before":true,"after":null})")), (SpacingExplicit{true, {}}));
  EXPECT_EQ(outcome(read_spacing_explicit(buffered(R"({"before":1})"))),
            "invalid type: integer `1`, expected a boolean");
  // The array form must give both elements, while an object may leave either out.
  EXPECT_EQ(outcome(read_spacing_explicit(buffered("[true]"))),
            "invalid length 1, expected struct SpacingExplicit with 2 elements");

  // A null `hanging` reads the same as a missing one, so only `left` is written back.
  const auto indent = read_buffered_paragraph_indent(buffered(R"({"left":24,"hanging":null})"));
  ASSERT_TRUE(indent.ok());
  EXPECT_EQ(**indent, (ParagraphIndent{24.0, {}, {}, {}}));
  EXPECT_EQ(written(**indent), R"({"left":24.0})");
  EXPECT_EQ(outcome(read_paragraph_indent(buffered(R"({"left":1,"left":2})"))), "duplicate field `left`");

  const auto num = read_list_num_pr(buffered(R"({"numId":3,"ilvl":0})"));
  ASSERT_TRUE(num.ok());
  EXPECT_EQ(*num, (ListNumPr{3.0, 0.0}));
  EXPECT_EQ(written(*num), R"({"numId":3.0,"ilvl":0.0})");
  EXPECT_EQ(written(ListNumPr{}), "{}");
  EXPECT_EQ(*read_buffered_list_num_pr(buffered("null")), std::nullopt);
}

TEST(TabStopRead, ListsAndRefusals) {
  EXPECT_EQ(*read_buffered_tab_stop_list(buffered("null")), std::nullopt);
  EXPECT_EQ(*read_buffered_tab_stop_list(buffered("[]")), std::vector<TabStop>{});
  // One list may mix both forms of a tab stop. The array needs an explicit null for the missing
  // leader, and 9e3 reads as 9000.0.
  const auto list = read_tab_stop_list(buffered(R"([["left",720,null],{"val":"right","pos":9e3,"leader":"dot"}])"));
  ASSERT_TRUE(list.ok()) << outcome(list);
  EXPECT_EQ(*list, (std::vector<TabStop>{{"left", 720.0, {}}, {"right", 9000.0, std::string("dot")}}));
  std::string out;
  write_tab_stop(out, list->at(0));
  // write_tab_stop puts out one object without a separator, so the comma comes from here.
  out += ',';
  write_tab_stop(out, list->at(1));
  EXPECT_EQ(out, R"({"val":"left","pos":720.0},{"val":"right","pos":9000.0,"leader":"dot"})");
  // Written as a whole list, the brackets come with the output, and the null leader is dropped.
  EXPECT_EQ(written(*read_tab_stop_list(buffered(R"([{"val":"clear","pos":1,"leader":null}])"))),
            R"([{"val":"clear","pos":1.0}])");

  // An empty object lacks both required fields, and `val` is the one named. A null `pos` counts as
  // a wrong type rather than a missing field, unlike a null `leader`, which is accepted.
  const Case cases[] = {
      {"[{}]", "missing field `val`"},
      {R"([{"leader":"dot"}])", "missing field `val`"},
      {R"([{"val":"left"}])", "missing field `pos`"},
      {R"([{"val":"left","pos":null}])", "invalid type: null, expected f64"},
      {R"([{"val":"left","pos":1,"pos":2}])", "duplicate field `pos`"},
      {R"([["left",720]])", "invalid length 2, expected struct TabStop with 3 elements"},
      {R"([["left",720,null,null]])", "invalid length 4, expected 3 elements in sequence"},
      {"[7]", "invalid type: integer `7`, expected struct TabStop"},
      {R"({"val":"left","pos":1})", "invalid type: map, expected a sequence"},
  };
  // The rows go through the reader that accepts null for the whole list, which shows that it still
  // refuses a map and null in a required field.
  for (const Case& c : cases) EXPECT_EQ(outcome(read_buffered_tab_stop_list(buffered(c.text))), c.outcome) << c.text;
}

}  // namespace
}  // namespace qmd::layout::paragraph_spacing_test
