/*
 * Pins down how JSON text is read: which texts are refused and at what position, and what values,
 * number kinds and byte offsets come out of the accepted ones. Most checks turn a result into a
 * string, so that a refusal and an accepted value can be compared in the same way. Decimals are
 * measured against std::from_chars instead of a table. The last test reads the same object twice,
 * once step by step through a TextCursor and once whole through parse_content, and requires both
 * walks to write the same line.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "json/content.hpp"
#include "json/text_cursor.hpp"
#include "json/value_writer.hpp"

namespace qmd::json::text_reader_test {
namespace {

// Folds both outcomes into one string. The "ok: " prefix keeps an accepted value from passing for
// a refusal, and a case that expected an error then fails showing what was read instead.
std::string read_error(std::string_view text) {
  auto r = parse_value(text);
  if (r.ok()) return "ok: " + value_to_text(*r);
  return r.error().to_string();
}

// Pairs an input with the exact string read_error must give, which may also be an "ok: " result.
// The text is a C string, so it ends at its first NUL byte and a case cannot contain one.
struct ErrorCase {
  const char* text;
  const char* error;
};

// Each refusal of the text reader, with the position it reports.
const ErrorCase kErrorCases[] = {
    {"", "EOF while parsing a value at line 1 column 0"},
    {"   ", "EOF while parsing a value at line 1 column 3"},
    {"\n\n", "EOF while parsing a value at line 3 column 0"},
    {"[", "EOF while parsing a list at line 1 column 1"},
    {"[1", "EOF while parsing a list at line 1 column 2"},
    {"[1,", "EOF while parsing a value at line 1 column 3"},
    {"{", "EOF while parsing an object at line 1 column 1"},
    {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
    {"{\"a\":", "EOF while parsing a value at line 1 column 5"},
    {"\"abc", "EOF while parsing a string at line 1 column 4"},
    {"{\"a\" 1}", "expected `:` at line 1 column 6"},
    {"[1 2]", "expected `,` or `]` at line 1 column 4"},
    {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
    {"nul", "EOF while parsing a value at line 1 column 3"},
    {"nulx", "expected ident at line 1 column 4"},
    {"tru", "EOF while parsing a value at line 1 column 3"},
    {"x", "expected value at line 1 column 1"},
    {"[1,]", "trailing comma at line 1 column 4"},
    {"{\"a\":1,}", "trailing comma at line 1 column 8"},
    {"{1:2}", "key must be a string at line 1 column 2"},
    {"1 2", "trailing characters at line 1 column 3"},
    {"{}x", "trailing characters at line 1 column 3"},
    {"01", "invalid number at line 1 column 2"},
    {"-", "EOF while parsing a value at line 1 column 1"},
    {"-x", "invalid number at line 1 column 2"},
    {"1.", "EOF while parsing a value at line 1 column 2"},
    {"1.x", "invalid number at line 1 column 3"},
    {"1e", "EOF while parsing a value at line 1 column 2"},
    {"1e+x", "invalid number at line 1 column 4"},
    {"1e400", "number out of range at line 1 column 5"},
    {"\"\\x\"", "invalid escape at line 1 column 3"},
    {"\"\\u12G4\"", "invalid escape at line 1 column 7"},
    {"\"\\u12", "EOF while parsing a string at line 1 column 5"},
    {"\"\\uDC00\"", "lone leading surrogate in hex escape at line 1 column 7"},
    {"\"\\uD800x\"", "unexpected end of hex escape at line 1 column 8"},
    {"\"\\uD800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
    {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
    {"\"\xff\"", "invalid unicode code point at line 1 column 3"},
    {"[1,\n  x]", "expected value at line 2 column 3"},
};

TEST(TextReader, RefusalsAndPositions) {
  for (const auto& c : kErrorCases) EXPECT_EQ(read_error(c.text), c.error) << c.text;
}

// Members come back sorted by key, and the last of two equal keys wins. Integers beyond 64 bits
// become floating: 18446744073709551615 stays whole, one more does not. "-0" becomes floating too,
// as no integer holds a negative zero. An exponent too small gives 0.0, whereas 1e400 is refused
// as out of range.
TEST(TextReader, ValuesAndNumberKinds) {
  const ErrorCase cases[] = {
      {" {\"b\":1,\"a\":[true,false,null]} ", "ok: {\"a\":[true,false,null],\"b\":1}"},
      {"{\"a\":1,\"a\":2}", "ok: {\"a\":2}"},
      {"18446744073709551615", "ok: 18446744073709551615"},
      {"18446744073709551616", "ok: 1.8446744073709552e19"},
      {"-9223372036854775808", "ok: -9223372036854775808"},
      {"-9223372036854775809", "ok: -9.223372036854776e18"},
      {"-0", "ok: -0.0"},
      {"12.0", "ok: 12.0"},
      {"1E2", "ok: 100.0"},
      {"1e-400", "ok: 0.0"},
      {"\"\\u00e9\\ud83d\\ude00\\/\"", "ok: \"é😀/\""},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error(c.text), c.error) << c.text;
  // The printed form of 1 would not show whether it is held as signed or unsigned, so the kinds
  // are checked directly.
  auto v = parse_value("[1,-1,1.5]");
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(v->as_array()[0].kind(), Value::Kind::unsigned_integer);
  EXPECT_EQ(v->as_array()[1].kind(), Value::Kind::signed_integer);
  EXPECT_EQ(v->as_array()[2].kind(), Value::Kind::floating);
}

TEST(TextReader, DecimalsReadAsFromCharsReadsThem) {
  // Numbers of few digits are read by one exact operation; every number reads to from_chars' value.
  std::mt19937_64 rng(5);
  // Picked for rounding: 9007199254740993 is 2^53 + 1, halfway between two doubles, and 1e22 is
  // the largest power of ten a double holds exactly, which 1e23 is not.
  std::vector<std::string> texts = {"0.0625", "-0.0", "0.000", "9007199254740993.0", "9007199254740992.5", "1e22",
                                    "1e23", "1.5e-22", "123456789012345678.9", "0.1e1", "-12.75e+3", "4e-5"};
  for (int i = 0; i < 20000; ++i) {
    // The random shift of 0 to 63 bits varies the length, from 1 digit up to 20.
    std::string digits = std::to_string(rng() >> (rng() % 64));
    // Only one digit goes before the point, because a leading zero followed by another digit is
    // refused. 4823 becomes "4" here and "4.823" below, or "4.00823" when two zeros are put in.
    std::string t = (rng() % 2 ? "-" : "") + digits.substr(0, 1);
    if (rng() % 2) {
      const std::string fraction = (rng() % 3 ? "" : std::string(rng() % 4, '0')) + digits.substr(1);
      // A single-digit number leaves no fraction, and "1." would be refused, so a 5 stands in.
      t += "." + (fraction.empty() ? "5" : fraction);
    }
    // Exponents stay below 30 in size, so no generated number runs out of a double's range.
    if (rng() % 3 == 0) t += (rng() % 2 ? "e-" : "e") + std::to_string(rng() % 30);
    // Without a point or an exponent the text would be read as an integer and fail the kind check
    // below.
    if (t.find_first_of(".e") == std::string::npos) t += ".5";
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    auto c = parse_content(t);
    ASSERT_TRUE(c.ok()) << t;
    ASSERT_EQ(c->kind, Content::Kind::floating) << t;
    double expected = 0;
    std::from_chars(t.data(), t.data() + t.size(), expected);
    // Comparing bits demands the very same double and tells -0.0 from 0.0, which == would treat as
    // equal.
    EXPECT_EQ(std::bit_cast<uint64_t>(c->f64), std::bit_cast<uint64_t>(expected)) << t;
  }
}

TEST(TextReader, StringsOfEveryLengthStopAtTheirFirstSpecialByte) {
  // Strings are scanned several bytes at a time: a stop at any place of a word is found there.
  for (size_t n = 0; n < 20; ++n) {
    const std::string plain(n, 'a');
    EXPECT_EQ(read_error("\"" + plain + "\\n" + plain + "\""), "ok: \"" + plain + "\\n" + plain + "\"") << n;
    EXPECT_EQ(read_error("\"" + plain + "\xc3\xa9\""), "ok: \"" + plain + "\xc3\xa9\"") << n;
    // The bad byte sits at column n + 2, but the refusal is reported one later, at the closing
    // quote.
    EXPECT_EQ(read_error("\"" + plain + "\xc3\""), "invalid unicode code point at line 1 column " + std::to_string(n + 3))
        << n;
    // A control character is reported at its own column: bracket, quote and n letters come before
    // it, hence n + 3.
    EXPECT_EQ(read_error("[\"" + plain + "\t\"]"),
              "control character (\\u0000-\\u001F) found while parsing a string at line 1 column " +
                  std::to_string(n + 3))
        << n;
    EXPECT_EQ(read_error("\"" + plain), "EOF while parsing a string at line 1 column " + std::to_string(n + 1)) << n;
  }
}

// The 128th opening bracket is itself the refused byte, hence column 128.
TEST(TextReader, NestingIsBoundedAt127Levels) {
  const std::string ok = std::string(127, '[') + std::string(127, ']');
  EXPECT_TRUE(parse_value(ok).ok());
  const std::string deep = std::string(128, '[') + std::string(128, ']');
  EXPECT_EQ(read_error(deep), "recursion limit exceeded at line 1 column 128");
  // Far deeper input fails the same way, without exhausting the stack.
  const std::string very_deep(1 << 20, '[');
  // These brackets are never closed, so the limit has to act on the way down, before the end of
  // input is reached.
  EXPECT_EQ(parse_value(very_deep).error().message, "recursion limit exceeded");
}

// Unlike parse_value, parse_content keeps both "b" members, in text order. Offsets count from 0
// and ends lie one past the last byte: the key "a" has its closing quote at 10, so key_end is 11,
// the colon is there, and the value begins at 12.
TEST(TextReader, ContentKeepsOrderRepeatsAndOffsets) {
  auto c = parse_content("{\"b\":1, \"a\":2,\"b\":3}");
  ASSERT_TRUE(c.ok());
  ASSERT_EQ(c->members.size(), 3u);
  EXPECT_EQ(c->members[0].key, "b");
  EXPECT_EQ(c->members[1].key, "a");
  EXPECT_EQ(c->members[2].key, "b");
  EXPECT_EQ(c->members[1].key_end, 11u);
  EXPECT_EQ(c->members[1].value.begin, 12u);
  EXPECT_EQ(c->end, 20u);
}

// A cursor walking an object's keys and numbers takes the steps the text reader takes: the same
// keys, kinds, values and end offsets, and the same refusals at the same positions.
std::string walk_with_cursor(std::string_view text) {
  TextCursor cursor(text);
  if (auto open = cursor.open(); !open) return open.error().to_string();
  std::string out;
  // Handed to both next_key and string_value, so the key is copied into the output before the
  // buffer is used again for a value.
  std::string room;
  std::string_view key;
  for (bool first = true;; first = false) {
    // Three outcomes: a refusal, false at the end of the object, or true with the key filled in. A
    // refusal discards the members gathered so far, as walk_parsed has none to show either.
    auto more = cursor.next_key(first, room, key);
    if (!more) return more.error().to_string();
    if (!*more) return out + "end " + std::to_string(cursor.index());
    if (auto colon = cursor.colon(); !colon) return colon.error().to_string();
    out += std::string(key) + "=";
    const int next = cursor.skip_ws();
    if (next == '-' || (next >= '0' && next <= '9')) {
      TextNumber n;
      // The value readers return something only on failure, the reverse of open, next_key and
      // colon.
      if (auto e = cursor.number_value(n)) return e->to_string();
      // Kinds are compared as plain integers, so Value::Kind and Content::Kind must number the
      // numeric kinds alike.
      out += std::to_string(static_cast<int>(n.kind)) + ":";
      // Floats are written as their bits because std::to_string keeps just six decimals and would
      // hide small differences. Integers write both fields, so the two readers must agree on each.
      out += n.kind == Value::Kind::floating ? std::to_string(std::bit_cast<uint64_t>(n.f64))
                                             : std::to_string(n.u64) + "/" + std::to_string(n.i64);
    } else if (next == '"') {
      std::string_view value;
      if (auto e = cursor.string_value(room, value)) return e->to_string();
      out += "'" + std::string(value) + "'";
    } else {
      Content c;
      // Other values add nothing but their end offset, here and in walk_parsed, so their contents
      // are not compared.
      if (auto e = cursor.parse_value(c)) return e->to_string();
    }
    // Taken before any whitespace after the value is skipped, to match the value's recorded end.
    // {"a":"x"} gives "a='x'@8 end 9".
    out += "@" + std::to_string(cursor.index()) + " ";
  }
}

// Writes the format of walk_with_cursor from a finished parse, so a change to one must be made in
// the other. It goes through members, so the text should be an object.
std::string walk_parsed(std::string_view text) {
  auto c = parse_content(text);
  if (!c) return c.error().to_string();
  std::string out;
  for (const ContentMember& m : c->members) {
    out += m.key + "=";
    if (m.value.kind == Content::Kind::unsigned_integer || m.value.kind == Content::Kind::signed_integer ||
        m.value.kind == Content::Kind::floating) {
      out += std::to_string(static_cast<int>(m.value.kind)) + ":";
      out += m.value.kind == Content::Kind::floating
                 ? std::to_string(std::bit_cast<uint64_t>(m.value.f64))
                 : std::to_string(m.value.u64) + "/" + std::to_string(m.value.i64);
    } else if (m.value.kind == Content::Kind::string) {
      out += "'" + m.value.text + "'";
    }
    out += "@" + std::to_string(m.value.end) + " ";
  }
  return out + "end " + std::to_string(c->end);
}

// Only agreement between the two walks is checked, not a fixed result. Malformed texts are
// included so that messages and positions are compared as well as values.
TEST(TextReader, CursorStepsMatchTheReader) {
  const char* texts[] = {
      R"({"a":7,"bc":160.25, "d" : 110.5 ,"e":999999999999999,"f":9999999999999999})",
      R"({"a":123456789012.345,"b":1.05,"c":1.50,"d":12345678901234.5,"e":1234567890123.45})",
      R"({"a":9007199254740993,"b":1234567890123456.5,"c":0.5,"d":0,"e":-3,"f":1.5e2,"g":7E1})",
      R"({"a":1.})", R"({"a":1.e5})", R"({"a":01})", R"({"a":1.5.3})", R"({"a":12x})", R"({"a":5)",
      R"({"a":1,})", R"({"a":1 "b":2})", R"({,"a":1})", R"({"a)", R"({"a\u0062":1,"c":2})",
      "{\"\xc3\xa9\":1}", "{\"\xc3\":1}", "{\"a\x01\":1}", R"({ })", R"({"a":[1,{"b":2}],"c":"x"})",
      R"({"a":1, "b":2,"b":3})", R"({"a":1}  )", R"({"a":"plain text of some length","b":"","c":"x\"y"})",
      "{\"a\":\"caf\xc3\xa9\",\"b\":\"\xc3\"}", "{\"a\":\"tab\there\"}", R"({"a":"\u00e9\ud83d\ude00"})", R"({"a":"open)", R"({"a":1 ,
  "b" :2})",
  };
  for (const char* text : texts) EXPECT_EQ(walk_with_cursor(text), walk_parsed(text)) << text;
}

}  // namespace
}  // namespace qmd::json::text_reader_test
