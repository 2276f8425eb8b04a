// A paragraph's border sides and horizontal rules, read from buffered values as a paragraph block
// hands them over, and written back in the layout number form.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/content.hpp"
#include "layout_input/paragraph_borders_io.hpp"
#include "support/layout_reading.hpp"

namespace qmd::layout::paragraph_borders_test {
namespace {

// Feeds JSON text to the border and horizontal rule readers and checks either the record that
// comes back or the exact refusal message. Records are compared by equality, and several are
// written out again to pin the output text. Refusals sit in tables of text and expected outcome; a
// loop runs each row and streams its text, so a failing row can be told apart.
struct Case {
  std::string_view text;
  std::string_view outcome;
};

TEST(ParagraphBordersRead, SidesReadAndWriteBack) {
  const auto top_only = read_buffered_paragraph_borders(buffered(R"({"top":{}})"));
  ASSERT_TRUE(top_only.ok());
  // The first dereference unwraps the read result and the second the optional, which a null input
  // leaves empty. An empty object still counts as a present side with no fields set.
  EXPECT_EQ(**top_only, (ParagraphBorders{BorderStyle{}, {}, {}, {}, {}, {}}));
  std::string out;
  write_paragraph_borders(out, **top_only);
  EXPECT_EQ(out, R"({"top":{}})");

  const auto bar = read_paragraph_borders(buffered(R"({"top":null,"bar":{"width":0.75}})"));
  ASSERT_TRUE(bar.ok());
  EXPECT_EQ(bar->bar, (BorderStyle{{}, {}, 0.75, {}}));
  EXPECT_EQ(bar->top, std::nullopt);
  // The writers append to the string they are given, so it must be cleared before each new check.
  out.clear();
  write_paragraph_borders(out, *bar);
  EXPECT_EQ(out, R"({"bar":{"width":0.75}})");

  // The unknown key `size` is skipped; it does not stand in for `width`, which stays empty.
  EXPECT_EQ(*read_border_style(buffered(R"({"color":"ff0000","size":4})")),
            (BorderStyle{std::string("ff0000"), {}, {}, {}}));
  EXPECT_EQ(*read_border_style(buffered(R"(["auto","single",1,2])")),
            (BorderStyle{std::string("auto"), std::string("single"), 1.0, 2.0}));
  EXPECT_EQ(*read_buffered_paragraph_borders(buffered("null")), std::nullopt);
  out.clear();
  // This writer puts out the key as well but no separator, so the caller adds the comma. An absent
  // side becomes null here, while write_paragraph_borders leaves it out.
  write_border_style_field(out, "left", BorderStyle{std::string("a\"b"), std::string("dotted"), 2.0, 0.5});
  out += ',';
  write_border_style_field(out, "right", std::nullopt);
  EXPECT_EQ(out, R"("left":{"color":"a\"b","style":"dotted","width":2.0,"space":0.5},"right":null)");

  // A repeated key is refused even when its second value is null. Short and long arrays give
  // different messages: three elements name the struct, five only the expected count.
  const Case cases[] = {
      {R"({"left":{},"left":null})", "duplicate field `left`"},
      {R"({"top":{"width":"1"}})", "invalid type: string \"1\", expected f64"},
      {R"({"top":"single"})", "invalid type: string \"single\", expected struct BorderStyle"},
      {R"({"top":["auto","single",1]})", "invalid length 3, expected struct BorderStyle with 4 elements"},
      {R"({"top":["auto","single",1,2,3]})", "invalid length 5, expected 4 elements in sequence"},
      {"[null,null,null,null,null]", "invalid length 5, expected struct ParagraphBorders with 6 elements"},
      {"7", "invalid type: integer `7`, expected struct ParagraphBorders"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(read_paragraph_borders(buffered(c.text))), c.outcome) << c.text;
}

TEST(HorizontalRuleRead, EveryMemberWrittenAndRequiredFieldsNamed) {
  // The object may leave out `width` and `widthPercent`, but the array is positional and needs
  // null in both places.
  const auto rules = read_horizontal_rule_list(buffered(
      R"([{"height":2,"alignment":"center","noShade":false,"color":"auto","pmStart":1,"pmEnd":5},)"
      R"([300,null,1.5,"left",true,"#000",0,1]])"));
  ASSERT_TRUE(rules.ok()) << outcome(rules);
  ASSERT_EQ(rules->size(), 2u);
  EXPECT_EQ(rules->at(0).height, 2.0);
  EXPECT_EQ(rules->at(1), (HorizontalRule{300.0, {}, 1.5, "left", true, "#000", 0.0, 1.0}));
  std::string out;
  // Unlike an absent border side, the two unset widths are written as null.
  write_horizontal_rule(out, rules->at(0));
  EXPECT_EQ(out, R"({"width":null,"widthPercent":null,"height":2.0,"alignment":"center","noShade":false,)"
                 R"("color":"auto","pmStart":1.0,"pmEnd":5.0})");
  EXPECT_EQ(*read_horizontal_rule_list(buffered("[]")), std::vector<HorizontalRule>{});

  // The second row lacks both `height` and `color`, and `height` is the one named.
  const Case cases[] = {
      {R"([{"height":2,"alignment":"c","color":"a","pmStart":1,"pmEnd":5}])", "missing field `noShade`"},
      {R"([{"alignment":"c","noShade":true,"pmStart":1,"pmEnd":5}])", "missing field `height`"},
      {R"([{"height":2,"alignment":"c","noShade":1,"color":"a","pmStart":1,"pmEnd":5}])",
       "invalid type: integer `1`, expected a boolean"},
      {R"([[null,null,1,"c",true,"a",0]])", "invalid length 7, expected struct HorizontalRule with 8 elements"},
      {R"([[null,null,1,"c",true,"a",0,1,2]])", "invalid length 9, expected 8 elements in sequence"},
      {"null", "invalid type: null, expected a sequence"},
      {"[true]", "invalid type: boolean `true`, expected struct HorizontalRule"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(read_horizontal_rule_list(buffered(c.text))), c.outcome) << c.text;
}

}  // namespace
}  // namespace qmd::layout::paragraph_borders_test
