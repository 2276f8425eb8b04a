// The JSON forms of the display list's numbers and held strings (display_list/display_number.hpp,
// display_list/held_string.hpp; its boxes are the JSON layer's own), and the buffered reading
// every record of the display list uses.
#pragma once

#include <string_view>

#include "display_list/display_number.hpp"
#include "display_list/held_string.hpp"
#include "json/record.hpp"

namespace qmd::json {

template <>
struct Codec<display::DisplayNumber> {
  static std::string_view expecting() { return json::messages::expecting_number; }
  template <class Sink>
  static bool write(Sink& s, const display::DisplayNumber& v) {
    using Form = display::DisplayNumber::Form;
    switch (v.form()) {
      case Form::unsigned_integer: return write_u64(s, v.as_unsigned());
      case Form::negative_integer: return write_i64(s, v.as_negative());
      case Form::floating: return write_double(s, v.as_double_exact(), s.exponent);
    }
    return false;
  }
  static Value to_value(const display::DisplayNumber& v) {
    using Form = display::DisplayNumber::Form;
    switch (v.form()) {
      case Form::unsigned_integer: return Value(v.as_unsigned());
      case Form::negative_integer: return Value(v.as_negative());
      case Form::floating: return Value::floating(v.as_double_exact());
    }
    return Value();
  }
  static ReadStatus read(const Content& c, ReadContext& ctx, display::DisplayNumber& out) {
    if (c.incomplete) return detail::interrupted(ctx);
    switch (c.kind) {
      case Content::Kind::unsigned_integer: out = display::DisplayNumber::from_unsigned(c.u64); return Ok{};
      case Content::Kind::signed_integer: out = display::DisplayNumber::from_signed(c.i64); return Ok{};
      case Content::Kind::floating: out = display::DisplayNumber::from_double(c.f64); return Ok{};
      default: return detail::type_error(ctx, c, expecting());
    }
  }
  // A number is taken from the text without a parsed node; any other value is refused as read.
  static ReadStatus read_text(TextCursor& text, ReadContext& ctx, display::DisplayNumber& out) {
    if (!detail::starts_number(text.skip_ws())) {
      return read_parsed_text(text, ctx, &out, [](const Content& c, ReadContext& x, void* o) {
        return read(c, x, *static_cast<display::DisplayNumber*>(o));
      });
    }
    TextNumber n;
    if (std::optional<ReadError> syntax = text.number_value(n)) return Err<ReadError>{std::move(*syntax)};
    switch (n.kind) {
      case Content::Kind::unsigned_integer: out = display::DisplayNumber::from_unsigned(n.u64); break;
      case Content::Kind::signed_integer: out = display::DisplayNumber::from_signed(n.i64); break;
      default: out = display::DisplayNumber::from_double(n.f64); break;
    }
    return Ok{};
  }
};

template <>
struct Codec<display::HeldString> {
  static std::string_view expecting() { return json::messages::expecting_string; }
  template <class Sink>
  static bool write(Sink& s, const display::HeldString& v) { return write_string(s, v.view()); }
  static Value to_value(const display::HeldString& v) { return Value(std::string(v.view())); }
  static ReadStatus read(const Content& c, ReadContext& ctx, display::HeldString& out) {
    if (c.incomplete) return detail::interrupted(ctx);
    if (c.kind != Content::Kind::string) return detail::type_error(ctx, c, expecting());
    out = display::HeldString(c.text);
    return Ok{};
  }
  // A string is held straight from the text, or from the room its escapes were decoded in.
  static ReadStatus read_text(TextCursor& text, ReadContext& ctx, display::HeldString& out) {
    if (text.skip_ws() != '"') {
      return read_parsed_text(text, ctx, &out, [](const Content& c, ReadContext& x, void* o) {
        return read(c, x, *static_cast<display::HeldString*>(o));
      });
    }
    thread_local std::string room;
    std::string_view value;
    if (std::optional<ReadError> syntax = text.string_value(room, value)) return Err<ReadError>{std::move(*syntax)};
    out = display::HeldString(value);
    return Ok{};
  }
};

template <>
struct is_optional<display::OptionalNumber> : std::true_type {};

template <>
struct Codec<display::OptionalNumber> : OptionalCodec<display::OptionalNumber> {};

}  // namespace qmd::json

namespace qmd::display {

// Reads one record of the display list from a buffered value, as a primitive's reader hands it
// over: no positions, and an array longer than the record is "{} elements in sequence".
template <class T>
Result<T, json::ReadError> read_display_record(const json::Content& value) {
  return json::read_json_content<T>(value);
}

}  // namespace qmd::display
