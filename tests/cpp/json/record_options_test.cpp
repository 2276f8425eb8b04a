// The record options that some families ask for: keys refused instead of skipped, one-member
// array forms counted in words, union tags read by name only where the union is read
// straight from the text, refused at the tag itself, and members defaulted by a maker.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "json/part_field.hpp"
#include "json/record.hpp"

namespace qmd::json::options_test::record_options_test {

struct Spot {
  std::string id;
  uint32_t at = 0;
  friend bool operator==(const Spot&, const Spot&) = default;
};
inline constexpr auto describe_json(type_tag<Spot>) {
  return record<Spot>("Spot", field(&Spot::id, "id"), field(&Spot::at, "at")).refusing_unknown_keys();
}

struct Named {
  std::string name;
  friend bool operator==(const Named&, const Named&) = default;
};
inline constexpr auto describe_json(type_tag<Named>) {
  return record<Named>("variant Place::Named", field(&Named::name, "name")).counted_in_words();
}

struct Place : std::variant<Spot, Named> {
  using variant::variant;
};
inline constexpr auto describe_json(type_tag<Place>) {
  return tagged_union<Place>("Place", "kind", variant<Spot>("spot"), variant<Named>("named")).tags_by_name_when_direct();
}

// A place met directly, and the same union inside another union's buffered content.
struct Wrapped {
  Place place;
  friend bool operator==(const Wrapped&, const Wrapped&) = default;
};
inline constexpr auto describe_json(type_tag<Wrapped>) { return record<Wrapped>("Wrapped", field(&Wrapped::place, "place")); }
struct Outer : std::variant<Wrapped> {
  using variant::variant;
};
inline constexpr auto describe_json(type_tag<Outer>) {
  return tagged_union<Outer>("Outer", "type", variant<Wrapped>("wrapped"));
}
struct Pair {
  Place direct;
  Outer buffered;
};
inline constexpr auto describe_json(type_tag<Pair>) {
  return record<Pair>("Pair", field(&Pair::direct, "direct"), field(&Pair::buffered, "buffered"));
}

std::string error_of(std::string_view text) {
  auto r = read_json_text<Pair>(text);
  return r.ok() ? "ok" : r.error().to_string();
}

TEST(RecordOptions, IndexTagsOnlyFromBufferedContent) {
  const std::string buffered = R"(,"buffered":{"type":"wrapped","place":{"kind":0,"id":"b","at":1}}})";
  EXPECT_EQ(error_of(R"({"direct":{"kind":"spot","id":"a","at":2})" + buffered), "ok");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"direct":{"at":2,"kind":0,"id":"a"})" + buffered,
       "invalid type: integer `0`, expected variant identifier at line 1 column 26"},
      {R"({"direct":[1,"x"])" + buffered, "invalid type: integer `1`, expected variant identifier at line 1 column 12"},
      {R"({"direct":{"kind":"Spot"})" + buffered, "unknown variant `Spot`, expected `spot` or `named` at line 1 column 24"},
      {R"({"direct":{"id":"a"} )" + buffered, "missing field `kind` at line 1 column 20"},
      {R"({"direct":{"kind":"spot","kind":"spot"})" + buffered, "duplicate field `kind` at line 1 column 31"},
      // Met as it is read, a refused tag wins over a broken text after it.
      {R"({"direct":{"kind":"Spot","id":tru)", "unknown variant `Spot`, expected `spot` or `named` at line 1 column 24"},
      {R"({"direct":{"id":tru)", "EOF while parsing a value at line 1 column 19"},
      {R"({"direct":[)", "EOF while parsing a list at line 1 column 11"},
      {R"({"direct":"spot")" + buffered, "invalid type: string \"spot\", expected internally tagged enum Place at line 1 column 16"},
      // The alternative's own refusals come once the value is taken whole.
      {R"({"direct":{"kind":"spot","id":"a","at":2,"x":1} )" + buffered,
       "unknown field `x`, expected `id` or `at` at line 1 column 48"},
      {R"({"direct":{"kind":"named"})" + buffered, "missing field `name` at line 1 column 26"},
      {R"({"direct":["named"])" + buffered,
       "invalid length 0, expected struct variant Place::Named with 1 element at line 1 column 19"},
      // Inside buffered content an index is a tag; one out of range is refused.
      {R"({"direct":{"kind":"named","name":""},"buffered":{"type":"wrapped","place":{"kind":2}}})",
       "invalid value: integer `2`, expected variant index 0 <= i < 2 at line 1 column 86"},
  };
  for (const auto& [text, error] : cases) EXPECT_EQ(error_of(text), error) << text;
}

// Two enumerations alike but for the two opt-in modes: only the texts the modes name change,
// and only on their path.
enum class Shade { light, dark };
enum class ModalShade { light, dark };
inline constexpr auto describe_json(type_tag<Shade>) {
  return string_enum<Shade>("Shade", {{Shade::light, "light"}, {Shade::dark, "dark"}});
}
inline constexpr auto describe_json(type_tag<ModalShade>) {
  return string_enum<ModalShade>("ModalShade", {{ModalShade::light, "light"}, {ModalShade::dark, "dark"}})
      .expected_value_refused_when_direct()
      .empty_map_taken_as_unit_when_buffered();
}

template <class E>
std::string shade_outcome(std::string_view text, bool buffered) {
  auto r = buffered ? read_json_content<E>(parse_content(text).value()) : read_json_text<E>(text);
  return r.ok() ? "ok" : r.error().to_string();
}

TEST(RecordOptions, EnumModesChangeOnlyTheirPath) {
  struct Case {
    std::string_view text;
    std::string_view plain_direct, modal_direct, plain_buffered, modal_buffered;
  };
  const Case cases[] = {
      {R"("dark")", "ok", "ok", "ok", "ok"},
      {R"({"dark":null})", "ok", "ok", "ok", "ok"},
      {R"({"dark":{}})", "invalid type: map, expected unit at line 1 column 8",
       "invalid type: map, expected unit at line 1 column 8", "invalid type: map, expected unit", "ok"},
      {R"({"dark":{"x":1}})", "invalid type: map, expected unit at line 1 column 8",
       "invalid type: map, expected unit at line 1 column 8", "invalid type: map, expected unit",
       "invalid type: map, expected unit"},
      {" 1", "invalid type: integer `1`, expected string or map at line 1 column 2", "expected value at line 1 column 2",
       "invalid type: integer `1`, expected string or map", "invalid type: integer `1`, expected string or map"},
      {"[]", "invalid type: sequence, expected string or map at line 1 column 0", "expected value at line 1 column 1",
       "invalid type: sequence, expected string or map", "invalid type: sequence, expected string or map"},
      {"{}", "invalid value: map, expected map with a single key at line 1 column 2", "expected value at line 1 column 2",
       "invalid value: map, expected map with a single key", "invalid value: map, expected map with a single key"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shade_outcome<Shade>(c.text, false), c.plain_direct) << c.text;
    EXPECT_EQ(shade_outcome<ModalShade>(c.text, false), c.modal_direct) << c.text;
    EXPECT_EQ(shade_outcome<Shade>(c.text, true), c.plain_buffered) << c.text;
    EXPECT_EQ(shade_outcome<ModalShade>(c.text, true), c.modal_buffered) << c.text;
  }
}

// An optional list or record cut short by a syntax error: a refusal before the break wins on
// both direct readers, as a reader that checks while it reads would give it.
struct Holder {
  std::optional<std::vector<uint32_t>> ids;
  std::optional<Named> named;
};
inline constexpr auto describe_json(type_tag<Holder>) {
  return record<Holder>("Holder", field(&Holder::ids, "ids"), field(&Holder::named, "named"));
}

TEST(RecordOptions, OptionalContainersCutShortAreReadAsFarAsTheyGo) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"({"ids":[1,-1,)", "invalid value: integer `-1`, expected u32 at line 1 column 12"},
      {R"({"ids":[1,2,)", "EOF while parsing a value at line 1 column 12"},
      {R"({"named":{"name":1,)", "invalid type: integer `1`, expected a string at line 1 column 18"},
      {R"({"ids":null,"named":[)", "EOF while parsing a list at line 1 column 21"},
  };
  for (const auto& [text, message] : cases) {
    auto whole = read_json_text<Holder>(text);
    auto one_pass = read_json_text_in_one_pass<Holder>(text);
    ASSERT_FALSE(whole.ok()) << text;
    ASSERT_FALSE(one_pass.ok()) << text;
    EXPECT_EQ(whole.error().to_string(), message) << text;
    EXPECT_EQ(one_pass.error().to_string(), message) << text;
  }
}

// A member defaulted by a maker takes the maker's value when its key is missing or it is left off
// the array form, on every reader, a part's member as well; one defaulted without a maker keeps
// the value the record starts with.
struct Margin {
  std::string unit = "pt";
};
struct Sheet {
  std::string title;
  std::vector<uint32_t> pages{7};
  std::vector<uint32_t> marks{1};
  Margin margin;
  friend bool operator==(const Sheet& a, const Sheet& b) {
    return a.title == b.title && a.pages == b.pages && a.marks == b.marks && a.margin.unit == b.margin.unit;
  }
};
inline std::vector<uint32_t> made_pages() { return {2, 3}; }
inline std::string made_unit() { return "mm"; }
template <std::same_as<type_tag<Sheet>> Tag>
constexpr auto describe_json(Tag) {
  using S = described_t<Tag>;
  return record_of<S>("Sheet", field(&S::title, "title").defaulted([] { return std::string("untitled"); }),
                      field(&S::pages, "pages").defaulted(&made_pages), field(&S::marks, "marks").defaulted(),
                      std::tuple(part_field(&S::margin, &Margin::unit, "unit").defaulted(&made_unit)));
}

TEST(RecordOptions, MakersFillMissingMembersOnEveryReader) {
  Sheet made;
  made.title = "untitled";
  made.pages = {2, 3};
  made.margin.unit = "mm";
  Sheet given;
  given.title = "t";
  given.pages = {};
  given.marks = {4};
  given.margin.unit = "in";
  const std::pair<std::string_view, const Sheet*> cases[] = {
      {"{}", &made},
      {"[]", &made},
      {R"({"title":"t","pages":[],"marks":[4],"unit":"in"})", &given},
      {R"(["t",[],[4],"in"])", &given},
  };
  for (const auto& [text, want] : cases) {
    auto whole = read_json_text<Sheet>(text);
    auto one_pass = read_json_text_in_one_pass<Sheet>(text);
    auto from_value = read_json_value<Sheet>(parse_value(text).value());
    ASSERT_TRUE(whole.ok() && one_pass.ok() && from_value.ok()) << text;
    EXPECT_EQ(whole.value(), *want) << text;
    EXPECT_EQ(one_pass.value(), *want) << text;
    EXPECT_EQ(from_value.value(), *want) << text;
  }
  EXPECT_EQ(to_json_text(made), R"({"title":"untitled","pages":[2,3],"marks":[1],"unit":"mm"})");
}

}  // namespace qmd::json::options_test::record_options_test
