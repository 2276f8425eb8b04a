/*
 * Builds the wording of JSON reading errors and works out where in the source they belong. The
 * builders in messages return plain strings; those for a wrong type or value embed
 * Unexpected::describe, which quotes strings through debug_quoted and spells doubles through
 * compact_double. Position stays apart from the message: position_of_offset turns a byte offset
 * into a line and column, and to_string appends them last. No state is shared between calls.
 */
#include "json/json_error.hpp"

#include <fmt/format.h>

#include "json/number_format.hpp"

namespace qmd::json {

std::string ReadError::to_string() const {
  if (!has_position()) return message;
  return fmt::format("{} at line {} column {}", message, position.line, position.column);
}

std::string placed_message(ReadError error, std::string_view text) {
  // The error is a by-value copy, so the caller's own keeps its unknown position.
  if (!error.has_position()) error.position = position_of_offset(text, text.size());
  return error.to_string();
}

TextPosition position_of_offset(std::string_view text, size_t offset) {
  // An offset past the end counts as the end, which keeps the scan inside the view.
  if (offset > text.size()) offset = text.size();
  TextPosition p{1, 0};
  size_t line_start = 0;
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++p.line;
      line_start = i + 1;
    }
  }
  p.column = offset - line_start;
  return p;
}

std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  // Unsigned, so that UTF-8 bytes from 0x80 up are not negative and taken for control characters;
  // they pass through unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += fmt::format("\\u{{{:x}}}", c);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
  return out;
}

std::string Unexpected::describe() const {
  switch (kind) {
    case Kind::null: return "null";
    case Kind::boolean: return b ? "boolean `true`" : "boolean `false`";
    case Kind::unsigned_integer: return fmt::format("integer `{}`", u);
    case Kind::signed_integer: return fmt::format("integer `{}`", i);
    // A whole double keeps its fraction, as in `1.0`, which tells it from an integer.
    case Kind::floating: return fmt::format("floating point `{}`", compact_double(d));
    case Kind::string: return "string " + debug_quoted(s);
    case Kind::sequence: return "sequence";
    case Kind::map: return "map";
    case Kind::unit_variant: return "unit variant";
  }
  return "value";
}

namespace messages {

std::string missing_field(std::string_view key) { return fmt::format("missing field `{}`", key); }
std::string duplicate_field(std::string_view key) { return fmt::format("duplicate field `{}`", key); }
std::string invalid_type(const Unexpected& found, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", found.describe(), expected);
}
std::string invalid_value(const Unexpected& found, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", found.describe(), expected);
}
std::string invalid_length(uint64_t length, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", length, expected);
}
namespace {
// "`a`", "`a` or `b`", "one of `a`, `b`, `c`"; `none` for an empty list.
std::string listed_names(const std::string_view* names, size_t count, std::string_view none) {
  std::string expected;
  if (count == 0) {
    // names is not read here, so it may be null when count is 0.
    expected = none;
  } else if (count == 1) {
    expected = fmt::format("`{}`", names[0]);
  } else if (count == 2) {
    expected = fmt::format("`{}` or `{}`", names[0], names[1]);
  } else {
    expected = "one of ";
    for (size_t i = 0; i < count; ++i) {
      if (i) expected += ", ";
      expected += fmt::format("`{}`", names[i]);
    }
  }
  return expected;
}
}  // namespace

std::string unknown_variant(std::string_view name, const std::string_view* names, size_t count) {
  return fmt::format("unknown variant `{}`, expected {}", name, listed_names(names, count, "there are no variants"));
}
std::string unknown_field(std::string_view key, const std::string_view* names, size_t count) {
  return fmt::format("unknown field `{}`, expected {}", key, listed_names(names, count, "there are no fields"));
}
std::string no_untagged_variant(std::string_view union_name) {
  return fmt::format("data did not match any variant of untagged enum {}", union_name);
}
std::string elements_in_sequence(size_t n) {
  // Zero takes the plural: "0 elements in sequence".
  return n == 1 ? std::string("1 element in sequence") : fmt::format("{} elements in sequence", n);
}

}  // namespace messages
}  // namespace qmd::json
