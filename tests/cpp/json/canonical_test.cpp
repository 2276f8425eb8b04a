/*
 * Checks the canonical JSON encoding byte for byte, together with its refusals and the base64 text
 * that byte values carry. Plain JSON is parsed, converted to a CanonicalValue and written; maps,
 * byte strings and a NaN are built directly, since JSON text cannot spell them. Either way a
 * failure comes back as text, so one string comparison covers success and refusal alike.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/canonical.hpp"
#include "base/base64.hpp"
#include "json/content.hpp"

namespace qmd::json::canonical_test {
namespace {

std::string canonical_text(const CanonicalValue& v) {
  std::string out;
  auto r = write_canonical_json(v, out);
  if (!r.ok()) return "error: " + r.error().message();
  return out;
}

// A parse failure returns a fixed text without the "error: " prefix, so a mistyped case is told
// apart from a refusal by the conversion or the writer.
std::string canonical_of_text(std::string_view json) {
  auto v = parse_value(json);
  if (!v.ok()) return "bad test input";
  auto c = canonical_from_json(*v);
  if (!c.ok()) return "error: " + c.error().message();
  return canonical_text(*c);
}

TEST(Canonical, NumbersKeysAndEscapes) {
  // Keys are ordered by character code, so "B" comes before "a" and "ab" before "b". Integers go
  // through a double: 9007199254740993 is 2^53 + 1 and rounds to 9007199254740992.
  const std::pair<const char*, const char*> cases[] = {
      {"[1,0.5,-0,1e21,true,null]", "[1,0.5,0,1e+21,true,null]"},
      {"{\"b\":1,\"a\":2,\"B\":3,\"ab\":4}", "{\"B\":3,\"a\":2,\"ab\":4,\"b\":1}"},
      {"9007199254740993", "9007199254740992"},
      {"[1e-7,-2.5,1440,0.000001,1.5e300,18446744073709551615,-9223372036854775808]",
       "[1e-7,-2.5,1440,0.000001,1.5e+300,18446744073709552000,-9223372036854776000]"},
      {"\"\\t\\\"\\\\\\u0001\\u007f\\u00e9/\"", "\"\\t\\\"\\\\\\u0001\x7f\xc3\xa9/\""},
      {"{}", "{}"},
      {"[]", "[]"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(canonical_of_text(in), out) << in;
}

TEST(Canonical, MapsBytesAndRefusals) {
  EXPECT_EQ(canonical_text(CanonicalValue::map({})), "{\"$map\":[]}");
  // Unlike object keys, map entries keep the order they were given in: "z" stays before "a".
  EXPECT_EQ(canonical_text(CanonicalValue::map({{"z", CanonicalValue::number(1)}, {"a", CanonicalValue()}})),
            "{\"$map\":[[\"z\",1],[\"a\",null]]}");
  // The explicit length 3 is needed because the literal starts with a null byte; without it the
  // string would be empty.
  EXPECT_EQ(canonical_text(CanonicalValue::bytes(std::string("\x00\xff\x10", 3))),
            "{\"$binary\":{\"base64\":\"AP8Q\",\"byteLength\":3}}");
  EXPECT_EQ(canonical_text(CanonicalValue::bytes("")), "{\"$binary\":{\"base64\":\"\",\"byteLength\":0}}");
  EXPECT_EQ(canonical_text(CanonicalValue::map({{"k", CanonicalValue()}, {"k", CanonicalValue()}})),
            "error: canonical map contains duplicate key \"k\"");
  // Both keys repeat. The refusal names "b", the first to repeat in the given order, though "a\n"
  // sorts first.
  EXPECT_EQ(canonical_text(CanonicalValue::object(
                {{"b", CanonicalValue()}, {"a\n", CanonicalValue()}, {"b", CanonicalValue()}, {"a\n", CanonicalValue()}})),
            "error: canonical object contains duplicate key \"b\"");
  EXPECT_EQ(canonical_text(CanonicalValue::array({CanonicalValue::number(std::nan(""))})),
            "error: canonical JSON cannot encode a non-finite number");
  EXPECT_EQ(CanonicalError::serialization_failed(ReadError{"trailing characters", {2, 5}}).message(),
            "canonical serialization failed: trailing characters at line 2 column 5");
}

TEST(Canonical, Base64) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(base64_encode(in), out);
}

}  // namespace
}  // namespace qmd::json::canonical_test
