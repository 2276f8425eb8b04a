/*
 * Checks the conversion between stored document values and JSON in both directions, and the
 * function that strips a placeholder flag from a fragment of XML. Stored values convert to JSON
 * directly, while the way back returns a result that fails as a whole when an integer does not
 * fit. Tables hold the single rules, and shown renders a JSON value so that the kinds of number
 * stay apart. Two further tests nest values to chosen depths and look at what comes back.
 */
#include "docx_edit/value_conversion.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>


namespace qmd::edit::value_conversion_test {
namespace {

using crdt::Value;

// The JSON value's kind and content, so an integer and a float of equal value differ.
std::string shown(const json::Value& v) {
  switch (v.kind()) {
    case json::Value::Kind::null: return "null";
    case json::Value::Kind::boolean: return v.as_bool() ? "true" : "false";
    case json::Value::Kind::unsigned_integer: return "u" + std::to_string(v.as_u64());
    case json::Value::Kind::signed_integer: return "i" + std::to_string(v.as_i64());
    case json::Value::Kind::floating: return "f" + std::to_string(v.as_f64_exact());
    case json::Value::Kind::string: return "\"" + v.as_string() + "\"";
    case json::Value::Kind::array: {
      std::string s = "[";
      for (const json::Value& e : v.as_array()) s += shown(e) + ",";
      return s + "]";
    }
    case json::Value::Kind::object: {
      std::string s = "{";
      for (const auto& m : v.as_object()) s += m.key + ":" + shown(m.value) + ",";
      return s + "}";
    }
  }
  return "?";
}

TEST(ValueConversion, StoredValuesReadAsJson) {
  const double inf = std::numeric_limits<double>::infinity();
  // A stored double with an integral value reads as an integer, unsigned from 0 up and signed
  // below, so 3.0 gives u3 and -7.0 gives i-7; -0.0 loses its sign. The limits of int64_t bound
  // this: -9223372036854775808.0 is still an integer, while 9223372036854775808.0, one past the
  // maximum, stays floating. NaN, the infinities and undefined, which JSON cannot spell, become
  // null.
  const std::pair<Value, std::string> cases[] = {
      {Value(nullptr), "null"},
      {Value(crdt::Undefined{}), "null"},
      {Value(true), "true"},
      {Value(3.0), "u3"},
      {Value(3.5), "f3.500000"},
      {Value(-0.0), "u0"},
      {Value(-7.0), "i-7"},
      {Value(std::nan("")), "null"},
      {Value(inf), "null"},
      {Value(-inf), "null"},
      {Value(9223372036854775808.0), "f9223372036854775808.000000"},
      {Value(-9223372036854775808.0), "i-9223372036854775808"},
      {Value(int64_t{-5}), "i-5"},
      {Value(int64_t{9007199254740992}), "u9007199254740992"},
      {Value("x"), "\"x\""},
      {Value(crdt::Bytes{1, 2, 255}), "[u1,u2,u255,]"},
      {Value(crdt::Array{Value(1.0), Value(crdt::Array{Value("a")})}), "[u1,[\"a\",],]"},
      {Value(crdt::ValueMap{{"b", Value(1.0)}, {"a", Value(crdt::ValueMap{{"z", Value(false)}})}}),
       "{a:{z:false,},b:u1,}"},
  };
  for (const auto& [stored, json] : cases) {
    SCOPED_TRACE(json);
    EXPECT_EQ(shown(crdt_value_to_json(stored)), json);
  }
}

TEST(ValueConversion, JsonIntegersAreStoredAsDoublesWhileADoubleHoldsThemExactly) {
  // The boundary is 9007199254740992, 2 to the power 53: one below it is stored as a double, the
  // number itself as int64_t, and the negative side mirrors this. The rule reaches into
  // containers, so the 1 under "k" is stored as 1.0.
  const std::pair<json::Value, Value> cases[] = {
      {json::Value(uint64_t{9007199254740991}), Value(9007199254740991.0)},
      {json::Value(uint64_t{9007199254740992}), Value(int64_t{9007199254740992})},
      {json::Value(int64_t{-9007199254740991}), Value(-9007199254740991.0)},
      {json::Value(int64_t{-9007199254740992}), Value(int64_t{-9007199254740992})},
      {json::Value(uint64_t{9223372036854775807u}), Value(int64_t{9223372036854775807})},
      {json::Value(std::numeric_limits<int64_t>::min()), Value(std::numeric_limits<int64_t>::min())},
      {json::Value::floating(2.0), Value(2.0)},
      {json::Value(nullptr), Value(nullptr)},
      {json::Value("s"), Value("s")},
      {json::Value(json::Array{json::Value(true), json::Value(json::make_object({{"k", json::Value(1)}}))}),
       Value(crdt::Array{Value(true), Value(crdt::ValueMap{{"k", Value(1.0)}})})},
  };
  for (const auto& [json, stored] : cases) {
    auto converted = json_to_crdt_value(json);
    ASSERT_TRUE(converted.ok());
    EXPECT_TRUE(crdt::identical(converted.value(), stored)) << shown(json);
    // Either way, the integers read back as themselves (and an integral double as an integer).
    const json::Value expected = json.kind() == json::Value::Kind::floating ? json::Value(uint64_t{2}) : json;
    EXPECT_EQ(crdt_value_to_json(converted.value()), expected) << shown(json);
  }
}

TEST(ValueConversion, AnIntegerAboveTheSignedRangeFailsTheWholeValue) {
  const json::Value too_big(uint64_t{18446744073709551615u});
  const std::string message = "JSON number 18446744073709551615 exceeds the signed 64-bit integer range";
  const json::Value cases[] = {
      too_big,
      json::Value(json::Array{json::Value(1), json::Value(json::Array{too_big})}),
      json::Value(json::make_object({{"a", json::Value(1)}, {"b", json::Value(json::make_object({{"c", too_big}}))}})),
      json::Value(uint64_t{9223372036854775808u}),
  };
  for (const json::Value& v : cases) {
    auto converted = json_to_crdt_value(v);
    ASSERT_FALSE(converted.ok()) << shown(v);
    // The address picks out the last case, whose number and therefore message differ; this needs
    // the loop variable to be a reference into the array.
    if (&v != &cases[3]) EXPECT_EQ(converted.error().message, message);
  }
  EXPECT_EQ(json_to_crdt_value(cases[3]).error().message,
            "JSON number 9223372036854775808 exceeds the signed 64-bit integer range");
}

TEST(ValueConversion, DeepValuesConvertBothWays) {
  constexpr int kDepth = 5000;
  json::Value deep(1);
  for (int i = 0; i < kDepth; ++i) {
    // Moving the value at each level keeps the build linear, where copying would walk the whole
    // nesting again every time.
    json::Array a;
    a.push_back(std::move(deep));
    deep = json::Value(std::move(a));
  }
  auto stored = json_to_crdt_value(std::move(deep));
  ASSERT_TRUE(stored.ok());
  const json::Value back = crdt_value_to_json(stored.value());
  const json::Value* v = &back;
  int depth = 0;
  // Walks down by pointer so that only the innermost values are compared, and the check itself
  // does not recurse through 5000 levels.
  for (; v->is_array(); ++depth) v = &v->as_array().front();
  EXPECT_EQ(depth, kDepth);
  EXPECT_EQ(*v, json::Value(1));
}

// Shallow containers and deep ones take different roads: objects and arrays alternating, with
// siblings at every level, read back the same at each depth around where the roads meet, and a
// number out of range at the bottom fails the whole value on either road.
TEST(ValueConversion, MixedNestingConvertsAlikeAtEveryDepth) {
  const auto nested = [](int depth, json::Value leaf) {
    json::Value v = std::move(leaf);
    for (int i = 0; i < depth; ++i) {
      // The leaf is wrapped from the inside out, in objects at even steps and arrays at odd ones:
      // depth 2 gives [true, {"z":0, "m":leaf, "a":"s"}, null].
      if (i % 2 == 0) {
        v = json::Value(json::make_object({{"z", json::Value(i)}, {"m", std::move(v)}, {"a", json::Value("s")}}));
      } else {
        v = json::Value(json::Array{json::Value(true), std::move(v), json::Value(nullptr)});
      }
    }
    return v;
  };
  for (int depth : {0, 1, 11, 12, 13, 14, 40}) {
    SCOPED_TRACE(depth);
    const json::Value v = nested(depth, json::Value(7));
    auto stored = json_to_crdt_value(v);
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(crdt_value_to_json(stored.value()), v);
    auto refused = json_to_crdt_value(nested(depth, json::Value(uint64_t{18446744073709551615u})));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, "JSON number 18446744073709551615 exceeds the signed 64-bit integer range");
  }
}

TEST(ValueConversion, StripPlaceholderFlagKeepsAnythingItCannotFilter) {
  const std::string with_flag = "<w:sdtPr><w:id w:val=\"1\"/> <w:showingPlcHdr/></w:sdtPr>";
  // Only the element goes; the space in front of it stays.
  EXPECT_EQ(strip_sdt_placeholder_flag(with_flag), "<w:sdtPr><w:id w:val=\"1\"/> </w:sdtPr>");
  // Returned unchanged are a fragment without the flag, two that are not well-formed, and one
  // where the name is merely an attribute's value. The second of the broken ones does hold the
  // flag element, but its root is never closed.
  for (std::string_view kept : {"<w:sdtPr><w:id w:val=\"1\"/></w:sdtPr>", "not xml <", "<w:sdtPr><w:showingPlcHdr/>",
                              "<w:sdtPr><w:alias w:val=\"showingPlcHdr\"/></w:sdtPr>"}) {
    EXPECT_EQ(strip_sdt_placeholder_flag(kept), kept);
  }
  // An absent fragment gives an empty string.
  EXPECT_EQ(strip_sdt_placeholder_flag(std::nullopt), "");
}

}  // namespace
}  // namespace qmd::edit::value_conversion_test
