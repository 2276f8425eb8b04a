// A record held out of line reads and writes as an optional one does, on both reading paths, and
// a copy holds a value of its own; flattened, its keys stand in the holder's object and the box
// is empty while they carry nothing; as a union's alternative, it is read and written in place.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "json/boxed.hpp"
#include "json/content.hpp"
#include "json/record.hpp"

namespace qmd::json::boxed_test {

struct Edge {
  double at = 0;
  friend bool operator==(const Edge&, const Edge&) = default;
};
inline constexpr auto describe_json(type_tag<Edge>) { return record<Edge>("Edge", field(&Edge::at, "at")); }

struct Holder {
  Boxed<Edge> edge;
  Boxed<Edge> tail;
  friend bool operator==(const Holder&, const Holder&) = default;
};
inline constexpr auto describe_json(type_tag<Holder>) {
  return record<Holder>("Holder", field(&Holder::edge, "edge"), field(&Holder::tail, "tail").may_be_left_off());
}

struct Look {
  std::optional<bool> bold;
  std::optional<double> size;
  friend bool operator==(const Look&, const Look&) = default;
};
inline constexpr auto describe_json(type_tag<Look>) {
  return record<Look>("Look", field(&Look::bold, "bold"), field(&Look::size, "size"));
}

// Own keys first in every form; the look's keys are read after them.
struct Word {
  Boxed<Look> look;
  std::string text;
  friend bool operator==(const Word&, const Word&) = default;
};
inline constexpr auto describe_json(type_tag<Word>) {
  return record<Word>("Word", flatten(&Word::look), field(&Word::text, "text"));
}

struct Gap {
  double width = 0;
  friend bool operator==(const Gap&, const Gap&) = default;
};
inline constexpr auto describe_json(type_tag<Gap>) { return record<Gap>("Gap", field(&Gap::width, "width")); }

struct Piece : std::variant<Gap, Boxed<Word>> {
  using variant::variant;
};
inline constexpr auto describe_json(type_tag<Piece>) {
  return tagged_union<Piece>("Piece", "kind", variant<Gap>("gap"), variant<Boxed<Word>>("word"));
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

// The box owns its value by hand: a move hands the value over and empties the source, and
// assigning a box to itself, by copy or by move, keeps what it held.
TEST(Boxed, MovesAndSelfAssignmentKeepOneOwner) {
  Boxed<Edge> a = Edge{1};
  Boxed<Edge> b = std::move(a);
  EXPECT_FALSE(a.has_value());  // NOLINT(bugprone-use-after-move): the emptied source is the point
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->at, 1);
  Boxed<Edge>& same = b;
  b = same;
  b = std::move(same);
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->at, 1);
  a = std::move(b);
  EXPECT_EQ(a->at, 1);
  EXPECT_FALSE(b.has_value());  // NOLINT(bugprone-use-after-move)
  a.emplace().at = 3;
  EXPECT_EQ(a->at, 3);
}

TEST(Boxed, FlattenedKeysStandInTheHolder) {
  struct Case {
    std::string_view text;
    std::optional<Look> look;  // none: the box stays empty
    std::string_view written;
  };
  const Case cases[] = {
      {R"({"text":"a"})", std::nullopt, R"({"text":"a"})"},
      {R"({"other":[1],"text":"a"})", std::nullopt, R"({"text":"a"})"},
      {R"({"bold":null,"text":"a","size":null})", std::nullopt, R"({"text":"a"})"},
      {R"({"size":12,"text":"a","x":{}})", Look{std::nullopt, 12.0}, R"({"size":12.0,"text":"a"})"},
      {R"({"bold":false,"text":"a"})", Look{false, std::nullopt}, R"({"bold":false,"text":"a"})"},
  };
  for (const Case& c : cases) {
    for (auto read : {&read_json_text<Word>, &read_json_text_in_one_pass<Word>}) {
      auto word = read(c.text);
      ASSERT_TRUE(word.ok()) << c.text << outcome(word);
      ASSERT_EQ(word->look.has_value(), c.look.has_value()) << c.text;
      if (c.look) EXPECT_EQ(*word->look, *c.look) << c.text;
      EXPECT_EQ(to_json_text(*word), c.written) << c.text;
      EXPECT_EQ(*read_json_text<Word>(to_json_text(*word)), *word) << c.text;
      EXPECT_EQ(to_json_value(*word), *parse_value(c.written)) << c.text;
    }
  }
  // The holder's own refusals come before those of the flattened keys, whatever their order.
  const std::pair<std::string_view, std::string_view> refusals[] = {
      {R"({"bold":1,"bold":2})", "missing field `text` at line 1 column 19"},
      {R"({"bold":1,"text":"a"})", "invalid type: integer `1`, expected a boolean at line 1 column 21"},
      {R"({"size":1,"size":2,"text":"a"})", "duplicate field `size` at line 1 column 30"},
      {"[\"a\"]", "invalid type: sequence, expected struct Word at line 1 column 0"},
  };
  for (const auto& [text, refusal] : refusals) EXPECT_EQ(outcome(read_json_text<Word>(text)), refusal) << text;
}

TEST(Boxed, AlternativesReadAndWriteInPlace) {
  static_assert(sizeof(Piece) <= 2 * sizeof(void*) + sizeof(double));
  auto word = read_json_text<std::vector<Piece>>(R"([{"kind":"word","text":"a","size":1},["gap",2]])");
  ASSERT_TRUE(word.ok()) << outcome(word);
  const auto& boxed = std::get<Boxed<Word>>(word->at(0));
  ASSERT_TRUE(boxed.has_value());
  EXPECT_EQ(boxed->text, "a");
  EXPECT_EQ(boxed->look->size, 1.0);
  EXPECT_EQ(to_json_text(*word), R"([{"kind":"word","size":1.0,"text":"a"},{"kind":"gap","width":2.0}])");
  EXPECT_EQ(to_json_text(Piece(Boxed<Word>())), R"({"kind":"word","text":""})");
  const std::vector<Piece> copy = *word;
  EXPECT_EQ(copy, *word);
  EXPECT_EQ(outcome(read_json_text<Piece>(R"({"kind":"word"})")), "missing field `text`");
}

}  // namespace qmd::json::boxed_test
