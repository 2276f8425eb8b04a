// The JSON descriptions of the records in docx_model/fixed_tag.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/fixed_tag.hpp"
#include "json/record.hpp"

namespace qmd::json {

// Read like a one-name string enum: the name, or {"name": null}.
template <docx::TagName Name>
struct Codec<docx::FixedTag<Name>> {
  using Tag = docx::FixedTag<Name>;
  static std::string_view expecting() { return "string or map"; }
  // The tag object is ignored, since the name is part of its type.
  template <class Sink>
  static bool write(Sink& s, const Tag&) { return write_string(s, Tag::name); }
  static Value to_value(const Tag&) { return Value(Tag::name); }
  // The output parameter is unnamed because there is nothing to store; success only means that the
  // name matched.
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
      // The value is checked only under the right name. For a tag named "run", {"run": null}
      // passes and {"run": 1} is a type error, while {"x": 1} goes on to the unknown variant error
      // below.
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

// Unlike FixedTag, this accepts any string, and its JSON form is that of a plain string.
template <docx::TagName Word>
struct Codec<docx::UsualTag<Word>> {
  static std::string_view expecting() { return Codec<std::string>::expecting(); }
  template <class Sink>
  static bool write(Sink& s, const docx::UsualTag<Word>& v) { return Codec<std::string>::write(s, v.str()); }
  static Value to_value(const docx::UsualTag<Word>& v) { return Codec<std::string>::to_value(v.str()); }
  static ReadStatus read(const Content& c, ReadContext& ctx, docx::UsualTag<Word>& out) {
    // Reading into a local leaves out untouched when the string codec fails. The constructor then
    // drops text equal to Word, so the usual word takes no allocation in the tag.
    std::string value;
    QMD_TRY(Codec<std::string>::read(c, ctx, value));
    out = docx::UsualTag<Word>(std::move(value));
    return Ok{};
  }
};

}  // namespace qmd::json
