// Generic conversions of JSON values: attribute entries, the script-style text
// forms and the number normalisation of the builder input.
#include <gtest/gtest.h>

#include "json/attribute_entries.hpp"
#include "json/content.hpp"
#include "json/member_writers.hpp"
#include "json/number_normalization.hpp"
#include "json/script_text.hpp"
#include "json/value_writer.hpp"

namespace qmd::json::conversions_test {
namespace {

// The check is EXPECT, since ASSERT cannot be used in a function that returns a value. On bad
// input the test is marked failed and goes on with a null value.
Value parsed(std::string_view text) {
  auto v = parse_value(text);
  EXPECT_TRUE(v.ok()) << text;
  return v.ok() ? *v : Value();
}

TEST(AttributeEntries, NullMembersAreDroppedAtEveryDepth) {
  // Only null members of objects go. A null array element stays, so later elements keep their
  // index, and an object emptied this way stays as {}. A top-level value that is not an object
  // gives no entries.
  const std::pair<const char*, const char*> cases[] = {
      {"{\"a\":null,\"b\":1}", "{\"b\":1}"},
      {"{\"a\":{\"b\":null}}", "{\"a\":{}}"},
      {"{\"a\":[null,{\"c\":null}]}", "{\"a\":[null,{}]}"},
      {"{\"b\":1,\"B\":2,\"a\":3}", "{\"B\":2,\"a\":3,\"b\":1}"},
      {"\"s\"", "{}"},
      {"[1]", "{}"},
      {"null", "{}"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(value_to_text(Value(to_attribute_entries(parsed(in)))), out) << in;
  }
  // strip_nulls keeps a top-level array, where to_attribute_entries would give {}.
  EXPECT_EQ(value_to_text(strip_nulls(parsed("[null,{\"a\":null}]"))), "[null,{}]");
}

TEST(ScriptText, NumbersInTheScriptSpelling) {
  const std::pair<Value, const char*> cases[] = {
      {Value(5), "5"},
      {Value(5.0), "5"},
      {Value(0.1), "0.1"},
      {Value(1e21), "1e+21"},
      {Value(1e-7), "1e-7"},
      {Value(1.2345678901234568e20), "123456789012345680000"},
      {Value(uint64_t{9007199254740993}), "9007199254740992"},
      {Value(-0.0), "0"},
  };
  for (const auto& [v, out] : cases) EXPECT_EQ(write_compact_json(v), out) << out;
}

TEST(ScriptText, ScalarAndNumberTexts) {
  // A string comes out bare, without quotes or escapes; the other kinds come out as JSON text.
  EXPECT_EQ(json_scalar_text(Value("a\"b")), "a\"b");
  EXPECT_EQ(json_scalar_text(Value(5.0)), "5");
  // The sign of zero survives here, while write_compact_json gives "0" for the same value.
  EXPECT_EQ(json_scalar_text(Value(-0.0)), "-0");
  EXPECT_EQ(json_scalar_text(Value(uint64_t{9007199254740992})), "9007199254740992");
  EXPECT_EQ(json_scalar_text(Value(9007199254740992.0)), "9007199254740992.0");
  EXPECT_EQ(json_scalar_text(parsed("[1,2]")), "[1,2]");
  EXPECT_EQ(json_scalar_text(Value()), "null");
  // An integral double loses its ".0" below 1e15 and keeps it from there on; 999999999999999 is
  // the last one below.
  EXPECT_EQ(json_number_text(Value(999999999999999.0)), "999999999999999");
  EXPECT_EQ(json_number_text(Value(1e15)), "1000000000000000.0");
  EXPECT_EQ(json_number_text(Value(2.5)), "2.5");
}

TEST(ScriptText, OrderedTreeDropsSourceOrdinalsAndKeepsOrder) {
  // The member is dropped at both depths, and "b" stays before "a" because this tree does not sort
  // its keys.
  auto c = parse_ordered_json("{\"b\":1,\"sourceOrdinal\":2,\"a\":[{\"sourceOrdinal\":3}]}");
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(write_compact_json_value(*c), "{\"b\":1,\"a\":[{}]}");
  // The brackets balance, so the nesting depth is the only ground for refusal.
  EXPECT_EQ(parse_ordered_json(std::string(128, '[') + std::string(128, ']')).error().message,
            "recursion limit exceeded");
}

TEST(NumberNormalization, IntegralDoublesBecomeIntegers) {
  // The large values mark the edges: 2^63 is one past the i64 range and comes out as
  // 9223372036854775807, -2^63 fits exactly, and 1e19 stays a double although it is integral.
  Value v = Array{Value(3.0),
                  Value(3.5),
                  Value(-0.0),
                  Value(-3.0),
                  Value(9223372036854775808.0),
                  Value(-9223372036854775808.0),
                  Value(1e19),
                  Value(make_object({{"x", Value(12.0)}}))};
  normalize_integral_numbers(v);
  EXPECT_EQ(value_to_text(v),
            "[3,3.5,0,-3,9223372036854775807,-9223372036854775808,1e19,{\"x\":12}]");
  // The text cannot show which integer kind was chosen, so it is checked apart: -0.0 becomes an
  // unsigned 0 and -3.0 a signed integer.
  EXPECT_EQ(v.as_array()[2].kind(), Value::Kind::unsigned_integer);
  EXPECT_EQ(v.as_array()[3].kind(), Value::Kind::signed_integer);
}

TEST(MemberWriters, CompactMembersAndTheirSizes) {
  std::string out;
  TextSink sink{out};
  OpenObject<TextSink> o{sink};
  // The field writers add the members and the commas between them but not the braces, so the test
  // pushes both itself.
  out.push_back('{');
  write_string_field_json(o, "a", "x\ty");
  write_bool_field_json(o, "b", false);
  write_optional_number_field_json(o, "c", std::nullopt);
  write_optional_number_field_json(o, "d", 3.0);
  write_string_list_field_json(o, "e", std::nullopt);
  write_string_array_field_json(o, "f", {"p", "q"});
  write_tag_field_json(o, "type", "run");
  write_string_or_null_field(o, "g", std::nullopt);
  write_u32_field(o, "h", 4294967295u);
  write_list_field(o, "i", std::vector<int>{1, 2}, [](auto& s, int v) { return write_i64(s, v); });
  out.push_back('}');
  EXPECT_EQ(out,
            "{\"a\":\"x\\ty\",\"b\":false,\"c\":null,\"d\":3.0,\"e\":null,\"f\":[\"p\",\"q\"],\"type\":\"run\","
            "\"g\":null,\"h\":4294967295,\"i\":[1,2]}");

  // The put functions build an Object instead of text. It prints in key order, so "kind" comes
  // before "n" although it was put last, and the NaN prints as null.
  Object value;
  put_bool_field_value(value, "b", true);
  put_number_list_field_value(value, "n", std::vector<double>{1.0, std::nan("")});
  put_string_list_field_value(value, "s", std::nullopt);
  put_tag_field_value(value, "kind", "text");
  EXPECT_EQ(value_to_text(Value(value)), "{\"b\":true,\"kind\":\"text\",\"n\":[1.0,null],\"s\":null}");

  // The limit is inclusive, so 3 bytes fit in 3. A false condition adds nothing, and the byte that
  // goes past the limit is still counted, which gives 4.
  ByteBudget budget{0, 3};
  EXPECT_TRUE(budget_add_bytes(budget, 0));
  EXPECT_TRUE(budget_add_bytes(budget, 3));
  EXPECT_TRUE(budget_add_byte(budget, false));
  EXPECT_FALSE(budget_add_byte(budget, true));
  EXPECT_EQ(budget.count, 4u);
}

}  // namespace
}  // namespace qmd::json::conversions_test
