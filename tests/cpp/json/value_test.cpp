/*
 * Pins how JSON objects, numbers and strings are held in memory and written back as text. Members
 * arrive through single puts, a vector, an initializer list, a reused vector or a scoped builder,
 * and each way must end with keys sorted by their bytes and the last of repeated keys kept. Many
 * checks compare the exact written text, so a change in member order or number form shows at once.
 * The escape test also parses the written text again and expects the same bytes back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>
#include <limits>

#include "json/content.hpp"
#include "json/member_buffer.hpp"
#include "json/value.hpp"
#include "json/value_writer.hpp"

namespace qmd::json::value_test {
namespace {

// Bytes must compare as unsigned: "B" is 0x42, "a" is 0x61 and the last key starts with 0xC3,
// which a signed char comparison would put first. The second put of "a" replaces 2 with 5, so no
// key is written twice.
TEST(Value, ObjectsKeepKeysInByteOrderAndReplace) {
  Object o;
  o.put("b", 1);
  o.put("a", 2);
  o.put("B", 3);
  o.put("ab", 4);
  o.put("a", 5);
  o.put("\xc3\xa9", 6);
  EXPECT_EQ(value_to_text(Value(o)), "{\"B\":3,\"a\":5,\"ab\":4,\"b\":1,\"\xc3\xa9\":6}");
  EXPECT_EQ(o.find("a")->as_u64(), 5u);
  EXPECT_EQ(o.find("zz"), nullptr);
}

TEST(Value, NumbersKeepTheirKind) {
  EXPECT_EQ(value_to_text(Value(5)), "5");
  EXPECT_EQ(value_to_text(Value(-5)), "-5");
  EXPECT_EQ(value_to_text(Value(5.0)), "5.0");
  // JSON has no spelling for NaN or the infinities, so they are written as null to keep the output
  // valid.
  EXPECT_EQ(value_to_text(Value(std::numeric_limits<double>::quiet_NaN())), "null");
  EXPECT_EQ(value_to_text(Value(-std::numeric_limits<double>::infinity())), "null");
  // The sign of the value decides the kind, not the C++ type: a signed 7 is held as an unsigned
  // integer.
  EXPECT_EQ(Value(int64_t{7}).kind(), Value::Kind::unsigned_integer);
}

TEST(Value, FromMembersSortsAndKeepsTheLastRepeat) {
  std::vector<ObjectMember> m;
  // Each key comes twice: 999 down to 500 give "499" to "0", then 499 down to 0 give them again
  // with a value equal to the key.
  for (int i = 999; i >= 0; --i) m.push_back({std::to_string(i % 500), Value(i)});
  Object o = Object::from_members(std::move(m));
  EXPECT_EQ(o.size(), 500u);
  EXPECT_EQ(o.find("7")->as_u64(), 7u);  // 507 came first, 7 last
  EXPECT_EQ(o.begin()->key, "0");
}

TEST(Value, MakeObjectSortsItsMembersAndKeepsTheLastRepeat) {
  // The repeat of "alias" is null, and it still replaces the 2: a null is a value, not a removal.
  const Object o = make_object({{"tag", 1}, {"alias", 2}, {"id", 3}, {"tag", 4}, {"", 5}, {"alias", Value()}});
  std::vector<std::string> keys;
  for (const ObjectMember& m : o) keys.push_back(m.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"", "alias", "id", "tag"}));
  EXPECT_EQ(o.find("tag")->as_u64(), 4u);
  EXPECT_TRUE(o.find("alias")->is_null());
}

// A few members and many take different ways through the sort and the lookup; both must agree.
TEST(Value, SmallAndLargeObjectsSortKeepTheLastRepeatAndFind) {
  for (const size_t distinct : {size_t{3}, size_t{8}, size_t{40}}) {
    std::vector<ObjectMember> m;
    m.push_back({"", Value(0)});
    // Keys are added in falling order, so "k1" comes last and holds distinct - 1; with three keys,
    // "k3" holds 0 and "k1" holds 2.
    for (size_t i = 0; i < distinct; ++i) m.push_back({"k" + std::to_string(distinct - i), Value(i)});
    m.push_back({"ka", Value(1)});
    m.push_back({"kb", Value(2)});
    m.push_back({"ka", Value(3)});
    m.push_back({"", Value(4)});
    const Object o = Object::from_members(std::move(m));
    ASSERT_EQ(o.size(), distinct + 3) << distinct;
    EXPECT_TRUE(std::is_sorted(o.begin(), o.end(),
                               [](const ObjectMember& a, const ObjectMember& b) { return key_less(a.key, b.key); }));
    EXPECT_EQ(o.find("ka")->as_u64(), 3u) << distinct;
    EXPECT_EQ(o.find("")->as_u64(), 4u) << distinct;
    EXPECT_EQ(o.find("kb")->as_u64(), 2u) << distinct;
    EXPECT_EQ(o.find("k1")->as_u64(), distinct - 1) << distinct;
    // Near misses of stored keys: a bare prefix, a trailing space, another case, and neighbours
    // just outside the stored range.
    for (const std::string_view absent : {"kc", "k", "ka ", "Ka", "k0"}) EXPECT_EQ(o.find(absent), nullptr) << absent;
  }
}

// A writer gathers members into one buffer for object after object: each object takes its own
// members, sorted with the last repeat kept, and leaves the buffer empty for the next.
TEST(Value, AReusedMemberBufferIsLeftEmptyAndEachObjectStandsAlone) {
  std::vector<ObjectMember> buffer;
  for (const size_t count : {size_t{5}, size_t{1}, size_t{30}, size_t{0}, size_t{16}}) {
    for (size_t i = count; i > 0; --i) buffer.push_back({"m" + std::to_string(i), Value(i)});
    // The loop above ends with "m1", so this repeat leaves the size at count while changing the
    // value.
    if (count > 0) buffer.push_back({"m1", Value("last")});
    const Object o = Object::from_member_buffer(buffer);
    EXPECT_TRUE(buffer.empty()) << count;
    ASSERT_EQ(o.size(), count) << count;
    EXPECT_TRUE(std::is_sorted(o.begin(), o.end(),
                               [](const ObjectMember& a, const ObjectMember& b) { return key_less(a.key, b.key); }));
    if (count > 0) EXPECT_EQ(o.find("m1")->as_string(), "last") << count;
    // After a larger object this key would exist if members leaked: with count 1, "m2" was a
    // member of the five-member object before it.
    EXPECT_EQ(o.find("m" + std::to_string(count + 1)), nullptr) << count;
  }
}

// The thread's member buffer is lent to one builder at a time: a builder opened inside another
// (an object made while its parent's members are gathered) gathers apart, and neither sees the
// other's members; a builder left unfinished leaves nothing to the next.
TEST(Value, NestedMemberBuffersGatherApart) {
  Object inner;
  Object outer;
  {
    MemberBuffer outer_members;
    outer_members.add("z", 1);
    {
      MemberBuffer inner_members;
      inner_members.add("b", 2);
      inner_members.add("a", 3);
      inner_members.add("b", 4);
      inner = inner_members.take();
    }
    outer_members.add("inner", Value(inner));
    outer = outer_members.take();
  }
  EXPECT_EQ(value_to_text(Value(inner)), R"({"a":3,"b":4})");
  EXPECT_EQ(value_to_text(Value(outer)), R"({"inner":{"a":3,"b":4},"z":1})");
  {
    // Destroyed without take(), so "left" must be gone when the next builder opens.
    MemberBuffer abandoned;
    abandoned.add("left", 1);
  }
  MemberBuffer next;
  next.add("only", 2);
  EXPECT_EQ(value_to_text(Value(next.take())), R"({"only":2})");
}

}  // namespace
}  // namespace qmd::json::value_test

namespace qmd::json::value_test {
namespace {

TEST(StringEscapes, MatchPythonsJsonDumpsForEveryAsciiByte) {
  std::string all;
  for (int i = 0; i < 128; ++i) all.push_back(static_cast<char>(i));
  // json.dumps(all, ensure_ascii=False); DEL stays a raw byte.
  const std::string expected =
      std::string(
          R"JSON("\u0000\u0001\u0002\u0003\u0004\u0005\u0006\u0007\b\t\n\u000b\f\r\u000e\u000f\u0010\u0011\u0012\u0013\u0014\u0015\u0016\u0017\u0018\u0019\u001a\u001b\u001c\u001d\u001e\u001f !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~)JSON") +
      "\x7f\"";
  const std::string written = value_to_text(Value(all));
  EXPECT_EQ(written, expected);
  // The predicted size counts the two quotes and each escape at its full length, so it must equal
  // the written length exactly.
  EXPECT_EQ(string_json_size(all), written.size());
  auto back = parse_value(written);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->as_string(), all);
  const std::string utf8 = "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
  EXPECT_EQ(value_to_text(Value(utf8)), "\"" + utf8 + "\"");
}

}  // namespace
}  // namespace qmd::json::value_test
