// List markers: rendering of level texts in every format, counting through numbering
// definitions (restarts, start overrides, shared abstract numberings) and the fallback used
// without them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "structured_export/attribute_number.hpp"
#include "structured_export/list_marker.hpp"

namespace qmd::structured_export::list_marker_test {
namespace {

using crdt::Array;
using crdt::Value;
using crdt::ValueMap;

std::string show(const ListMarkerOutcome& o) {
  if (std::holds_alternative<NoMarker>(o)) return "<none>";
  if (const auto* m = std::get_if<Marker>(&o)) return m->text;
  const auto& f = std::get<NumberNotWritable>(o);
  return "<unwritable " + f.format + " " + std::to_string(f.number) + ">";
}

// Puts a failure back into a ListMarkerOutcome, so both overloads print it in the same form, such
// as "<unwritable upperRoman 4000>".
std::string show(const std::variant<std::string, NumberNotWritable>& r) {
  if (const auto* s = std::get_if<std::string>(&r)) return *s;
  return show(ListMarkerOutcome{std::get<NumberNotWritable>(r)});
}

// Counters and formats are indexed from zero while placeholders count from one: "%2" reads
// counters[1] and formats[1]. A placeholder without a format is written in decimal, which is why
// {1, 2, 3} with only "upperLetter" gives "A.2.3.".
TEST(RenderLevelText, FormatsPlaceholdersAndPercentSigns) {
  struct Row {
    std::string text;
    std::vector<int64_t> counters;
    std::vector<std::string> formats;
    std::string expected;
  };
  // A counter of 0, a missing counter, "%0" and the format "none" each render empty and take a
  // following "." or ")" along; the "(" before a placeholder stays. Letters count without a zero
  // digit: 702 is 26*26 + 26, "ZZ", 703 is "aaa", and 4000 is 5*676 + 23*26 + 22, "ewv". Roman
  // numbers end at 3999, and a failure replaces the whole text, so the "x" of "x%1" is gone. The
  // expected "\xC2\xA7" "2" is split because a hex escape would otherwise take the 2 as another
  // digit.
  const std::vector<Row> rows = {
      {"%1.", {3}, {"decimal"}, "3."},
      {"%1.%2.", {2, 1}, {"decimal", "decimal"}, "2.1."},
      {"%1)", {0}, {"decimal"}, ""},
      {"(%1)", {0}, {"decimal"}, "("},
      {"100%", {1}, {}, "100%"},
      {"%0.", {1}, {}, ""},
      {"a%0b", {1}, {}, "ab"},
      {"%%1", {1}, {"decimal"}, "%1"},
      {"%x", {1}, {}, "%x"},
      {"%1.%2.%3.", {1, 2, 3}, {"upperLetter"}, "A.2.3."},
      {"%2.", {1}, {"decimal", "decimal"}, ""},
      {"%1", {3999}, {"upperRoman"}, "MMMCMXCIX"},
      {"%1", {3999}, {"lowerRoman"}, "mmmcmxcix"},
      {"%1", {1944}, {"upperRoman"}, "MCMXLIV"},
      {"x%1", {4000}, {"upperRoman"}, "<unwritable upperRoman 4000>"},
      {"%1", {4000}, {"lowerLetter"}, "ewv"},
      {"%1", {26}, {"upperLetter"}, "Z"},
      {"%1", {27}, {"upperLetter"}, "AA"},
      {"%1", {52}, {"upperLetter"}, "AZ"},
      {"%1", {53}, {"upperLetter"}, "BA"},
      {"%1", {702}, {"upperLetter"}, "ZZ"},
      {"%1", {703}, {"lowerLetter"}, "aaa"},
      {"%1", {7}, {"decimalZero"}, "07"},
      {"%1", {100}, {"decimalZero"}, "100"},
      {"%1", {7}, {"decimalZero3"}, "007"},
      {"%1", {7}, {"decimalZero5"}, "00007"},
      {"%1", {7}, {"bullet"}, "7"},
      {"%1.", {7}, {"none"}, ""},
      {"\xC2\xA7%1 \xF0\x9F\x98\x80", {2}, {}, "\xC2\xA7" "2 \xF0\x9F\x98\x80"},
      {"", {1}, {}, ""},
      {"%1", {std::numeric_limits<int64_t>::max()}, {}, "9223372036854775807"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(show(render_level_text(row.text, row.counters, row.formats)), row.expected) << row.text;
  }
}

// The level argument counts from one, like the placeholders. Level 2 takes formats[1] and ignores
// the own format; level 3 lies past the two formats and falls back to the own format, if there is
// one. The last case has a format for level 2 but no "%2" in the text, so there is nothing to
// report.
TEST(LevelPlaceholderFormat, PrefersTheLevelFormatsThenTheOwnFormat) {
  const std::vector<std::string> formats = {"decimal", "lowerLetter"};
  EXPECT_EQ(level_placeholder_format("%1.%2.", formats, "upperRoman", 2), "lowerLetter");
  EXPECT_EQ(level_placeholder_format("%3.", formats, "upperRoman", 3), "upperRoman");
  EXPECT_EQ(level_placeholder_format("%3.", formats, std::nullopt, 3), std::nullopt);
  EXPECT_EQ(level_placeholder_format("%1.", formats, "upperRoman", 2), std::nullopt);
}

TEST(AttributeNumber, ReadsNumbersIntegersAndDecimalTexts) {
  struct Row {
    Value value;
    std::optional<double> expected;
  };
  // A text must be a number from its first character to its last: spaces, hexadecimal, a bare sign
  // and an unfinished exponent are refused. A trailing dot is accepted but a leading one is not. A
  // value too large for a double becomes infinity instead of failing, and booleans are not taken
  // for 0 or 1.
  const std::vector<Row> rows = {
      {Value(2.5), 2.5},
      {Value(int64_t{-7}), -7.0},
      {Value("12"), 12.0},
      {Value("+1.5e2"), 150.0},
      {Value("-0.25"), -0.25},
      {Value("3."), 3.0},
      {Value("1e400"), std::numeric_limits<double>::infinity()},
      {Value("-INF"), -std::numeric_limits<double>::infinity()},
      {Value("Infinity"), std::numeric_limits<double>::infinity()},
      {Value(" 12"), std::nullopt},
      {Value("12 "), std::nullopt},
      {Value("0x10"), std::nullopt},
      {Value(".5"), std::nullopt},
      {Value("1e"), std::nullopt},
      {Value("infinit"), std::nullopt},
      {Value(""), std::nullopt},
      {Value("+"), std::nullopt},
      {Value(true), std::nullopt},
      {Value(nullptr), std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(attribute_number(&row.value), row.expected);
  // NaN is unequal to itself, so it cannot be a row of the table above and needs its own test.
  const Value nan("NaN");
  const std::optional<double> read = attribute_number(&nan);
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(std::isnan(*read));
  EXPECT_EQ(attribute_number(nullptr), std::nullopt);
}

// The one-pass lookup must find exactly what a lookup per key finds: keys before, between and
// after the map's, a key that is a prefix of another, and maps empty, small and holding all.
TEST(FindAttributes, FindsWhatALookupPerKeyFinds) {
  // The keys stand in ascending byte order, with "ins" directly before "insx", which it is a
  // prefix of.
  static constexpr std::array<std::string_view, 5> kKeys = {"b", "del", "ins", "insx", "z"};
  const std::vector<ValueMap> maps = {
      ValueMap{},
      ValueMap{{"a", 1}},
      ValueMap{{"ins", nullptr}},
      ValueMap{{"a", 1}, {"del", 2}, {"e", 3}, {"insx", 4}},
      ValueMap{{"b", 1}, {"del", 2}, {"ins", 3}, {"insx", 4}, {"z", 5}},
      ValueMap{{"d", 1}, {"in", 2}, {"zz", 3}},
  };
  for (const ValueMap& map : maps) {
    const auto found = find_attributes(map, kKeys);
    // The comparison is between pointers, so it checks that the same entry is found and not merely
    // an equal value. It also tells the "ins" entry holding null, whose pointer is set, from a key
    // that is absent.
    for (size_t k = 0; k < kKeys.size(); ++k) EXPECT_EQ(found[k], map.find(kKeys[k])) << kKeys[k];
  }
  // The order decided by a first byte alone: an empty key, capitals before small letters, and
  // bytes past ASCII, which order after every ASCII byte.
  static constexpr std::array<std::string_view, 6> kBytes = {"", "B", "b", "bx", "\xC3\xA9", "\xC3\xA9t"};
  // "\xC3" alone is a prefix of two of the keys and must match neither, and "\xFF" sorts after all
  // of them. Bytes have to be compared as unsigned here: as signed chars, 0xC3 would come before
  // the letters.
  const std::vector<ValueMap> byte_maps = {
      ValueMap{{"", 1}, {"\xC3\xA9t", 2}},
      ValueMap{{"A", 1}, {"B", 2}, {"a", 3}, {"bx", 4}, {"\xC3\xA9", 5}},
      ValueMap{{"b", 1}, {"\xC3", 2}, {"\xC3\xA9t", 3}, {"\xFF", 4}},
  };
  for (const ValueMap& map : byte_maps) {
    const auto found = find_attributes(map, kBytes);
    for (size_t k = 0; k < kBytes.size(); ++k) EXPECT_EQ(found[k], map.find(kBytes[k])) << kBytes[k];
  }
}

// A mark's attributes find what the map of the same entries finds, whether the mark holds few
// keys (looked through one by one) or many (looked up by halving); a key given again keeps its
// last value.
TEST(MarkAttributesLookup, FindsWhatTheMapFinds) {
  // The empty key added below makes each mark one key larger than the count, so the sizes are 2,
  // 6, 25, 26 and 81.
  for (const size_t count : {size_t{1}, size_t{5}, size_t{24}, size_t{25}, size_t{80}}) {
    ValueMap map;
    std::vector<std::string> keys;
    // 37 and 101 share no factor, so the numbers differ for all i below 101, and they come out of
    // order: k0, k37, k74, k10. A count above 101 would repeat keys.
    for (size_t i = 0; i < count; ++i) keys.push_back("k" + std::to_string((i * 37) % 101));
    keys.push_back("");
    for (size_t i = 0; i < keys.size(); ++i) map.put(keys[i], Value(static_cast<int64_t>(i)));
    MarkAttributes mark;
    // The mark is given the addresses of the map's own values, so the map must stay unchanged
    // while the mark is in use; the lookups below compare those addresses.
    for (const auto& [key, value] : map) mark.add(key, &value);
    const Value again(int64_t{-1});
    // Adds "k0" a second time, to the mark but not to the map. The map still has the older value,
    // so the expectation for this key is &again instead of what the map finds.
    mark.add(keys.front(), &again);
    for (const std::string& key : keys) {
      const Value* expected = key == keys.front() ? &again : map.find(key);
      EXPECT_EQ(mark.find(key), expected) << count << " " << key;
    }
    // Near misses: "k" is a prefix of the numbered keys, "k10x" and "k1000" extend possible ones,
    // and "j" and "\xC3" sort before and after the keys that begin with k.
    for (std::string_view absent : {"k", "k1000", "j", "\xC3", "k10x"}) {
      EXPECT_EQ(mark.find(absent), nullptr) << count << " " << absent;
    }
  }
}

// Levels count from zero here, while the placeholders in the text count from one. An absent
// restart leaves the default rule in force, which differs from 0: that value turns restarting off.
docx::ListLevel level(double ilvl, std::string format, std::string text, std::optional<double> start = 1,
                      std::optional<double> restart = std::nullopt) {
  docx::ListLevel l;
  l.ilvl = ilvl;
  l.num_fmt = std::move(format);
  l.lvl_text = std::move(text);
  l.start = start;
  l.lvl_restart = restart;
  return l;
}

// Without overrides the field keeps its default and is not set to an empty list.
docx::NumberingInstance instance(double num_id, double abstract_id, std::vector<docx::LevelOverride> overrides = {}) {
  docx::NumberingInstance n;
  n.num_id = num_id;
  n.abstract_num_id = abstract_id;
  if (!overrides.empty()) n.level_overrides = std::move(overrides);
  return n;
}

// Builds the attributes the resolver reads. The marker is the level text with its placeholders,
// not the finished marker; passing nullopt leaves the attribute out, which leads to the fallback.
// The level is a Value so that a test can also pass a text or a number that is no level.
ValueMap paragraph(double num_id, Value ilvl, std::optional<std::string> marker,
                   std::vector<std::string> formats = {"decimal", "decimal", "decimal"}) {
  Array fmts;
  for (auto& f : formats) fmts.emplace_back(f);
  ValueMap m{{"numPr", ValueMap{{"numId", num_id}, {"ilvl", std::move(ilvl)}}}, {"listLevelNumFmts", Array(fmts)}};
  if (marker) m.put("listMarker", *marker);
  return m;
}

// Resolves the paragraphs in document order against one state. The counters carry over from each
// paragraph to the next and remain in the state afterwards, so a test can inspect them.
std::vector<std::string> run(ListMarkerState& state, const std::vector<ValueMap>& paragraphs) {
  std::vector<std::string> out;
  for (const ValueMap& p : paragraphs) out.push_back(show(resolve_list_marker(p, state)));
  return out;
}

// One abstract numbering, 10, with three decimal levels and one instance of it, 1. The result is
// mutable, so a test can add further instances before it builds its state.
std::shared_ptr<docx::NumberingDefinitions> outline_numbering(std::optional<double> second_level_restart,
                                                             std::optional<double> third_level_restart = std::nullopt) {
  auto defs = std::make_shared<docx::NumberingDefinitions>();
  docx::AbstractNumbering a;
  a.abstract_num_id = 10;
  a.levels = {level(0, "decimal", "%1."), level(1, "decimal", "%1.%2.", 1, second_level_restart),
              level(2, "decimal", "%1.%2.%3.", 1, third_level_restart)};
  defs->abstract_nums.push_back(a);
  defs->nums.push_back(instance(1, 10));
  return defs;
}

TEST(ResolveListMarker, CountsNestedLevelsAndRestartsThem) {
  ListMarkerState state(outline_numbering(std::nullopt));
  // The third paragraph counts level 1 under the second item, "2.1."; the next use of level 0
  // resets that count, so the last one is "3.1." and not "3.2.".
  EXPECT_EQ(run(state, {paragraph(1, 0.0, "%1."), paragraph(1, 0.0, "%1."), paragraph(1, 1.0, "%1.%2."),
                        paragraph(1, 0.0, "%1."), paragraph(1, 1.0, "%1.%2.")}),
            (std::vector<std::string>{"1.", "2.", "2.1.", "3.", "3.1."}));

  // lvlRestart 0 never restarts the second level.
  ListMarkerState kept(outline_numbering(0));
  EXPECT_EQ(run(kept, {paragraph(1, 0.0, "%1."), paragraph(1, 1.0, "%1.%2."), paragraph(1, 0.0, "%1."),
                       paragraph(1, 1.0, "%1.%2.")}),
            (std::vector<std::string>{"1.", "1.1.", "2.", "2.2."}));

  // A restart setting of 1 on the third level restarts it after a use of level 0 only.
  ListMarkerState after_first(outline_numbering(std::nullopt, 1));
  // The second use of level 1 leaves the third level alone, so it goes on to "1.2.2.". The use of
  // level 0 then resets both. In the last paragraph the second level has no count, so "%2."
  // vanishes and "%1.%2.%3." becomes "2.1.".
  EXPECT_EQ(run(after_first, {paragraph(1, 0.0, "%1."), paragraph(1, 1.0, "%1.%2."), paragraph(1, 2.0, "%1.%2.%3."),
                              paragraph(1, 1.0, "%1.%2."), paragraph(1, 2.0, "%1.%2.%3."), paragraph(1, 0.0, "%1."),
                              paragraph(1, 2.0, "%1.%2.%3.")}),
            (std::vector<std::string>{"1.", "1.1.", "1.1.1.", "1.2.", "1.2.2.", "2.", "2.1."}));

  // Before any use of level 0 its placeholder renders empty and takes its dot along.
  ListMarkerState fresh(outline_numbering(std::nullopt));
  EXPECT_EQ(run(fresh, {paragraph(1, 1.0, "%1.%2.")}), (std::vector<std::string>{"1."}));
}

TEST(ResolveListMarker, InstancesShareTheirAbstractNumberingUnlessAStartIsOverridden) {
  auto defs = outline_numbering(std::nullopt);
  defs->nums.push_back(instance(2, 10));
  docx::LevelOverride restart_at_five;
  restart_at_five.ilvl = 0;
  restart_at_five.start_override = 5;
  defs->nums.push_back(instance(3, 10, {restart_at_five}));
  ListMarkerState state(defs);
  // Instances 1 and 2 advance one count, giving 1, 2 and later 3. Instance 3 overrides its start
  // and counts apart from them, 5 and then 6, even with the others in between.
  EXPECT_EQ(run(state, {paragraph(1, 0.0, "%1."), paragraph(2, 0.0, "%1."), paragraph(3, 0.0, "%1."),
                        paragraph(1, 0.0, "%1."), paragraph(3, 0.0, "%1.")}),
            (std::vector<std::string>{"1.", "2.", "5.", "3.", "6."}));
  // The shared counters are keyed by the abstract numbering; an instance with a start override
  // adds its own number after "#".
  EXPECT_EQ(state.counters.count("10"), 1u);
  EXPECT_EQ(state.counters.count("10#3"), 1u);
}

// The start is the first number shown, not the one before it, so a start of 3999 still writes one
// Roman marker before 4000 fails. A start of 0 shows nothing and is followed by 1, 1e12 is cut to
// 2147483647, the largest 32-bit integer, and -5 renders empty as 0 does.
TEST(ResolveListMarker, StartsClampAndRomanNumbersStopAt3999) {
  auto defs = std::make_shared<docx::NumberingDefinitions>();
  docx::AbstractNumbering roman;
  roman.abstract_num_id = 1;
  roman.levels = {level(0, "upperRoman", "%1.", 3999)};
  docx::AbstractNumbering zero;
  zero.abstract_num_id = 2;
  zero.levels = {level(0, "decimal", "%1)", 0)};
  docx::AbstractNumbering huge;
  huge.abstract_num_id = 3;
  huge.levels = {level(0, "decimal", "%1.", 1e12)};
  docx::AbstractNumbering negative;
  negative.abstract_num_id = 4;
  negative.levels = {level(0, "decimal", "%1.", -5)};
  defs->abstract_nums = {roman, zero, huge, negative};
  defs->nums = {instance(1, 1), instance(2, 2), instance(3, 3), instance(4, 4)};
  ListMarkerState state(defs);
  EXPECT_EQ(run(state, {paragraph(1, 0.0, "%1.", {"upperRoman"}), paragraph(1, 0.0, "%1.", {"upperRoman"}),
                        paragraph(2, 0.0, "%1)"), paragraph(2, 0.0, "%1)"), paragraph(3, 0.0, "%1."),
                        paragraph(4, 0.0, "%1.")}),
            (std::vector<std::string>{"MMMCMXCIX.", "<unwritable upperRoman 4000>", "", "1)", "2147483647.", ""}));
}

TEST(ResolveListMarker, CountersSaturateAtTheLargestInteger) {
  ListMarkerState state(nullptr);
  // Without definitions or an abstract number the key is the numId itself. Nine counters stand for
  // levels 0 to 8. The first use steps level 0 up to the maximum and the second has to stay there,
  // since signed overflow is undefined behaviour.
  state.counters["1"] = {std::numeric_limits<int64_t>::max() - 1, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(run(state, {paragraph(1, 0.0, "%1"), paragraph(1, 0.0, "%1")}),
            (std::vector<std::string>{"9223372036854775807", "9223372036854775807"}));
}

TEST(ResolveListMarker, ParagraphsThatAreNotCounted) {
  ListMarkerState state(outline_numbering(std::nullopt));
  ValueMap bullet = paragraph(1, 0.0, "\xE2\x80\xA2");
  bullet.put("listIsBullet", int64_t{1});
  ValueMap bare_bullet = paragraph(1, 0.0, std::nullopt);
  bare_bullet.put("listIsBullet", true);
  ValueMap no_numbering{{"listMarker", "12"}, {"numPr", ValueMap{{"numId", 0.0}}}};
  ValueMap not_a_map{{"listMarker", "x"}, {"numPr", "1"}};
  ValueMap none_format = paragraph(1, 0.0, "%1)", {"none"});
  ValueMap none_own = paragraph(1, 4.0, "%1.%5.", {"decimal"});
  none_own.put("listNumFmt", "none");
  // The plain level 0 paragraphs show that the others took no number: the first gets "1." after
  // nine paragraphs, and the last gets "2.". Between them, none_own shows the count of level 0
  // while its "%5." renders empty along with the dot.
  EXPECT_EQ(run(state, {bullet, bare_bullet, no_numbering, not_a_map, paragraph(1, 9.0, "%1."),
                        paragraph(1, -1.0, "%1."), paragraph(1, 2.5, "%1."), paragraph(1, Value("2.5"), "%1."),
                        none_format, paragraph(1, 0.0, "%1."), none_own, paragraph(1, 0.0, "%1.")}),
            (std::vector<std::string>{"\xE2\x80\xA2", "", "12", "x", "<none>", "<none>", "<none>", "<none>", "<none>",
                                      "1.", "1.", "2."}));
  // The numId of 0 and the numPr that is not a map must not leave counters under a key of their
  // own.
  EXPECT_EQ(state.counters.size(), 1u);
}

TEST(ResolveListMarker, PlaceholdersPastTheLevelFormatsRenderInDecimal) {
  // The paragraph's own format names its level only; a placeholder of a level the list does not
  // describe is written in decimal, not in that format.
  ListMarkerState state(nullptr);
  ValueMap first = paragraph(1, 0.0, "%1.", {"upperRoman"});
  ValueMap nested = paragraph(1, 1.0, "%1.%2.", {"upperRoman"});
  nested.put("listNumFmt", "lowerLetter");
  // The "I" comes from the one level format given; using the paragraph's own format for "%2" would
  // give "I.a." instead.
  EXPECT_EQ(run(state, {first, nested, nested}), (std::vector<std::string>{"I.", "I.1.", "I.2."}));
}

TEST(ResolveListMarker, FallsBackWithoutNumberingDefinitions) {
  ListMarkerState state(nullptr);
  ValueMap first = paragraph(4, 0.0, std::nullopt);
  first.put("listStartOverride", "4");
  ValueMap nested = paragraph(4, 2.0, std::nullopt);
  // The start override, given as a text, applies to the first use of the level only: 4, then 5.
  // The nested paragraph is at level 2 while level 1 has no count, so the fallback text ends after
  // the first level and repeats "5.".
  EXPECT_EQ(run(state, {first, first, nested}), (std::vector<std::string>{"4.", "5.", "5."}));
  EXPECT_EQ(state.started.count("4:0"), 1u);

  // Numbering continues across instances of one abstract numbering; a level without counts
  // stops the fallback.
  ListMarkerState shared(nullptr);
  ValueMap a = paragraph(7, 0.0, std::nullopt);
  a.put("listAbstractNumId", 2.5);
  ValueMap b = paragraph(8, 1.0, "%1.%2.");
  b.put("listAbstractNumId", int64_t{0});
  ValueMap c = paragraph(9, 2.0, std::nullopt);
  c.put("listAbstractNumId", 2.5);
  // a and c share the counters under "2.5" despite their different numIds, and c stops at the
  // unused level 1, leaving "1.". b counts under "0", where level 0 is unused, so its level text
  // loses "%1." and shows just its own count.
  EXPECT_EQ(run(shared, {a, c, b}), (std::vector<std::string>{"1.", "1.", "1."}));
  EXPECT_EQ(shared.counters.count("2.5"), 1u);
  EXPECT_EQ(shared.counters.count("0"), 1u);

  ListMarkerState gaps(nullptr);
  // Sets up by hand a list whose levels 0 and 2 are counted and whose level 1 is not. The "1:2"
  // entry marks level 2 of numbering 1 as already begun; its count still does not appear, because
  // the fallback ends at the gap before it.
  gaps.counters["1"] = {1, 0, 1, 0, 0, 0, 0, 0, 0};
  gaps.started.insert("1:2");
  EXPECT_EQ(run(gaps, {paragraph(1, 2.0, std::nullopt)}), (std::vector<std::string>{"1."}));
}

}  // namespace
}  // namespace qmd::structured_export::list_marker_test
