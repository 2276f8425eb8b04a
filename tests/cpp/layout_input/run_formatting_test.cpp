// A run's underline, hyperlink, font slots and language slots, read from buffered values as a
// paragraph block hands its runs over, and written back as the layout result repeats a run.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "json/content.hpp"
#include "layout_input/run_formatting_io.hpp"
#include "support/layout_reading.hpp"

namespace qmd::layout::run_formatting_test {
namespace {

// Gives back either the written JSON or the error's text, so a single table of cases can hold
// accepted and refused inputs side by side.
std::string underline_written(std::string_view text) {
  auto r = read_underline_spec(buffered(text));
  if (!r.ok()) return r.error().to_string();
  std::string out;
  write_underline_spec(out, *r);
  return out;
}

struct Case {
  std::string_view text;
  std::string_view outcome;
};

// An untagged choice tries its variants in turn and reports just that none fitted. A wrong type
// inside the object, as in `{"style":3}`, and a repeated `color` therefore give the same text as a
// bare string or number.
constexpr std::string_view kNoUnderline = "data did not match any variant of untagged enum UnderlineSpec";

TEST(UnderlineSpecRead, PlainStyledAndOneRefusal) {
  // `false` is a value of its own and must stay apart from `null`, which the `read_buffered_` form
  // turns into an empty optional.
  EXPECT_EQ(*read_underline_spec(buffered("false")), UnderlineSpec(false));
  EXPECT_EQ(*read_buffered_underline_spec(buffered("null")), std::nullopt);
  // Accepted objects come back normalised: style before color whatever the input order, unknown
  // keys such as `weight` dropped, and a null member left out. Array forms are refused here,
  // although the other records in these tests take them.
  const Case cases[] = {
      {"true", "true"},
      {"false", "false"},
      {"{}", "{}"},
      {R"({"style":"double","color":"#000000","weight":"bold"})", R"({"style":"double","color":"#000000"})"},
      {R"({"color":"red","style":null})", R"({"color":"red"})"},
      {R"("single")", kNoUnderline},
      {"1", kNoUnderline},
      {R"(["single","red"])", kNoUnderline},
      {"[]", kNoUnderline},
      {R"({"style":3})", kNoUnderline},
      {R"({"color":"a","color":"a"})", kNoUnderline},
  };
  for (const Case& c : cases) EXPECT_EQ(underline_written(c.text), c.outcome) << c.text;
}

TEST(HyperlinkInfoRead, FieldsFormsAndRefusals) {
  // Three values are enough in the array form and the last three fields stay empty. Two are too
  // few, as the `["h", null]` case below shows.
  const auto short_array = read_buffered_hyperlink_info(buffered(R"(["h", null, false])"));
  ASSERT_TRUE(short_array.ok()) << outcome(short_array);
  // The first `*` opens the result and the second the optional inside it, so the read has to be
  // checked before this line.
  EXPECT_EQ(**short_array, (HyperlinkInfo{"h", {}, false, {}, {}, {}}));
  std::string out;
  // The writer emits the key together with its value and no enclosing braces, ready to sit among
  // the other members of a run.
  write_hyperlink_field(out, **short_array);
  EXPECT_EQ(out, R"("hyperlink":{"href":"h","noDefaultStyle":false})");
  const HyperlinkInfo full{"https://example.test/?a=\"1\"", std::string("tip"), true, std::string("_blank"), false,
                           std::string("anchor")};
  out.clear();
  write_hyperlink_field(out, full);
  EXPECT_EQ(out, R"("hyperlink":{"href":"https://example.test/?a=\"1\"","tooltip":"tip","noDefaultStyle":true,)"
                 R"("target":"_blank","history":false,"docLocation":"anchor"})");
  // `"hyperlink":` is 12 characters long, so `substr(12)` leaves the bare object, which must read
  // back equal, escaped quotes included.
  EXPECT_EQ(*read_hyperlink_info(buffered(out.substr(12))), full);
  EXPECT_EQ(*read_buffered_hyperlink_info(buffered("null")), std::nullopt);

  // The two length errors differ in wording: too few values name the struct, while too many name
  // the number of elements in the sequence.
  const Case cases[] = {
      {R"({"tooltip":"t"})", "missing field `href`"},
      {R"({"href":"h","history":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"href":"h","href":"h"})", "duplicate field `href`"},
      {R"(["h", null])", "invalid length 2, expected struct HyperlinkInfo with 6 elements"},
      {R"(["h",null,null,null,null,null,null])", "invalid length 7, expected 6 elements in sequence"},
      {R"("h")", "invalid type: string \"h\", expected struct HyperlinkInfo"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(read_hyperlink_info(buffered(c.text))), c.outcome) << c.text;

  const std::string_view keys[] = {"href", "tooltip", "noDefaultStyle", "target", "history", "docLocation"};
  // A matcher answers with the key's position in field order. An unknown key gets the field count,
  // here 6, and the snake_case spelling counts as unknown.
  for (size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(match_hyperlink_info_field(keys[i]), i);
  EXPECT_EQ(match_hyperlink_info_field("doc_location"), 6u);
}

TEST(RunSlotsRead, FontAndLanguageSlots) {
  std::string out;
  write_run_font_slots(out, *read_run_font_slots(buffered("{}")));
  EXPECT_EQ(out, "{}");
  RunFontSlots serif;
  serif.ascii = "Serif Test";
  // A single value fills the first slot, `ascii`, and the other eight stay empty.
  EXPECT_EQ(*read_run_font_slots(buffered(R"(["Serif Test"])")), serif);
  out.clear();
  // A null slot and the unknown key `latin` both vanish on writing, which leaves `cs` alone.
  write_run_font_slots(out, *read_run_font_slots(buffered(R"({"hint":null,"cs":"Serif Test","latin":"x"})")));
  EXPECT_EQ(out, R"({"cs":"Serif Test"})");
  EXPECT_EQ(outcome(read_run_font_slots(buffered(R"({"ascii":"a","ascii":"b"})"))), "duplicate field `ascii`");
  EXPECT_EQ(outcome(read_run_font_slots(buffered("[null,null,null,null,null,null,null,null,null,null]"))),
            "invalid length 10, expected 9 elements in sequence");
  EXPECT_EQ(*read_buffered_run_font_slots(buffered("null")), std::nullopt);
  // The order matters: it is the order the array form fills, so swapping two slots would put fonts
  // in the wrong place without an error.
  const std::string_view slots[] = {"ascii",      "hAnsi",         "eastAsia", "cs",  "asciiTheme",
                                    "hAnsiTheme", "eastAsiaTheme", "csTheme",  "hint"};
  for (size_t i = 0; i < std::size(slots); ++i) EXPECT_EQ(match_font_slot_name(slots[i]), i);
  EXPECT_EQ(match_font_slot_name("latin"), 9u);

  EXPECT_EQ(*read_run_language_slots(buffered(R"(["en-US",null,"ar-SA"])")),
            (RunLanguageSlots{std::string("en-US"), {}, std::string("ar-SA")}));
  // No language slot is required, so even an empty array reads, as a record with nothing set.
  EXPECT_EQ(*read_run_language_slots(buffered("[]")), RunLanguageSlots{});
  out.clear();
  write_run_language_slots(out, RunLanguageSlots{{}, std::string("ja-JP"), {}});
  EXPECT_EQ(out, R"({"eastAsia":"ja-JP"})");
  EXPECT_EQ(outcome(read_run_language_slots(buffered(R"(["a","b","c","d"])"))),
            "invalid length 4, expected 3 elements in sequence");
  EXPECT_EQ(outcome(read_buffered_run_language_slots(buffered(R"("en-US")"))),
            "invalid type: string \"en-US\", expected struct RunLanguageSlots");
}

}  // namespace
}  // namespace qmd::layout::run_formatting_test
