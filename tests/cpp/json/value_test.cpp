#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/value.hpp"
#include "json/value_writer.hpp"

namespace qmd::json {
namespace {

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
  EXPECT_EQ(value_to_text(Value(std::numeric_limits<double>::quiet_NaN())), "null");
  EXPECT_EQ(value_to_text(Value(-std::numeric_limits<double>::infinity())), "null");
  EXPECT_EQ(Value(int64_t{7}).kind(), Value::Kind::unsigned_integer);
}

TEST(Value, FromMembersSortsAndKeepsTheLastRepeat) {
  std::vector<ObjectMember> m;
  for (int i = 999; i >= 0; --i) m.push_back({std::to_string(i % 500), Value(i)});
  Object o = Object::from_members(std::move(m));
  EXPECT_EQ(o.size(), 500u);
  EXPECT_EQ(o.find("7")->as_u64(), 7u);  // 507 came first, 7 last
  EXPECT_EQ(o.begin()->key, "0");
}

}  // namespace
}  // namespace qmd::json
