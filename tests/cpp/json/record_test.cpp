// The record framework on small records built for the test: every writer, the
// reader in its three modes, the union styles and string enums.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "json/record.hpp"

namespace qmd::json::test::record_test {

// A required number and an optional one. In an object "h" may be missing, but the array form needs
// both places because "h" is not marked defaulted: {"w":1} is read and [1] is refused with invalid
// length 1.
struct Pair {
  double w = 0;
  std::optional<double> h;
  friend bool operator==(const Pair&, const Pair&) = default;
};
inline constexpr auto describe_json(type_tag<Pair>) {
  return record<Pair>("Pair", field(&Pair::w, "w"), field(&Pair::h, "h"));
}

// Shaped like an envelope: a required list and a defaulted optional record.
struct Envelope {
  std::vector<Pair> measured;
  std::optional<Pair> options;
  friend bool operator==(const Envelope&, const Envelope&) = default;
};
// The defaulted mark lets the array form stop early: [[]] is read with no options, while [] lacks
// the required list and is refused.
inline constexpr auto describe_json(type_tag<Envelope>) {
  return record<Envelope>("Envelope", field(&Envelope::measured, "measured"),
                          field(&Envelope::options, "options").defaulted());
}

// A list that the writers leave out while it is empty.
struct Tagged {
  std::string name;
  std::vector<std::string> extras;
  friend bool operator==(const Tagged&, const Tagged&) = default;
};
// The two marks belong together. The writers leave the empty list out, and without the default the
// reader would then refuse the missing key, so such a record could not be read back.
inline constexpr auto describe_json(type_tag<Tagged>) {
  return record<Tagged>("Tagged", field(&Tagged::name, "name"),
                        field(&Tagged::extras, "extras").defaulted().left_out_when_empty());
}

// Three integer widths, each with its own range to check. Only "a" is required; [7] sets it and
// leaves the other two at 0.
struct Ints {
  uint32_t a = 0;
  int64_t b = 0;
  uint8_t c = 0;
  friend bool operator==(const Ints&, const Ints&) = default;
};
inline constexpr auto describe_json(type_tag<Ints>) {
  return record<Ints>("Ints", field(&Ints::a, "a"), field(&Ints::b, "b").defaulted(), field(&Ints::c, "c").defaulted());
}

struct TextItem {
  std::string text;
  std::optional<bool> bold;
  friend bool operator==(const TextItem&, const TextItem&) = default;
};
inline constexpr auto describe_json(type_tag<TextItem>) {
  return record<TextItem>("TextItem", field(&TextItem::text, "text"), field(&TextItem::bold, "bold"));
}
// A record without members still accepts an object with other keys and skips them, so
// {"kind":"tab","text":5} reads as a tab whatever "text" holds.
struct TabItem {
  friend bool operator==(const TabItem&, const TabItem&) = default;
};
inline constexpr auto describe_json(type_tag<TabItem>) { return record<TabItem>("TabItem"); }
struct UnknownItem {
  friend bool operator==(const UnknownItem&, const UnknownItem&) = default;
};
inline constexpr auto describe_json(type_tag<UnknownItem>) { return record<UnknownItem>("UnknownItem"); }

using Item = std::variant<TextItem, TabItem, UnknownItem>;
// The order of the alternatives matters, because a numeric tag selects by position: 1 is the tab
// and 3 is out of range. The fallback takes any other name and is written back as "unknown", so
// the name that was read is lost.
inline constexpr auto describe_json(type_tag<Item>) {
  return tagged_union<Item>("Item", "kind", variant<TextItem>("text"), variant<TabItem>("tab"),
                            fallback<UnknownItem>("unknown"));
}

// A union without a fallback, tagged by "type".
struct Strict : std::variant<TextItem, TabItem> {
  using variant::variant;
};
// Deriving from std::variant makes a distinct type, so the same two records can have another tag
// key and no fallback. An unknown tag is refused here, where Item would take it.
inline constexpr auto describe_json(type_tag<Strict>) {
  return tagged_union<Strict>("Strict", "type", variant<TextItem>("text"), variant<TabItem>("tab"));
}

struct Scalar : std::variant<Pair, double, std::string> {
  using variant::variant;
};
// The alternatives are tried in this order and the first that reads wins. An object can only be a
// Pair, a number a double and a string a string, so true matches none of them.
inline constexpr auto describe_json(type_tag<Scalar>) {
  return untagged<Scalar>("Scalar", variant<Pair>(), variant<double>(), variant<std::string>());
}

enum class BreakType { line, page, column };
inline constexpr auto describe_json(type_tag<BreakType>) {
  return string_enum<BreakType>("BreakType",
                                {{BreakType::line, "line"}, {BreakType::page, "page"}, {BreakType::column, "column"}});
}

// Single-key objects: {"text": "..."} or {"field": "..."}, and a unit "none".
struct NoRun {
  friend bool operator==(const NoRun&, const NoRun&) = default;
};
// Two alternatives have the same C++ type, so the index alone tells "text" from "field". Such a
// value has to be built with std::in_place_index, since a plain string would not say which one is
// meant.
struct LabelRun : std::variant<std::string, std::string, NoRun> {
  using variant::variant;
};
inline constexpr auto describe_json(type_tag<LabelRun>) {
  return single_key_union<LabelRun>("LabelRun", variant<std::string>("text"), variant<std::string>("field"),
                                    unit_variant<NoRun>("none"));
}

// Usize has a range and a name of its own in refusals: it holds 18446744073709551615, and a
// negative number is refused with "expected usize".
struct Indexed {
  Usize index;
  std::vector<Usize> more;
};
inline constexpr auto describe_json(type_tag<Indexed>) {
  return record<Indexed>("Indexed", field(&Indexed::index, "index"), field(&Indexed::more, "more").defaulted());
}

struct Holder {
  std::vector<Item> items;
  std::optional<BreakType> brk;
  std::map<std::string, std::vector<uint32_t>> chains;
  Value extra;
  std::optional<Strict> strict;
  friend bool operator==(const Holder&, const Holder&) = default;
};
// Being defaulted concerns reading only. Empty "chains" and "extra" are still written, as {} and
// null, while an absent "break" or "strict" is left out of the text.
inline constexpr auto describe_json(type_tag<Holder>) {
  return record<Holder>("Holder", field(&Holder::items, "items"), field(&Holder::brk, "break"),
                        field(&Holder::chains, "chains").defaulted(), field(&Holder::extra, "extra").defaulted(),
                        field(&Holder::strict, "strict"));
}

// A record that contains itself through a vector, which may be declared while its element type is
// still incomplete. It gives nesting of any depth from a single type.
struct Node {
  std::vector<Node> children;
};
inline constexpr auto describe_json(type_tag<Node>) {
  return record<Node>("Node", field(&Node::children, "children").defaulted());
}

// Turns a read into one string to compare: the record written out again, or the refusal with its
// position. Writing it out shows what was kept, so skipped keys vanish and defaults appear.
template <class T>
std::string text_outcome(std::string_view text) {
  auto r = read_json_text<T>(text);
  const std::string outcome = r.ok() ? "ok " + to_json_text(*r) : r.error().to_string();
  // Reading in one pass, without a parsed tree of the whole text, reads and refuses alike.
  auto once = read_json_text_in_one_pass<T>(text);
  // Each text case thus tests two readers: the expectation fails when they differ, even if the
  // returned outcome is the one the caller wants.
  EXPECT_EQ(once.ok() ? "ok " + to_json_text(*once) : once.error().to_string(), outcome) << "in one pass: " << text;
  return outcome;
}

// The same for a value parsed beforehand. Text that does not parse returns "bad test input", which
// matches no expected outcome, so a mistyped case fails instead of passing as a refusal.
template <class T>
std::string value_outcome(std::string_view text) {
  auto v = parse_value(text);
  if (!v.ok()) return "bad test input";
  auto r = read_json_value<T>(*v);
  const std::string outcome = r.ok() ? "ok " + to_json_text(*r) : r.error().to_string();
  // Read straight from the value, which it takes apart, as from the value copied into content.
  const Content content = value_to_content(*v);
  ReadContext ctx = ReadContext::for_content(ReadMode::value, {}, content, kMaxModelNestingDepth);
  // The codec fills an object it is handed instead of returning one, so the object is
  // value-initialised first; a member whose key is absent then holds its default and not an
  // indeterminate number.
  T twin{};
  auto read = Codec<T>::read(content, ctx, twin);
  EXPECT_EQ(read.ok() ? "ok " + to_json_text(twin) : read.error().to_string(), outcome) << "as content: " << text;
  return outcome;
}

struct Case {
  const char* text;
  const char* outcome;
};

TEST(RecordReader, TextRefusalsCarryTheReadersPositions) {
  // Columns count from 1 and mostly name the last character taken. A missing field is reported at
  // the closing brace, a duplicate at the end of the second key (column 25), and a surplus array
  // element at its first character. A map refused where a list belongs is reported one column
  // before its brace, which has not been consumed. Keys are case-sensitive, so "Measured" is
  // unknown and skipped with its value.
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"{\"measured\":[]}", "ok {\"measured\":[]}"},
      {"{\"options\":{\"w\":1}}", "missing field `measured` at line 1 column 19"},
      {"{}", "missing field `measured` at line 1 column 2"},
      {"{\"measured\":[],\"measured\":[]}", "duplicate field `measured` at line 1 column 25"},
      {"{\"measured\":[],\"Measured\":5,\"x\":{\"y\":[1]}}", "ok {\"measured\":[]}"},
      {"[]", "invalid length 0, expected struct Envelope with 2 elements at line 1 column 2"},
      {"[[]]", "ok {\"measured\":[]}"},
      {"[[],null]", "ok {\"measured\":[]}"},
      {"[[],null,1]", "trailing characters at line 1 column 10"},
      {"5", "invalid type: integer `5`, expected struct Envelope at line 1 column 1"},
      {"\"x\"", "invalid type: string \"x\", expected struct Envelope at line 1 column 3"},
      {"{\"measured\":[{\"w\":\"x\"}]}", "invalid type: string \"x\", expected f64 at line 1 column 21"},
      {"{\"measured\":[{\"w\":null}]}", "invalid type: null, expected f64 at line 1 column 22"},
      {"{\"measured\":[[1,2,3]]}", "trailing characters at line 1 column 19"},
      {"{\"measured\":[[1]]}", "invalid length 1, expected struct Pair with 2 elements at line 1 column 16"},
      {"{\"measured\":{}}", "invalid type: map, expected a sequence at line 1 column 12"},
      {"{\"measured\":[{\"w\":1,\"h\":null}]} ", "ok {\"measured\":[{\"w\":1.0}]}"},
      {"{\"measured\":[]} x", "trailing characters at line 1 column 17"},
      {"{\"measured\":[{\"w\":1e400}]}", "number out of range at line 1 column 23"},
      // A refusal earlier in the text wins over a later syntax error.
      {"{\"options\":5,\"measured\":[", "invalid type: integer `5`, expected struct Pair at line 1 column 12"},
      {"{\"measured\": 5", "invalid type: integer `5`, expected a sequence at line 1 column 14"},
      {"{\"measured\":[],\"measured\" x", "duplicate field `measured` at line 1 column 25"},
      {"{\"measured\":[{\"w\":1},", "EOF while parsing a value at line 1 column 21"},
      {"{\"measured\":[{\"w\":1}", "EOF while parsing a list at line 1 column 20"},
      {"{\"measured\":[]", "EOF while parsing an object at line 1 column 14"},
      {"{\"zz\":[1,", "EOF while parsing a value at line 1 column 9"},
      {"[[],null", "EOF while parsing a list at line 1 column 8"},
      {"[[]", "EOF while parsing a list at line 1 column 3"},
      {"[[],null,tru", "trailing characters at line 1 column 10"},
      {"{\"measured\":[{\"w\":tru", "EOF while parsing a value at line 1 column 21"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_outcome<Envelope>(c.text), c.outcome) << c.text;
}

TEST(RecordReader, ValueRefusalsHaveNoPosition) {
  // A parsed value knows its length, so an array that is too long is refused by its count of 3,
  // where the text reader meets the surplus element and reports trailing characters.
  const Case cases[] = {
      {"[]", "invalid length 0, expected struct Envelope with 2 elements"},
      {"[[],null,1]", "invalid length 3, expected fewer elements in array"},
      {"{\"options\":{\"w\":1}}", "missing field `measured`"},
      {"{\"measured\":[{\"w\":true}]}", "invalid type: boolean `true`, expected f64"},
      {"{\"measured\":[{\"w\":1.5,\"h\":2}],\"options\":[3,null]}",
       "ok {\"measured\":[{\"w\":1.5,\"h\":2.0}],\"options\":{\"w\":3.0}}"},
  };
  for (const auto& c : cases) EXPECT_EQ(value_outcome<Envelope>(c.text), c.outcome) << c.text;
}

TEST(RecordReader, IntegersAreRangeChecked) {
  // An integer outside the range is an invalid value, while any number written with a fraction is
  // an invalid type, even 3.0. The failing values lie just past the limits: 4294967296 is 2^32 and
  // 256 is 2^8.
  const Case cases[] = {
      {"{\"a\":4294967295,\"b\":-9223372036854775808,\"c\":255}",
       "ok {\"a\":4294967295,\"b\":-9223372036854775808,\"c\":255}"},
      {"{\"a\":-1}", "invalid value: integer `-1`, expected u32"},
      {"{\"a\":4294967296}", "invalid value: integer `4294967296`, expected u32"},
      {"{\"a\":1.5}", "invalid type: floating point `1.5`, expected u32"},
      {"{\"a\":3.0}", "invalid type: floating point `3.0`, expected u32"},
      {"{\"a\":1,\"c\":256}", "invalid value: integer `256`, expected u8"},
      {"{\"a\":1,\"b\":18446744073709551615}", "invalid value: integer `18446744073709551615`, expected i64"},
      {"{\"a\":1,\"b\":null}", "invalid type: null, expected i64"},
      {"[7]", "ok {\"a\":7,\"b\":0,\"c\":0}"},
  };
  for (const auto& c : cases) EXPECT_EQ(value_outcome<Ints>(c.text), c.outcome) << c.text;
}

TEST(Unions, InternallyTaggedWithFallback) {
  // The tag may stand anywhere in an object but comes first in an array, where the remaining
  // elements fill the record by position. Lengths leave the tag out: ["text","a",null,1] is
  // refused with length 3 against 2. At the top of a text these refusals carry no position.
  const Case cases[] = {
      {"{\"text\":\"a\",\"kind\":\"text\"}", "ok {\"kind\":\"text\",\"text\":\"a\"}"},
      {"{\"kind\":\"tab\",\"text\":5}", "ok {\"kind\":\"tab\"}"},
      {"{\"kind\":\"Tab\",\"x\":[1]}", "ok {\"kind\":\"unknown\"}"},
      {"[\"text\",\"a\",true]", "ok {\"kind\":\"text\",\"text\":\"a\",\"bold\":true}"},
      {"[\"tab\"]", "ok {\"kind\":\"tab\"}"},
      {"[\"zzz\",1]", "invalid length 1, expected 0 elements in sequence"},
      {"[\"text\",\"a\",null,1]", "invalid length 3, expected 2 elements in sequence"},
      {"{}", "missing field `kind`"},
      {"[]", "missing field `kind`"},
      {"{\"kind\":\"tab\",\"kind\":\"tab\"}", "duplicate field `kind`"},
      {"{\"kind\":null}", "invalid type: null, expected variant identifier"},
      {"{\"kind\":1}", "ok {\"kind\":\"tab\"}"},
      {"{\"kind\":3}", "invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {"5", "invalid type: integer `5`, expected internally tagged enum Item"},
      {"{\"kind\":\"text\"}", "missing field `text`"},
      {"{\"kind\":\"text\",\"text\":\"a\",\"text\":\"b\"}", "duplicate field `text`"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_outcome<Item>(c.text), c.outcome) << c.text;
}

TEST(Unions, FailuresInsideUnionsTakeTheEnclosingPosition) {
  // A union's refusal takes its place from the reader around it. In the first case the item ends
  // at column 25, but the refusal stands at 26, the bracket that closes the list.
  const Case cases[] = {
      {"{\"items\":[{\"kind\":\"text\"}]}", "missing field `text` at line 1 column 26"},
      {"{\"items\":[{\"kind\":\"text\"}, {}]}", "missing field `text` at line 1 column 27"},
      {"{\"items\":[],\"strict\":{\"type\":\"x\"}}",
       "unknown variant `x`, expected `text` or `tab` at line 1 column 34"},
      {"{\"items\":[],\"strict\":{\"type\":\"tab\"},\"break\":\"page\"}",
       "ok {\"items\":[],\"break\":\"page\",\"chains\":{},\"extra\":null,\"strict\":{\"type\":\"tab\"}}"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_outcome<Holder>(c.text), c.outcome) << c.text;
}

TEST(Unions, UntaggedTriesAlternativesInOrder) {
  // When no alternative fits, their own reasons are dropped: {"h":1} fails as a Pair for want of
  // "w", yet only the general message is given. The 2 returns as 2.0 because it was read as a
  // double.
  const Case cases[] = {
      {"{\"w\":1}", "ok {\"w\":1.0}"},
      {"2", "ok 2.0"},
      {"\"s\"", "ok \"s\""},
      {"true", "data did not match any variant of untagged enum Scalar"},
      {"{\"h\":1}", "data did not match any variant of untagged enum Scalar"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_outcome<Scalar>(c.text), c.outcome) << c.text;
}

TEST(Unions, SingleKeyObjects) {
  // A unit alternative may be a bare name or a key with null, and is written as the bare name. An
  // alternative with a payload needs the object form, which must have exactly one key, so both {}
  // and two keys are refused.
  const Case cases[] = {
      {"{\"text\":\"a\"}", "ok {\"text\":\"a\"}"},
      {"{\"field\":\"PAGE\"}", "ok {\"field\":\"PAGE\"}"},
      {"\"none\"", "ok \"none\""},
      {"{\"none\":null}", "ok \"none\""},
      {"{\"none\":1}", "invalid type: integer `1`, expected unit"},
      {"\"text\"", "invalid type: unit variant, expected newtype variant"},
      {"{}", "invalid value: map, expected map with a single key"},
      {"{\"text\":\"a\",\"field\":\"b\"}", "invalid value: map, expected map with a single key"},
      {"{\"run\":\"a\"}", "unknown variant `run`, expected one of `text`, `field`, `none`"},
      {"{\"text\":5}", "invalid type: integer `5`, expected a string"},
      {"5", "invalid type: integer `5`, expected string or map"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_outcome<LabelRun>(c.text), c.outcome) << c.text;
  // The payload type is the same in both lines; the index picks the key that is written.
  EXPECT_EQ(to_json_text(LabelRun{std::in_place_index<1>, "x"}), "{\"field\":\"x\"}");
  EXPECT_EQ(value_to_text(to_json_value(LabelRun{std::in_place_index<0>, "x"})), "{\"text\":\"x\"}");
}

TEST(RecordReader, IndexSizedIntegers) {
  EXPECT_EQ(value_outcome<Indexed>("{\"index\":18446744073709551615}"), "ok {\"index\":18446744073709551615,\"more\":[]}");
  EXPECT_EQ(value_outcome<Indexed>("{\"index\":-1}"), "invalid value: integer `-1`, expected usize");
  EXPECT_EQ(value_outcome<Indexed>("{\"index\":1,\"more\":[2.0]}"), "invalid type: floating point `2.0`, expected usize");
}

TEST(StringEnums, NamesAndTheirRefusals) {
  // A name may also come as a single key with null, and is written back as a plain string. Names
  // are case-sensitive. Unlike the union refusals at the top of a text, these carry a position.
  const Case cases[] = {
      {"\"page\"", "ok \"page\""},
      {"{\"column\":null}", "ok \"column\""},
      {"\"Page\"", "unknown variant `Page`, expected one of `line`, `page`, `column` at line 1 column 6"},
      {"{}", "invalid value: map, expected map with a single key at line 1 column 2"},
      {"{\"page\":1}", "invalid type: integer `1`, expected unit at line 1 column 9"},
      {"5", "invalid type: integer `5`, expected string or map at line 1 column 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_outcome<BreakType>(c.text), c.outcome) << c.text;
}

TEST(Writers, ValueFormSortsKeysAndTextKeepsDeclarationOrder) {
  Holder h;
  h.items = {TextItem{"a\"\n", true}, TabItem{}};
  h.brk = BreakType::column;
  h.chains = {{"k", {1, 2}}};
  // The keys are given as z, a and come out as a, z even in the text form: declaration order holds
  // for a record's members, while a free value is an Object with sorted keys.
  h.extra = Value(make_object({{"z", 1}, {"a", Value()}}));
  EXPECT_EQ(to_json_text(h),
            "{\"items\":[{\"kind\":\"text\",\"text\":\"a\\\"\\n\",\"bold\":true},{\"kind\":\"tab\"}],"
            "\"break\":\"column\",\"chains\":{\"k\":[1,2]},\"extra\":{\"a\":null,\"z\":1}}");
  EXPECT_EQ(value_to_text(to_json_value(h)),
            "{\"break\":\"column\",\"chains\":{\"k\":[1,2]},\"extra\":{\"a\":null,\"z\":1},"
            "\"items\":[{\"bold\":true,\"kind\":\"text\",\"text\":\"a\\\"\\n\"},{\"kind\":\"tab\"}]}");
}

TEST(Writers, ListsLeftOutWhenEmpty) {
  EXPECT_EQ(to_json_text(Tagged{"a", {}}), R"({"name":"a"})");
  EXPECT_EQ(to_json_value(Tagged{"a", {}}).as_object().size(), 1u);
  // The size counts the omitted list as nothing: {"name":"a"} is 12 bytes.
  EXPECT_EQ(json_size(Tagged{"a", {}}), 12u);
  EXPECT_EQ(to_json_text(Tagged{"a", {"x"}}), R"({"name":"a","extras":["x"]})");
  EXPECT_EQ(*read_json_text<Tagged>(R"({"name":"a"})"), (Tagged{"a", {}}));
  // The default covers a missing key only; an explicit null is still read as a list and refused.
  EXPECT_EQ(read_json_text<Tagged>(R"({"name":"a","extras":null})").error().message,
            "invalid type: null, expected a sequence");
}

TEST(Writers, NonFiniteNumbersAreNullAndReadBackAbsent) {
  // A present NaN is written as null, unlike an absent optional, which is left out.
  Pair p{std::numeric_limits<double>::infinity(), std::nan("")};
  EXPECT_EQ(to_json_text(p), "{\"w\":null,\"h\":null}");
  // The text written above could not be read back, since "w" is required and refuses null. A
  // finite "w" is used to show that the null "h" comes back empty.
  auto back = read_json_text<Pair>("{\"w\":1,\"h\":null}");
  ASSERT_TRUE(back.ok());
  EXPECT_FALSE(back->h.has_value());
}

TEST(Writers, MeasuredSizeEqualsWrittenSizeAndBudgetStopsPastTheLimit) {
  Holder h;
  // The string mixes bytes that need escapes with DEL and a two-byte character, so a size that
  // counted raw bytes would come out too small.
  h.items = {TextItem{std::string("q\"\t\x01\x7f\xc3\xa9", 7), std::nullopt}, UnknownItem{}};
  h.chains = {{"\x1f", {4294967295u}}};
  h.strict = Strict{TabItem{}};
  const std::string text = to_json_text(h);
  EXPECT_EQ(json_size(h), text.size());
  // The limit is inclusive: a budget of exactly the text's size is enough, and its count ends at
  // that size.
  ByteBudget exact{0, text.size()};
  EXPECT_TRUE(write_json_budgeted(h, exact));
  EXPECT_EQ(exact.count, text.size());
  ByteBudget short_by_one{0, text.size() - 1};
  EXPECT_FALSE(write_json_budgeted(h, short_by_one));
  EXPECT_EQ(short_by_one.count, text.size());  // the failing write was the closing brace
  EXPECT_EQ(string_json_size("\"\t\x01"), 12u);
}

TEST(RecordReader, DepthIsBoundedForValuesBuiltOutsideTheTextReader) {
  Value v = Value(Object{});
  // Each round wraps the value in an array and an object, adding two levels, so half the limit
  // plus one more round goes past it. Built in memory, the value never meets the depth check of
  // the text parser, and the record reader must refuse it by itself.
  for (int i = 0; i < kMaxModelNestingDepth / 2 + 1; ++i) {
    Object o;
    o.put("children", Value(Array{v}));
    v = Value(std::move(o));
  }
  auto r = read_json_value<Node>(v);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "recursion limit exceeded");
}

// In a record's table a list or optional of a type with a table is the engine's walker
// (json::codec_of); read or written whole, it is its own codec. text_outcome and value_outcome
// read each case both ways, and here both write the same bytes and values.
template <class T>
std::string both_written(const T& v) {
  std::string text;
  TextSink sink{text};
  ByteSink bytes(sink);
  EXPECT_TRUE(codec_write(codec_of<T>(), bytes, &v));
  EXPECT_EQ(text, to_json_text(v));
  EXPECT_EQ(codec_to_value(codec_of<T>(), &v), to_json_value(v));
  EXPECT_EQ(codec_expecting(codec_of<T>()), Codec<T>::expecting());
  return text;
}

TEST(Holders, ListsAndOptionalsOfRecordsWalkedByTheEngineAsByTheirOwnCodecs) {
  EXPECT_EQ(codec_of<std::vector<Pair>>().kind, TypeCodec::Kind::list);
  EXPECT_EQ(codec_of<std::optional<Pair>>().kind, TypeCodec::Kind::optional);
  // A box is walked like an optional, whatever it holds: when empty it stands for null, as the
  // item cases below show.
  EXPECT_EQ(codec_of<Boxed<std::vector<Item>>>().kind, TypeCodec::Kind::optional);
  EXPECT_EQ(codec_of<std::vector<std::optional<Strict>>>().kind, TypeCodec::Kind::list);

  EXPECT_EQ(both_written(std::vector<Pair>{}), "[]");
  EXPECT_EQ(both_written(std::vector<Pair>{{1, {}}, {2, 3}}), R"([{"w":1.0},{"w":2.0,"h":3.0}])");
  EXPECT_EQ(both_written(std::optional<Pair>{}), "null");
  EXPECT_EQ(both_written(std::optional<Pair>{Pair{4, {}}}), R"({"w":4.0})");
  EXPECT_EQ(both_written(Boxed<std::vector<Item>>{std::vector<Item>{TabItem{}, TextItem{"a", true}}}),
            R"([{"kind":"tab"},{"kind":"text","text":"a","bold":true}])");
  EXPECT_EQ(both_written(std::vector<std::optional<Strict>>{std::nullopt, Strict{TabItem{}}}), R"([null,{"type":"tab"}])");
  Node tree;
  // The tree has one leaf and one node with a child. Empty lists appear as [] because "children"
  // is defaulted for reading but not marked to be left out when empty.
  tree.children.resize(2);
  tree.children[1].children.resize(1);
  EXPECT_EQ(both_written(tree.children), R"([{"children":[]},{"children":[{"children":[]}]}])");

  // A map in place of the list is refused at column 0, before its brace is consumed, while null
  // has been read through column 4. The elements keep the rules of Pair, so [2,3] is read by
  // position and [2,3,4] fails at its third element.
  const Case lists[] = {
      {"[]", "ok []"},
      {"[{\"w\":1},[2,3]]", "ok [{\"w\":1.0},{\"w\":2.0,\"h\":3.0}]"},
      {"{}", "invalid type: map, expected a sequence at line 1 column 0"},
      {"null", "invalid type: null, expected a sequence at line 1 column 4"},
      {"[{\"w\":1},5]", "invalid type: integer `5`, expected struct Pair at line 1 column 10"},
      {"[{\"w\":1},[2,3,4]]", "trailing characters at line 1 column 15"},
      {"[{\"h\":1}]", "missing field `w` at line 1 column 8"},
      {"[{\"w\":1}", "EOF while parsing a list at line 1 column 8"},
      {"[{\"w\":1},", "EOF while parsing a value at line 1 column 9"},
  };
  for (const auto& c : lists) EXPECT_EQ(text_outcome<std::vector<Pair>>(c.text), c.outcome) << c.text;
  // The optional adds only the null case. Any other value is read as the Pair itself, so refusals
  // name Pair and not an optional.
  const Case optionals[] = {
      {"null", "ok null"},
      {"{\"w\":1}", "ok {\"w\":1.0}"},
      {"[1]", "invalid length 1, expected struct Pair with 2 elements at line 1 column 3"},
      {"\"x\"", "invalid type: string \"x\", expected struct Pair at line 1 column 3"},
      {"{\"w\":null}", "invalid type: null, expected f64 at line 1 column 9"},
  };
  for (const auto& c : optionals) EXPECT_EQ(text_outcome<std::optional<Pair>>(c.text), c.outcome) << c.text;
  // The box passes everything but null to the list inside it. The missing "text" is reported at
  // column 17, the bracket after the item, as in any list of unions.
  const Case items[] = {
      {"[{\"kind\":\"tab\"},{\"kind\":\"what\"}]", "ok [{\"kind\":\"tab\"},{\"kind\":\"unknown\"}]"},
      {"null", "ok null"},
      {"[{\"kind\":\"text\"}]", "missing field `text` at line 1 column 17"},
      {"{\"kind\":\"tab\"}", "invalid type: map, expected a sequence at line 1 column 0"},
  };
  for (const auto& c : items) EXPECT_EQ(text_outcome<Boxed<std::vector<Item>>>(c.text), c.outcome) << c.text;
  // In the third case the inner array is the positional form of a Pair, so its null meets "w",
  // which must be a number.
  const Case values[] = {
      {"[{\"w\":1},5]", "invalid type: integer `5`, expected struct Pair"},
      {"[{\"w\":1},[2,3,4]]", "invalid length 3, expected fewer elements in array"},
      {"[[null,{\"type\":\"tab\"}]]", "invalid type: null, expected f64"},
      {"{}", "invalid type: map, expected a sequence"},
  };
  for (const auto& c : values) EXPECT_EQ(value_outcome<std::vector<Pair>>(c.text), c.outcome) << c.text;
  EXPECT_EQ(value_outcome<std::vector<std::optional<Strict>>>("[null,{\"type\":\"tab\"}]"), R"(ok [null,{"type":"tab"}])");
  EXPECT_EQ(value_outcome<std::optional<Pair>>("null"), "ok null");
  EXPECT_EQ(value_outcome<std::optional<Pair>>("true"), "invalid type: boolean `true`, expected struct Pair");
}

}  // namespace qmd::json::test::record_test

namespace qmd::json::test::record_test {

// A record whose tagged union stands in its own object, as an inline carries
// its kind, and one that lends its unknown keys to a flattened record.
struct Inline {
  std::string id;
  std::optional<std::vector<std::string>> marks;
  Item content;
  friend bool operator==(const Inline&, const Inline&) = default;
};
// The union has no key of its own: its tag and members stand among those of the record. "marks" is
// written as null when absent, where an unmarked optional would be left out.
inline constexpr auto describe_json(type_tag<Inline>) {
  return record<Inline>("Inline", field(&Inline::id, "id"), field(&Inline::marks, "marks").null_when_absent(),
                        flatten(&Inline::content));
}

struct RunProps {
  std::optional<bool> bold;
  std::optional<double> size;
  friend bool operator==(const RunProps&, const RunProps&) = default;
};
inline constexpr auto describe_json(type_tag<RunProps>) {
  return record<RunProps>("RunProps", field(&RunProps::bold, "bold"), field(&RunProps::size, "size"));
}
struct TextRun {
  std::string text;
  RunProps props;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};
// All members of RunProps are optional, so a run without any formatting keys still reads. The text
// form writes them after "text", in the same object.
inline constexpr auto describe_json(type_tag<TextRun>) {
  return record<TextRun>("TextRun", field(&TextRun::text, "text"), flatten(&TextRun::props));
}

TEST(Flatten, TaggedUnionInTheParentsObject) {
  const Inline in{"i1", std::nullopt, TextItem{"hi", std::nullopt}};
  EXPECT_EQ(to_json_text(in), "{\"id\":\"i1\",\"marks\":null,\"kind\":\"text\",\"text\":\"hi\"}");
  EXPECT_EQ(value_to_text(to_json_value(in)), "{\"id\":\"i1\",\"kind\":\"text\",\"marks\":null,\"text\":\"hi\"}");
  EXPECT_EQ(json_size(in), to_json_text(in).size());
  // The record's own fields are checked before the flattened union: {"kind":"text"} lacks both
  // "id" and "text", and "id" is named. A second "id" is refused at that key, in column 14, but a
  // second "kind" only at the closing brace, in column 36. The array form is refused because
  // flattened members have no fixed places.
  const Case cases[] = {
      {"{\"kind\":\"tab\",\"id\":\"x\",\"zz\":1}", "ok {\"id\":\"x\",\"marks\":null,\"kind\":\"tab\"}"},
      {"{\"id\":\"x\"}", "missing field `kind` at line 1 column 10"},
      {"{\"kind\":\"text\"}", "missing field `id` at line 1 column 15"},
      {"{\"id\":\"x\",\"kind\":\"text\"}", "missing field `text` at line 1 column 24"},
      {"{\"id\":\"x\",\"id\":\"y\",\"kind\":\"tab\"}", "duplicate field `id` at line 1 column 14"},
      {"{\"id\":\"x\",\"kind\":\"tab\",\"kind\":\"tab\"}", "duplicate field `kind` at line 1 column 36"},
      {"[\"x\",null,\"tab\"]", "invalid type: sequence, expected struct Inline at line 1 column 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_outcome<Inline>(c.text), c.outcome) << c.text;
}

TEST(Flatten, UnknownKeysAreOfferedToTheFlattenedRecord) {
  // A key unknown to both records, like "other", is skipped. The bad "size" stands first in its
  // text but is refused at column 25, the closing brace, once the outer record has been read
  // through.
  const Case cases[] = {
      {"{\"text\":\"a\",\"bold\":true,\"other\":[1]}", "ok {\"text\":\"a\",\"bold\":true}"},
      {"{\"size\":\"big\",\"text\":\"a\"}", "invalid type: string \"big\", expected f64 at line 1 column 25"},
      {"[\"a\"]", "invalid type: sequence, expected struct TextRun at line 1 column 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_outcome<TextRun>(c.text), c.outcome) << c.text;
}

}  // namespace qmd::json::test::record_test

namespace qmd::json::test::record_test {

// value -> compact text -> read -> value over generated holders of every union style.
TEST(RoundTrip, GeneratedRecordsOfEveryUnionStyle) {
  // The fixed seed makes the same 300 rounds on each run, so a failure can be repeated. Adding or
  // reordering draws changes the cases that follow.
  std::mt19937 rng(7);
  auto pick = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  auto text = [&] {
    static const char* kTexts[] = {"", "a", "q\"\\\n", "\xc3\xa9", "\x01\x1f"};
    return std::string(kTexts[pick(5)]);
  };
  for (int round = 0; round < 300; ++round) {
    Holder h;
    for (uint32_t i = pick(4); i > 0; --i) {
      switch (pick(3)) {
        // Half of the items have no "bold", and the rest split between true and false, so absence
        // is tested apart from false.
        case 0: h.items.push_back(TextItem{text(), pick(2) ? std::optional<bool>(pick(2) == 1) : std::nullopt}); break;
        case 1: h.items.push_back(TabItem{}); break;
        default: h.items.push_back(UnknownItem{}); break;
      }
    }
    // The cast relies on the three enumerators having the values 0 to 2; another enumerator would
    // need a larger bound here to be drawn.
    if (pick(2)) h.brk = static_cast<BreakType>(pick(3));
    // The key may repeat within a round, in which case the later list replaces the earlier one and
    // the map has fewer entries than draws.
    for (uint32_t i = pick(3); i > 0; --i) h.chains[text()] = {static_cast<uint32_t>(rng()), pick(9)};
    // Dividing by 7 mostly gives long fractions, so the round trip depends on the writer giving
    // enough digits to restore the exact double.
    if (pick(2)) h.extra = Value(make_object({{text(), Value(static_cast<double>(rng()) / 7)}}));
    if (pick(2)) h.strict = pick(2) ? Strict{TabItem{}} : Strict{TextItem{text(), std::nullopt}};
    const std::string t = to_json_text(h);
    ASSERT_EQ(json_size(h), t.size());
    auto back = read_json_text<Holder>(t);
    ASSERT_TRUE(back.ok()) << back.error().to_string() << " " << t;
    EXPECT_EQ(*back, h) << t;
    // The value form sorts its keys, so this also shows that reading does not depend on the order
    // of the members.
    auto from_value = read_json_value<Holder>(to_json_value(h));
    ASSERT_TRUE(from_value.ok()) << from_value.error().to_string();
    EXPECT_EQ(*from_value, h);

    const Scalar s = pick(3) == 0 ? Scalar{Pair{1.5, std::nullopt}} : pick(2) ? Scalar{2.25} : Scalar{text()};
    auto s_back = read_json_text<Scalar>(to_json_text(s));
    ASSERT_TRUE(s_back.ok());
    EXPECT_EQ(*s_back, s);
    const LabelRun l = pick(3) == 0 ? LabelRun{NoRun{}} : LabelRun{std::in_place_index<1>, text()};
    auto l_back = read_json_value<LabelRun>(to_json_value(l));
    ASSERT_TRUE(l_back.ok());
    // Only the chosen alternative is compared: "field" must come back as index 1, although index 0
    // holds the same type.
    EXPECT_EQ(l_back->index(), l.index());
  }
}

}  // namespace qmd::json::test::record_test

namespace qmd::json::test::record_test {

// Two alternatives that both descend into the same children: without a bound
// every level would double the work of the one below.
struct Twice;
// Tried first, this alternative reads all its children before it finds that "name" is missing, and
// then the second alternative reads them again.
struct WithName {
  std::vector<Twice> children;
  std::string name;
};
struct Plain {
  std::vector<Twice> children;
};
// The vectors above need only the forward declaration; the variant must come after both records,
// which it holds by value.
struct Twice : std::variant<WithName, Plain> {
  using variant::variant;
};
inline constexpr auto describe_json(type_tag<WithName>) {
  return record<WithName>("WithName", field(&WithName::children, "children"), field(&WithName::name, "name"));
}
inline constexpr auto describe_json(type_tag<Plain>) {
  return record<Plain>("Plain", field(&Plain::children, "children"));
}
// The named record must come first. Plain skips unknown keys, so tried first it would accept a
// named object and drop its name.
inline constexpr auto describe_json(type_tag<Twice>) {
  return untagged<Twice>("Twice", variant<WithName>(), variant<Plain>());
}

// Builds objects without any "name", so that the first alternative fails at each level. Depth 2
// gives {"children":[{"children":[]}]}.
std::string nested_children(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "{\"children\":[";
  for (int i = 0; i < depth; ++i) s += "]}";
  return s;
}

TEST(Unions, UntaggedRetriesStayLinearInTheInput) {
  // Six levels need about 2^6 = 64 attempts, which must still be allowed: the bound may not refuse
  // shallow input that is valid.
  EXPECT_TRUE(read_json_text<Twice>(nested_children(6)).ok());
  // 2^60 attempts without the bound; refused quickly with it.
  auto r = read_json_text<Twice>(nested_children(60));
  ASSERT_FALSE(r.ok());
  // Running into the bound reads like an ordinary mismatch; the message does not mention a limit.
  EXPECT_EQ(r.error().message, "data did not match any variant of untagged enum Twice");
}

// The value form gathers each level's members in a buffer kept for the next value: a value
// nested past the levels kept, written again after a shallow one, still matches its text form.
TEST(ValueForm, NestingPastTheKeptBuffersWritesAlike) {
  // Alternating the depths writes a shallow value after a deep one and the reverse, so members
  // left over in a buffer from the value before would show up in the result.
  for (const int depth : {3, 100, 3, 100}) {
    Twice v = Plain{};
    for (int i = 0; i < depth; ++i) v = WithName{{std::move(v)}, "level" + std::to_string(i)};
    // The two forms can be compared directly only because "children" and "name" are declared in
    // sorted order; otherwise the value form would order them differently.
    EXPECT_EQ(value_to_text(to_json_value(v)), to_json_text(v)) << depth;
  }
}

}  // namespace qmd::json::test::record_test

namespace qmd::json::test::record_test {

// Unions read in one pass: a value whose tag comes first is read straight from the text, any
// other value, and any refusal, by the reader of the value parsed whole; text_outcome holds the
// two roads to the same records and the same refusals at the same places.
struct BoxedRun {
  std::string text;
  Boxed<RunProps> props;
  friend bool operator==(const BoxedRun&, const BoxedRun&) = default;
};
// The flattened member is a box, so it can be empty as a whole: with only "bold":null given
// nothing is set, and the run reads back equal to one without formatting keys.
inline constexpr auto describe_json(type_tag<BoxedRun>) {
  return record<BoxedRun>("BoxedRun", field(&BoxedRun::text, "text"), flatten(&BoxedRun::props));
}
// Puts a list of unions and a record of integers inside one alternative, so nested refusals and
// range checks are also met beneath a union.
struct Group {
  std::vector<Item> items;
  Ints counts;
  friend bool operator==(const Group&, const Group&) = default;
};
inline constexpr auto describe_json(type_tag<Group>) {
  return record<Group>("Group", field(&Group::items, "items"), field(&Group::counts, "counts").defaulted());
}
struct Piece : std::variant<TextRun, BoxedRun, Group, UnknownItem> {
  using variant::variant;
};
// The "text" and "boxed" records have the same keys, so the tag alone tells them apart. Read
// straight from the text, this union takes its tag by name only, while the items nested in a group
// still accept an index: {"kind":1} is a tab there.
inline constexpr auto describe_json(type_tag<Piece>) {
  return tagged_union<Piece>("Piece", "kind", variant<TextRun>("text"), variant<BoxedRun>("boxed"),
                             variant<Group>("group"), fallback<UnknownItem>("unknown"))
      .tags_by_name_when_direct();
}

TEST(OnePass, UnionsReadStraightOrParsedReadAlike) {
  // The cases are lists, so each union has a reader around it and its refusals carry a position. A
  // second "kind" is refused where it is met, at column 33, while a second "bold" belongs to the
  // flattened record and is reported at column 53, the bracket that closes the list.
  const Case cases[] = {
      {R"([{"kind":"text","text":"a\"\u00e9","bold":true,"size":2}])",
       R"(ok [{"kind":"text","text":"a\"é","bold":true,"size":2.0}])"},
      {R"([{"text":"a","kind":"text","size":-0.0}])", R"(ok [{"kind":"text","text":"a","size":-0.0}])"},
      {R"([{"kind":"text","text":"a","kind":"text"}])", "duplicate field `kind` at line 1 column 33"},
      // The record's own refusals come before its flattened member's, wherever they stand.
      {R"([{"kind":"text","size":"x"}])", "missing field `text` at line 1 column 28"},
      {R"([{"kind":"text","size":"x","text":"a"}])",
       "invalid type: string \"x\", expected f64 at line 1 column 39"},
      {R"([{"kind":"text","text":"a","bold":true,"bold":false}])", "duplicate field `bold` at line 1 column 53"},
      {R"([["text","a"]])", "invalid type: sequence, expected struct TextRun at line 1 column 14"},
      // A box whose keys write nothing stays empty.
      {R"([{"kind":"boxed","text":"a","bold":null},{"kind":"boxed","size":1,"text":"b"}])",
       R"(ok [{"kind":"boxed","text":"a"},{"kind":"boxed","text":"b","size":1.0}])"},
      {R"([{"kind":"zz","a":[1,{"b":"\n"}],"kinds":1},["yy"]])", R"(ok [{"kind":"unknown"},{"kind":"unknown"}])"},
      {R"([{"kind":"zz","a":1,"kind":"text"}])", "duplicate field `kind` at line 1 column 26"},
      {R"([["yy",1]])", "invalid length 1, expected 0 elements in sequence at line 1 column 10"},
      {R"([{"kind":"text","text":"a\q"}])", "invalid escape at line 1 column 27"},
      {R"([{"kind":"text","text":"a"},{"kind":"text","text":"b"])", "expected `,` or `}` at line 1 column 54"},
      // Straight from the text the tag is a name; inside a union's value an index selects.
      {R"([{"kind":0,"text":"a"}])", "invalid type: integer `0`, expected variant identifier at line 1 column 10"},
      {R"([{"kind":"group","items":[{"kind":1},["text","b",null]],"counts":{"a":7,"c":255}}])",
       R"(ok [{"kind":"group","items":[{"kind":"tab"},{"kind":"text","text":"b"}],"counts":{"a":7,"b":0,"c":255}}])"},
      {R"([{"kind":"group","items":[{"kind":"text"}]}])", "missing field `text` at line 1 column 44"},
      {R"([{"kind":"group","items":[],"counts":{"a":-1}}])",
       "invalid value: integer `-1`, expected u32 at line 1 column 47"},
      {R"([{"kind":"group","items":[],"counts":{"a":1,"c":256}}])",
       "invalid value: integer `256`, expected u8 at line 1 column 54"},
      {R"([{"kind":"group","items":[],"counts":{"a":1.0}}])",
       "invalid type: floating point `1.0`, expected u32 at line 1 column 48"},
      {R"([{"kind":"group","items":[],"counts":{"a":4294967295,"b":-9223372036854775808}}])",
       R"(ok [{"kind":"group","items":[],"counts":{"a":4294967295,"b":-9223372036854775808,"c":0}}])"},
  };
  // The expected text checks one reader; the comparison with the one-pass reader happens inside
  // text_outcome, so a case that fails there alone is reported with "in one pass".
  for (const auto& c : cases) EXPECT_EQ(text_outcome<std::vector<Piece>>(c.text), c.outcome) << c.text;
}

}  // namespace qmd::json::test::record_test
