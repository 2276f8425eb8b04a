// A record held out of line reads and writes as an optional one does, on both reading paths, and
// a copy holds a value of its own.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "json/boxed.hpp"
#include "json/content.hpp"
#include "json/record.hpp"

namespace qmd::json::boxed_test {

struct Edge {
  double at = 0;
  friend bool operator==(const Edge&, const Edge&) = default;
};
inline auto describe_json(type_tag<Edge>) { return record<Edge>("Edge", field(&Edge::at, "at")); }

struct Holder {
  Boxed<Edge> edge;
  Boxed<Edge> tail;
  friend bool operator==(const Holder&, const Holder&) = default;
};
inline auto describe_json(type_tag<Holder>) {
  return record<Holder>("Holder", field(&Holder::edge, "edge"), field(&Holder::tail, "tail").may_be_left_off());
}

template <class T>
std::string outcome(const Result<T, ReadError>& r) {
  return r.ok() ? "ok" : r.error().to_string();
}

TEST(Boxed, ReadsAndWritesAsAnOptional) {
  static_assert(sizeof(Boxed<Holder>) == sizeof(void*));
  for (std::string_view text : {R"({"edge":{"at":1}})", R"({"edge":null,"tail":[2]})", "[null]", "{}"}) {
    auto whole = read_json_text<Holder>(text);
    auto one_pass = read_json_text_in_one_pass<Holder>(text);
    ASSERT_TRUE(whole.ok()) << text << outcome(whole);
    ASSERT_TRUE(one_pass.ok()) << text << outcome(one_pass);
    EXPECT_EQ(*whole, *one_pass) << text;
    auto back = read_json_text<Holder>(to_json_text(*whole));
    EXPECT_EQ(*back, *whole) << text;
  }
  EXPECT_EQ(to_json_text(*read_json_text<Holder>(R"({"edge":null,"tail":[2]})")), R"({"tail":{"at":2.0}})");
  EXPECT_EQ(outcome(read_json_text<Holder>(R"({"edge":{"at":"x"}})")),
            "invalid type: string \"x\", expected f64 at line 1 column 17");
  EXPECT_EQ(outcome(read_json_text<Holder>("[]")),
            "invalid length 0, expected struct Holder with 2 elements at line 1 column 2");
}

TEST(Boxed, CopiesHoldTheirOwnValue) {
  Holder a;
  a.edge = Edge{1};
  Holder b = a;
  b.edge->at = 2;
  EXPECT_EQ(a.edge->at, 1);
  EXPECT_NE(a, b);
  b = a;
  EXPECT_EQ(a, b);
  b.edge.reset();
  EXPECT_FALSE(b.edge.has_value());
  EXPECT_NE(a, b);
  EXPECT_EQ(Holder{}, Holder{});
}

}  // namespace qmd::json::boxed_test
