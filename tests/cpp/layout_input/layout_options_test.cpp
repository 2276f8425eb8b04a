// The layout options read straight from the text (the envelope's "options"), and the section
// records also read from buffered content as an enclosing union hands it over: what each input
// gives, and every refusal as one exact message with its place in the text.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "json/content.hpp"
#include "json/record.hpp"
#include "layout_input/layout_options_io.hpp"
#include "layout_input/layout_options_json.hpp"
#include "support/layout_reading.hpp"

namespace qmd::layout::layout_options_test {
namespace {

// Reads a text that must be accepted. A refusal is recorded with the text and its outcome, and the
// default record is returned so that the calling test goes on instead of dereferencing a failed
// result. A test that expects the default record therefore learns of a refusal from the check in
// here, not from its own comparison.
LayoutOptions options_of(std::string_view text) {
  auto r = read_layout_options(text);
  EXPECT_TRUE(r.ok()) << text << ": " << outcome(r);
  return r.ok() ? *r : LayoutOptions{};
}

// Both members are views, so a row must refer to text that outlives the table. The rows below use
// string literals, which last for the whole program; a message put together at run time would need
// an owner of its own.
struct Refusal {
  std::string_view text;
  std::string_view message;
};

// Columns count from 1 and point at where the reader stopped, not at where the value began. In
// {"pageSize":{"w":816}} the inner closing brace is character 21, and that is where the missing
// `h` is noticed. A duplicate is reported at the closing quote of the second key: with "pageGap":1
// first, that key spans columns 14 to 22.
TEST(LayoutOptionsRead, RefusalsNameTheValueAndTheirPlace) {
  // A record may also be given as an array of its members in order. One that is too short is
  // refused at its closing bracket with the length found. One that is too long is refused where
  // the first extra element starts: six margins end at column 29, the comma is 30 and the 7 stands
  // at 31. The seventeen nulls work alike: sixteen are taken and the next starts at 82. For
  // numbers, a fraction or exponent is a type error even when whole (1.0, 1e2), while an integer
  // out of range is a value error: 4294967296 is one past the largest u32.
  const Refusal cases[] = {
      {"null", "invalid type: null, expected struct LayoutOptions at line 1 column 4"},
      {"7", "invalid type: integer `7`, expected struct LayoutOptions at line 1 column 1"},
      {R"({"pageSize":{"w":816}})", "missing field `h` at line 1 column 21"},
      {R"({"pageSize":"A4"})", "invalid type: string \"A4\", expected struct Size at line 1 column 16"},
      {R"({"margins":[1,2,3,4]})", "invalid length 4, expected struct PageMargins with 6 elements at line 1 column 20"},
      {R"({"margins":[1,2,3,4,null,null,7]})", "trailing characters at line 1 column 31"},
      {R"({"margins":{"top":1,"right":2,"bottom":3}})", "missing field `left` at line 1 column 41"},
      {R"({"columns":{"count":2}})", "missing field `gap` at line 1 column 22"},
      {R"({"columns":{"count":2,"gap":1,"columns":[null]}})",
       "invalid type: null, expected struct ColumnDefinition at line 1 column 45"},
      {R"({"pageGap":1,"pageGap":null})", "duplicate field `pageGap` at line 1 column 22"},
      {R"({"pageGap":null,"pageGap":1})", "duplicate field `pageGap` at line 1 column 25"},
      {R"({"footnoteReservedHeights":{"1":"x"}})",
       "invalid type: string \"x\", expected f64 at line 1 column 35"},
      {R"({"footnoteReservedHeights":[1]})", "invalid type: sequence, expected a map at line 1 column 27"},
      {R"({"contractVersion":1.0})", "invalid type: floating point `1.0`, expected u32 at line 1 column 22"},
      {R"({"contractVersion":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 21"},
      {R"({"contractVersion":4294967296})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 29"},
      {R"({"titlePage":1})", "invalid type: integer `1`, expected a boolean at line 1 column 14"},
      {R"({"bodyBreakType":"OddPage"})",
       "unknown variant `OddPage`, expected one of `continuous`, `nextPage`, `evenPage`, `oddPage`, `nextColumn` "
       "at line 1 column 26"},
      {R"({"bodyBreakType":{"OddPage":null}})",
       "unknown variant `OddPage`, expected one of `continuous`, `nextPage`, `evenPage`, `oddPage`, `nextColumn` "
       "at line 1 column 27"},
      // Neither a name nor a map: the text reader cannot start a kind here.
      {R"({"bodyBreakType":3})", "expected value at line 1 column 18"},
      {R"({"bodyBreakType":true})", "expected value at line 1 column 18"},
      {R"({"bodyBreakType":["oddPage"]})", "expected value at line 1 column 18"},
      // Our wording where the map is not one name: "expected value", as the display list's
      // enumerations read from text give it, at the map's end or its second key.
      {R"({"bodyBreakType":{"oddPage":{}}})", "invalid type: map, expected unit at line 1 column 28"},
      {R"({"bodyBreakType":{}})", "expected value at line 1 column 19"},
      {R"({"bodyBreakType":{"oddPage":null,"continuous":null}})", "expected value at line 1 column 45"},
      {R"({"sectionPageRestarts":[{"start":1}]})", "missing field `alignParity` at line 1 column 35"},
      {R"({"sectionPageRestarts":[{"start":-1,"alignParity":true}]})",
       "invalid value: integer `-1`, expected u64 at line 1 column 35"},
      {R"({"sectionPageRestarts":[{"start":1.5,"alignParity":true}]})",
       "invalid type: floating point `1.5`, expected u64 at line 1 column 36"},
      {R"({"sectionPageRestarts":[{"start":1e2,"alignParity":true}]})",
       "invalid type: floating point `100.0`, expected u64 at line 1 column 36"},
      {R"({"sectionPageRestarts":[{"start":1,"alignParity":null}]})",
       "invalid type: null, expected a boolean at line 1 column 53"},
      {R"({"sectionPageRestarts":[[5]]})",
       "invalid length 1, expected struct SectionPageRestart with 2 elements at line 1 column 27"},
      {R"({"sectionPageRestarts":[[5,false,1]]})", "trailing characters at line 1 column 34"},
      {R"({"sectionPageRestarts":[null,5]})",
       "invalid type: integer `5`, expected struct SectionPageRestart at line 1 column 30"},
      {R"({"sectionPageRestarts":["s"]})",
       "invalid type: string \"s\", expected struct SectionPageRestart at line 1 column 27"},
      {R"({"sectionPageRestarts":{}})", "invalid type: map, expected a sequence at line 1 column 23"},
      {R"({"sections":[null]})", "invalid type: null, expected struct SectionLayoutContract at line 1 column 17"},
      {R"({"sections":[{"sectionId":7}]})", "invalid type: integer `7`, expected a string at line 1 column 27"},
      {R"({"sections":[{"columns":{"count":1}}]})", "missing field `gap` at line 1 column 35"},
      {R"({"sections":[{"watermark":1,"watermark":2}]})", "duplicate field `watermark` at line 1 column 39"},
      {R"({"sections":[[null,null,null,null,null,null,null,null,null,null]]})",
       "trailing characters at line 1 column 60"},
      {R"({"sections":1})", "invalid type: integer `1`, expected a sequence at line 1 column 13"},
      {R"([1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17])", "invalid type: integer `2`, expected struct Size at line 1 column 4"},
      {"[null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null]",
       "trailing characters at line 1 column 82"},
      {R"({"note":[1,{"a":}]})", "expected value at line 1 column 17"},
  };
  // Each row goes through two readers and must give the same message from both, so a change to the
  // wording or position in one of them has to be made in the other too. The text is streamed to
  // tell the rows apart on failure.
  for (const Refusal& c : cases) {
    EXPECT_EQ(outcome(read_layout_options(c.text)), c.message) << c.text;
    // The reader that parses the whole text first refuses alike.
    EXPECT_EQ(outcome(json::read_json_text<LayoutOptions>(c.text)), c.message) << c.text;
  }
}

// An empty array is accepted because the options may leave off members from the end, unlike
// margins, where four of six elements are refused. An unknown key is skipped together with its
// whole value, however deeply that is nested.
TEST(LayoutOptionsRead, EmptyFormsGiveTheDefaultRecord) {
  for (std::string_view text : {"{}", "[]", " { } ", R"({"unknown":[{"a":[1,{"b":null}]},"x"]})"}) {
    // The default is also what options_of returns after a refusal, so this comparison alone can't
    // tell acceptance from refusal; the check inside the helper does that.
    EXPECT_EQ(options_of(text), LayoutOptions{}) << text;
  }
  // Every member given as null is absent too.
  EXPECT_EQ(options_of(R"({"contractVersion":null,"pageSize":null,"margins":null,"columns":null,"pageGap":null,
                          "headerContentHeights":null,"bodyBreakType":null,"sectionPageRestarts":null,
                          "sections":null})"),
            LayoutOptions{});
}

// Uses the object and the array form side by side: pageSize and margins as objects, finalPageSize
// and finalMargins as arrays. The array form of margins has to spell out null for header and
// footer, since a four-element array is refused for its length.
TEST(LayoutOptionsRead, PageSetupMembers) {
  const LayoutOptions o = options_of(R"({"pageSize":{"w":816,"h":1056},"finalPageSize":[612,792],
      "margins":{"top":96,"right":96.5,"bottom":-1,"left":0},"finalMargins":[96,96.5,-1,0,null,null],
      "columns":{"count":2,"gap":48},"pageGap":24,"defaultLineHeight":0.5,"titlePage":true,
      "evenAndOddHeaders":false,"contractVersion":3})");
  EXPECT_EQ(o.page_size, (Size{816.0, 1056.0}));
  EXPECT_EQ(o.final_page_size, (Size{612.0, 792.0}));
  // One expected value serves both forms, which shows that a header or footer left out of the
  // object equals a null in the array. The bottom margin of -1 is kept with its sign on reading.
  const PageMargins four{96, 96.5, -1, 0, std::nullopt, std::nullopt};
  EXPECT_EQ(o.margins, four);
  EXPECT_EQ(o.final_margins, four);
  // The three optional keys left out of the text come back as nullopt rather than as false or an
  // empty list, so a writer can later omit them again.
  EXPECT_EQ(o.columns, (ColumnLayout{2, 48, std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ(o.page_gap, 24.0);
  EXPECT_EQ(o.default_line_height, 0.5);
  EXPECT_EQ(o.title_page, true);
  EXPECT_EQ(o.even_and_odd_headers, false);
  EXPECT_EQ(o.contract_version, 3u);

  // Column counts and margins are stored as given; pagination rules on them.
  const LayoutOptions odd = options_of(R"({"columns":{"count":-0.5,"gap":-3,"equalWidth":null,"separator":true,
      "columns":[{},{"width":300}]},"margins":{"top":1,"right":2,"bottom":3,"left":4,"header":5,"footer":null}})");
  // Stops the test if the member is absent, because the lines after it dereference the optional.
  ASSERT_TRUE(odd.columns);
  EXPECT_EQ(odd.columns->count, -0.5);
  EXPECT_EQ(odd.columns->separator, true);
  // An empty object is a valid column definition with neither width nor space, and it keeps its
  // place in the list: the width of 300 belongs to the second column.
  EXPECT_EQ(odd.columns->columns, (ColumnDefinitions{ColumnDefinition{}, ColumnDefinition{300.0, std::nullopt}}));
  EXPECT_EQ(odd.margins, (PageMargins{1, 2, 3, 4, 5.0, std::nullopt}));
}

// These members have no fixed set of keys, so a repeated key isn't refused as pageGap is; the
// later value wins. Key "1" is given as 10 and then as 24.5, and 24.5 stays. Keys are compared as
// text, so "01" and "1" remain two entries.
TEST(LayoutOptionsRead, FreeFormMembersAndReservedHeights) {
  const LayoutOptions o = options_of(R"({"footnoteReservedHeights":{"2":1,"1":10,"01":3,"1":24.5},
      "headerContentHeights":{"b":[1,2.0],"a":"x","a":true},"footerContentHeights":7})");
  ASSERT_TRUE(o.footnote_reserved_heights);
  const std::map<std::string, double> heights{{"01", 3.0}, {"1", 24.5}, {"2", 1.0}};
  EXPECT_EQ(*o.footnote_reserved_heights, heights);
  ASSERT_TRUE(o.header_content_heights);
  // The system value: keys in byte order, the later of a repeated key, integers kept apart.
  EXPECT_EQ(json::to_json_text(*o.header_content_heights), R"({"a":true,"b":[1,2.0]})");
  // The expected value is built from an unsigned integer, not from 7.0, because a JSON value keeps
  // the two apart: the 2.0 in the list above is written back with its fraction and the 1 without
  // one.
  EXPECT_EQ(o.footer_content_heights, json::Value(uint64_t{7}));
}

// A kind can be a plain string or a map whose one key is the name and whose value is null. When
// read from text, an empty map in place of that null is refused, whereas the buffered reader
// further down takes it.
TEST(LayoutOptionsRead, BodyBreakTypeByNameOrOneNameMap) {
  EXPECT_EQ(options_of(R"({"bodyBreakType":"oddPage"})").body_break_type, SectionBreakKind::odd_page);
  EXPECT_EQ(options_of(R"({"bodyBreakType":{"oddPage":null}})").body_break_type, SectionBreakKind::odd_page);
  EXPECT_EQ(options_of(R"({"bodyBreakType":"nextColumn"})").body_break_type, SectionBreakKind::next_column);
  // Pins the number behind the enumerator. Kinds count from 0 in the order in which the refusal
  // lists them: continuous 0, nextPage 1, evenPage 2, oddPage 3. Reordering the enumeration would
  // change this value.
  EXPECT_EQ(static_cast<int>(SectionBreakKind::odd_page), 3);
}

TEST(LayoutOptionsRead, SectionRestartsAndContracts) {
  // Restart entries are tried as null, as objects with their keys in either order and an unknown
  // key, and as arrays with start before alignParity. The last start, 18446744073709551615, is the
  // largest u64 and must come through without passing through a double, which can't hold it
  // exactly.
  const LayoutOptions o = options_of(R"({"sectionPageRestarts":[null,{"start":1,"alignParity":true},
      {"alignParity":false,"start":0,"other":[1]},[5,false],[18446744073709551615,true]],
      "sections":[{},["s1"],{"sectionId":"s2","pageSize":"A4","margins":[1,{"z":1,"a":2}],"columns":null,
                              "watermark":false,"noteSettings":0.5},
                  {"columns":[1,0,null,null,null]}]})");
  // A null entry stays in the list as an empty slot instead of being dropped, so the positions of
  // the later entries don't shift.
  const SectionPageRestarts restarts{std::nullopt, SectionPageRestart{1, true}, SectionPageRestart{0, false},
                                     SectionPageRestart{5, false}, SectionPageRestart{UINT64_MAX, true}};
  EXPECT_EQ(o.section_page_restarts, restarts);
  ASSERT_TRUE(o.sections);
  // The entries are reached with operator[] below, which checks no bounds, so a wrong count has to
  // end the test here.
  ASSERT_EQ(o.sections->size(), 4u);
  EXPECT_EQ((*o.sections)[0], SectionLayoutContract{});
  // A contract's array form may stop early: ["s1"] fills the first member and leaves the rest
  // absent. A restart given as [5] is refused instead, because both of its members are required.
  EXPECT_EQ((*o.sections)[1].section_id, "s1");
  const SectionLayoutContract& full = (*o.sections)[2];
  EXPECT_EQ(full.section_id, "s2");
  // A section's page size is kept as plain JSON, so "A4" is accepted here although the options'
  // own pageSize refuses the same string with a type error.
  EXPECT_EQ(full.page_size, json::Value("A4"));
  // Array elements keep their order, while object keys come back sorted: {"z":1,"a":2} is written
  // with a first.
  EXPECT_EQ(json::to_json_text(*full.margins), R"([1,{"a":2,"z":1}])");
  EXPECT_FALSE(full.columns);
  // A false here is a value that was given, not an absent member; only null or a missing key
  // leaves it empty.
  EXPECT_EQ(full.watermark, json::Value(false));
  EXPECT_EQ(full.note_settings, json::Value(0.5));
  EXPECT_FALSE(full.page_numbering);
  // Unlike a section's page size and margins, its columns are read into a ColumnLayout, so their
  // shape is checked: {"count":1} without a gap is among the refusals above.
  EXPECT_EQ((*o.sections)[3].columns, (ColumnLayout{1, 0, std::nullopt, std::nullopt, std::nullopt}));
}

// Array positions follow the declared order of the members, so inserting or moving one changes the
// meaning of this form. Position 1 is the contract version and position 2 the page size.
TEST(LayoutOptionsRead, OptionsArrayFormTakesDefaultsForWhatIsLeftOff) {
  LayoutOptions o = options_of(R"([3,[612,792]])");
  EXPECT_EQ(o.contract_version, 3u);
  EXPECT_EQ(o.page_size, (Size{612, 792}));
  EXPECT_FALSE(o.margins);
  // Thirteen nulls skip the first thirteen members; the last three slots are the break type, the
  // restarts and the sections, which makes sixteen in total.
  o = options_of(R"([null,null,null,null,null,null,null,null,null,null,null,null,null,"evenPage",[null],[{}]])");
  EXPECT_EQ(o.body_break_type, SectionBreakKind::even_page);
  // A list holding one empty entry differs from an absent list: [null] gives the first, null the
  // second.
  EXPECT_EQ(o.section_page_restarts, SectionPageRestarts{std::nullopt});
  EXPECT_EQ(o.sections, SectionContracts{SectionLayoutContract{}});
}

// A reader's result wraps an optional. The star takes the optional out of a successful result, so
// a null text is a success that holds nothing, not a refusal. Spaces around the value are
// accepted, but other text after it isn't: in "[{}] x" the x at column 6 is refused.
TEST(LayoutOptionsRead, NamedReadersOfTheMembers) {
  EXPECT_EQ(*read_size("null"), std::nullopt);
  EXPECT_EQ(*read_size(" [1, 2] "), (Size{1, 2}));
  EXPECT_EQ(outcome(read_size("[1]")), "invalid length 1, expected struct Size with 2 elements at line 1 column 3");
  EXPECT_EQ(*read_page_margins("[1,2,3,4,5,6]"), (PageMargins{1, 2, 3, 4, 5.0, 6.0}));
  EXPECT_EQ(*read_column_layout(R"({"count":1,"gap":2,"columns":[]})"),
            (ColumnLayout{1, 2, std::nullopt, std::nullopt, ColumnDefinitions{}}));
  // A column definition's array form may hold none, one or two elements, in the order width,
  // space. A null fills the width's slot when only the space is given, and a third element is
  // refused where it starts, at column 7 below.
  EXPECT_EQ(*read_column_definitions("[[],[1],[null,2]]"),
            (ColumnDefinitions{{}, {1.0, std::nullopt}, {std::nullopt, 2.0}}));
  EXPECT_EQ(outcome(read_column_definitions("[[1,2,3]]")), "trailing characters at line 1 column 7");
  EXPECT_EQ(*read_section_break_kind("\"continuous\""), SectionBreakKind::continuous);
  EXPECT_EQ(*read_section_break_kind("null"), std::nullopt);
  EXPECT_EQ(*read_section_page_restarts("[null]"), SectionPageRestarts{std::nullopt});
  EXPECT_EQ(*read_section_contracts("null"), std::nullopt);
  EXPECT_EQ(outcome(read_section_contracts("[{}] x")), "trailing characters at line 1 column 6");
}

// The section break block's members come from buffered content: {"name": {}} is a kind there,
// other shapes are the type and value errors, and positions are the enclosing entry's to give.
TEST(LayoutOptionsBuffered, SectionBreakKind) {
  const std::string names = "expected one of `continuous`, `nextPage`, `evenPage`, `oddPage`, `nextColumn`";
  EXPECT_EQ(*read_buffered_section_break_kind(buffered(R"({"oddPage":{}})")), SectionBreakKind::odd_page);
  EXPECT_EQ(*read_buffered_section_break_kind(buffered(R"({"oddPage":null})")), SectionBreakKind::odd_page);
  EXPECT_EQ(*read_buffered_section_break_kind(buffered(R"("nextPage")")), SectionBreakKind::next_page);
  EXPECT_EQ(*read_buffered_section_break_kind(buffered("null")), std::nullopt);
  // No message here ends in a line and column. An empty map and a map with two names share one
  // refusal, since the check is for exactly one key, and after that the value under the name must
  // be null or an empty map.
  const Refusal cases[] = {
      {"1", "invalid type: integer `1`, expected string or map"},
      {"true", "invalid type: boolean `true`, expected string or map"},
      {"[]", "invalid type: sequence, expected string or map"},
      {"{}", "invalid value: map, expected map with a single key"},
      {R"({"oddPage":null,"evenPage":null})", "invalid value: map, expected map with a single key"},
      {R"({"oddPage":{"a":1}})", "invalid type: map, expected unit"},
      {R"({"oddPage":0})", "invalid type: integer `0`, expected unit"},
  };
  for (const Refusal& c : cases) {
    EXPECT_EQ(outcome(read_buffered_section_break_kind(buffered(c.text))), c.message) << c.text;
  }
  // This message is joined in a temporary std::string, so it is compared directly. A Refusal row
  // would keep a view of it, which would dangle as soon as the temporary was gone.
  EXPECT_EQ(outcome(read_buffered_section_break_kind(buffered(R"("OddPage")"))), "unknown variant `OddPage`, " + names);
}

TEST(LayoutOptionsBuffered, PageSetupRecords) {
  EXPECT_EQ(*read_buffered_size(buffered(R"({"w":1,"h":2.5,"x":[]})")), (Size{1, 2.5}));
  EXPECT_EQ(*read_buffered_page_margins(buffered("null")), std::nullopt);
  EXPECT_EQ(*read_buffered_column_definitions(buffered(R"([{"space":4}])")),
            (ColumnDefinitions{{std::nullopt, 4.0}}));
  // A buffered array is refused by its full length: three elements for a size give "invalid length
  // 3", where the text reader stops at the extra element with "trailing characters". Missing and
  // duplicate fields keep the wording of the text reader.
  const Refusal cases[] = {
      {"[1,2,3]", "invalid length 3, expected 2 elements in sequence"},
      {R"({"w":1})", "missing field `h`"},
      {R"({"w":1,"h":2,"w":3})", "duplicate field `w`"},
      {R"("A4")", "invalid type: string \"A4\", expected struct Size"},
  };
  for (const Refusal& c : cases) EXPECT_EQ(outcome(read_buffered_size(buffered(c.text))), c.message) << c.text;
  // An array that is too short names the record and its element count, while one that is too long,
  // as with the six column elements below, says only how many elements the sequence may have.
  EXPECT_EQ(outcome(read_buffered_page_margins(buffered("[1,2,3,4]"))),
            "invalid length 4, expected struct PageMargins with 6 elements");
  EXPECT_EQ(outcome(read_buffered_column_layout(buffered(R"({"count":2})"))), "missing field `gap`");
  EXPECT_EQ(outcome(read_buffered_column_layout(buffered("[1,2,null,null,null,null]"))),
            "invalid length 6, expected 5 elements in sequence");
}

TEST(LayoutOptionsBuffered, RestartsAndContracts) {
  using Restarts = std::optional<SectionPageRestarts>;
  using Contracts = std::optional<SectionContracts>;
  // Reads through the generic content reader with an optional list as its target, the type an
  // enclosing record would hold, so null would stand for no list at all.
  auto restarts = [](std::string_view text) { return json::read_json_content<Restarts>(buffered(text)); };
  auto contracts = [](std::string_view text) { return json::read_json_content<Contracts>(buffered(text)); };
  EXPECT_EQ(*restarts(R"([null,{"start":1,"alignParity":true},[5,false]])"),
            (SectionPageRestarts{std::nullopt, SectionPageRestart{1, true}, SectionPageRestart{5, false}}));
  // Most of these inputs also appear among the text refusals and differ there by the position
  // alone. The exception is [[5,false,1]], which is counted in full here and refused as length 3.
  const Refusal restart_cases[] = {
      {R"([{"start":1}])", "missing field `alignParity`"},
      {R"([{"start":-1,"alignParity":true}])", "invalid value: integer `-1`, expected u64"},
      {R"([{"start":1.5,"alignParity":true}])", "invalid type: floating point `1.5`, expected u64"},
      {"[[5]]", "invalid length 1, expected struct SectionPageRestart with 2 elements"},
      {"[[5,false,1]]", "invalid length 3, expected 2 elements in sequence"},
      {"[null,5]", "invalid type: integer `5`, expected struct SectionPageRestart"},
  };
  for (const Refusal& c : restart_cases) EXPECT_EQ(outcome(restarts(c.text)), c.message) << c.text;

  EXPECT_EQ(*contracts("[{}]"), SectionContracts{SectionLayoutContract{}});
  // The star opens the result and the arrow opens the optional list inside it; at() throws if the
  // list is shorter than expected, instead of reading past its end.
  EXPECT_EQ((*contracts(R"([["s1"]])"))->at(0).section_id, "s1");
  EXPECT_EQ((*contracts(R"([{"pageSize":"A4"}])"))->at(0).page_size, json::Value("A4"));
  EXPECT_FALSE((*contracts(R"([{"columns":null}])"))->at(0).columns);
  const Refusal contract_cases[] = {
      {"[null]", "invalid type: null, expected struct SectionLayoutContract"},
      {R"([{"sectionId":7}])", "invalid type: integer `7`, expected a string"},
      {R"([{"columns":{"count":1}}])", "missing field `gap`"},
      {"[[null,null,null,null,null,null,null,null,null,null]]", "invalid length 10, expected 9 elements in sequence"},
  };
  for (const Refusal& c : contract_cases) EXPECT_EQ(outcome(contracts(c.text)), c.message) << c.text;
}

TEST(LayoutOptionsMatchers, ExactKeysGiveTheirIndexOthersAreSkipped) {
  // The order of the names is part of the test: each name's index in this array must be the index
  // that the matcher returns, which is also its place in the array form.
  const std::string_view margins[] = {"top", "right", "bottom", "left", "header", "footer"};
  for (size_t i = 0; i < std::size(margins); ++i) EXPECT_EQ(match_page_margins_field(margins[i]), i);
  const std::string_view columns[] = {"count", "gap", "equalWidth", "separator", "columns"};
  for (size_t i = 0; i < std::size(columns); ++i) EXPECT_EQ(match_column_layout_field(columns[i]), i);
  // Matching is by exact bytes: a different case, a trailing space and the empty string are
  // unknown. "width" is a key of a column definition but not of the two records tried here.
  for (std::string_view other : {"Top", "", "gap ", "width", "HEADER"}) {
    EXPECT_EQ(match_page_margins_field(other), std::nullopt) << other;
    EXPECT_EQ(match_column_layout_field(other), std::nullopt) << other;
  }
  const std::string_view kinds[] = {"continuous", "nextPage", "evenPage", "oddPage", "nextColumn"};
  // Checks both directions, name to kind and kind to name, and ties the enumerator's number to the
  // position in the list, so the two tables can't drift apart unnoticed.
  for (size_t i = 0; i < std::size(kinds); ++i) {
    auto kind = match_section_break_kind(kinds[i]);
    ASSERT_TRUE(kind.ok());
    EXPECT_EQ(static_cast<size_t>(*kind), i);
    EXPECT_EQ(section_break_kind_name(*kind), kinds[i]);
  }
  auto unknown = match_section_break_kind("OddPage");
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error(),
            "unknown variant `OddPage`, expected one of `continuous`, `nextPage`, `evenPage`, `oddPage`, `nextColumn`");
}

// The string is cleared between calls so that each golden holds the output of one writer. Some
// writers give a whole member with its key and others a bare object, so the caller has to know
// whether it still owes a key.
TEST(LayoutOptionsWrite, Goldens) {
  std::string out;
  write_column_layout(out, ColumnLayout{1, 0, std::nullopt, std::nullopt, std::nullopt});
  EXPECT_EQ(out, R"("columns":{"count":1.0,"gap":0.0})");
  out.clear();
  // An empty list is written as [] because it is present; in the case above the absent list leaves
  // no key at all. Whole numbers get ".0", but 1e16 switches to exponent form and has no fraction.
  write_column_layout(out, ColumnLayout{2, 1e16, true, false, ColumnDefinitions{}});
  EXPECT_EQ(out, R"("columns":{"count":2.0,"gap":1e+16,"equalWidth":true,"separator":false,"columns":[]})");
  out.clear();
  write_column_definition(out, ColumnDefinition{300.0, std::nullopt});
  EXPECT_EQ(out, R"({"width":300.0})");
  out.clear();
  write_column_definition(out, ColumnDefinition{});
  EXPECT_EQ(out, "{}");
  out.clear();
  write_size(out, "pageSize", Size{816, 1e-6});
  EXPECT_EQ(out, R"("pageSize":{"w":816.0,"h":1e-6})");
  out.clear();
  // JSON has no infinity, so it is written as null, and negative zero keeps its sign. The key is
  // an argument because the same record appears under different names.
  write_size(out, "size", Size{std::numeric_limits<double>::infinity(), -0.0});
  EXPECT_EQ(out, R"("size":{"w":null,"h":-0.0})");
}

}  // namespace
}  // namespace qmd::layout::layout_options_test
