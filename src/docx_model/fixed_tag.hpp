// A "type" key with a single allowed value, such as a run's "run". It stores nothing: the
// writers always put the name, and the reader refuses any other value, so an untagged union
// tells its members apart by it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "json/record.hpp"

namespace qmd::docx {

namespace json = qmd::json;

template <size_t N>
struct TagName {
  char chars[N]{};
  constexpr TagName(const char (&s)[N]) { std::copy_n(s, N, chars); }
  constexpr std::string_view view() const { return {chars, N - 1}; }
};

template <TagName Name>
struct FixedTag {
  static constexpr std::string_view name = Name.view();
  friend bool operator==(FixedTag, FixedTag) = default;
};

}  // namespace qmd::docx

namespace qmd::json {

// Read like a one-name string enum: the name, or {"name": null}.
template <docx::TagName Name>
struct Codec<docx::FixedTag<Name>> {
  using Tag = docx::FixedTag<Name>;
  static std::string_view expecting() { return "string or map"; }
  template <class Sink>
  static bool write(Sink& s, const Tag&) { return write_string(s, Tag::name); }
  static Value to_value(const Tag&) { return Value(Tag::name); }
  static ReadStatus read(const Content& c, ReadContext& ctx, Tag&) {
    if (c.incomplete) return detail::interrupted(ctx);
    std::string_view given;
    if (c.kind == Content::Kind::string) {
      given = c.text;
    } else if (c.kind == Content::Kind::object) {
      if (c.members.size() != 1) {
        return detail::fail_at(ctx, messages::invalid_value(c.unexpected(), "map with a single key"), c.end);
      }
      given = c.members[0].key;
      if (given == Tag::name && !c.members[0].value.is_null()) {
        return detail::type_error(ctx, c.members[0].value, "unit");
      }
    } else {
      return detail::type_error(ctx, c, expecting());
    }
    if (given != Tag::name) {
      const std::string_view names[] = {Tag::name};
      return detail::fail_at(ctx, messages::unknown_variant(given, names, 1), c.end);
    }
    return Ok{};
  }
};

}  // namespace qmd::json
