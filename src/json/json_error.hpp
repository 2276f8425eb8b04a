// The reading error and its message texts. Every refusal of the text reader and
// of the record readers is built here, so a wording lives in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace qmd::json {

// Line (from 1) and column of a failure in a JSON text; line 0 means unknown.
struct TextPosition {
  size_t line = 0;
  size_t column = 0;
  friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

struct ReadError {
  std::string message;
  TextPosition position;

  bool has_position() const { return position.line != 0; }
  // The message, followed by " at line {} column {}" when the position is known.
  std::string to_string() const;
  friend bool operator==(const ReadError&, const ReadError&) = default;
};

// Position of byte offset `offset` in `text`: lines counted from 1, the column
// being the number of bytes between the line's start and the offset.
TextPosition position_of_offset(std::string_view text, size_t offset);

// The refusal's text for a caller: its message and where reading of `text` stopped; a refusal
// that the reader could not place stops at the end of the text.
std::string placed_message(ReadError error, std::string_view text);

// Description of a value met where another was expected (the first placeholder
// of "invalid type: {}, expected {}").
struct Unexpected {
  enum class Kind : uint8_t { null, boolean, unsigned_integer, signed_integer, floating, string, sequence, map, unit_variant };
  Kind kind = Kind::null;
  bool b = false;
  uint64_t u = 0;
  int64_t i = 0;
  double d = 0;
  std::string_view s;
  static Unexpected of(Kind k) {
    Unexpected u;
    u.kind = k;
    return u;
  }
  std::string describe() const;
};

// Rust-style debug quoting: double quotes; quote, backslash, \n, \r, \t, \0
// escaped; other control characters as \u{hex}.
std::string debug_quoted(std::string_view text);

namespace messages {
inline constexpr std::string_view eof_value = "EOF while parsing a value";
inline constexpr std::string_view eof_list = "EOF while parsing a list";
inline constexpr std::string_view eof_object = "EOF while parsing an object";
inline constexpr std::string_view eof_string = "EOF while parsing a string";
inline constexpr std::string_view expected_colon = "expected `:`";
inline constexpr std::string_view expected_list_comma_or_end = "expected `,` or `]`";
inline constexpr std::string_view expected_object_comma_or_end = "expected `,` or `}`";
inline constexpr std::string_view expected_ident = "expected ident";
inline constexpr std::string_view expected_value = "expected value";
inline constexpr std::string_view invalid_escape = "invalid escape";
inline constexpr std::string_view invalid_number = "invalid number";
inline constexpr std::string_view number_out_of_range = "number out of range";
inline constexpr std::string_view invalid_unicode = "invalid unicode code point";
inline constexpr std::string_view control_character =
    "control character (\\u0000-\\u001F) found while parsing a string";
inline constexpr std::string_view key_must_be_string = "key must be a string";
inline constexpr std::string_view lone_surrogate = "lone leading surrogate in hex escape";
inline constexpr std::string_view unexpected_end_of_hex = "unexpected end of hex escape";
inline constexpr std::string_view trailing_comma = "trailing comma";
inline constexpr std::string_view trailing_characters = "trailing characters";
inline constexpr std::string_view recursion_limit = "recursion limit exceeded";
// What a reader of each JSON kind says it expected when it meets another kind.
inline constexpr std::string_view expecting_string = "a string";
inline constexpr std::string_view expecting_boolean = "a boolean";
inline constexpr std::string_view expecting_number = "a JSON number";
inline constexpr std::string_view expecting_sequence = "a sequence";
inline constexpr std::string_view expecting_map = "a map";

std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
std::string invalid_type(const Unexpected& found, std::string_view expected);
std::string invalid_value(const Unexpected& found, std::string_view expected);
std::string invalid_length(uint64_t length, std::string_view expected);
// "unknown variant `{}`, expected {}" with the names listed as "`a`", "`a` or `b`"
// or "one of `a`, `b`, `c`" ("there are no variants" for none).
std::string unknown_variant(std::string_view name, const std::string_view* names, size_t count);
// "unknown field `{}`, expected {}" with the record's keys listed as unknown_variant lists names.
std::string unknown_field(std::string_view key, const std::string_view* names, size_t count);
std::string no_untagged_variant(std::string_view union_name);
// "{n} elements in sequence", "1 element in sequence".
std::string elements_in_sequence(size_t n);
}  // namespace messages

}  // namespace qmd::json
