// A place in a JSON text that a reader moves through one token at a time, for readers that
// build their records as they meet the members instead of parsing the whole text first.
//
// Its steps are those of the text reader (json/content.hpp), with the same refusals at the same
// positions and the same nesting bound counted from the text's root, so a reader that walks the
// outer levels here and parses an inner value whole with parse_value sees exactly the text, the
// tree and the syntax errors that one parse of the whole text would give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "json/content.hpp"
#include "json/json_error.hpp"

namespace qmd::json {

// A number as the text reader keeps it: the form its text gives (Value's unsigned_integer,
// signed_integer or floating) and its value in that form.
struct TextNumber {
  Value::Kind kind = Value::Kind::null;
  uint64_t u64 = 0;
  int64_t i64 = 0;
  double f64 = 0;
};

class TextCursor {
 public:
  explicit TextCursor(std::string_view text) : text_(text) {}

  std::string_view text() const { return text_; }
  size_t index() const { return index_; }

  // Skips whitespace; the next byte, or -1 at the end of the text.
  int skip_ws() {
    for (; index_ < text_.size(); ++index_) {
      const char c = text_[index_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return static_cast<unsigned char>(c);
    }
    return -1;
  }
  // Takes the `[` or `{` that skip_ws found; refused past the nesting bound.
  Result<Ok, ReadError> open();
  // Before each element of an open array: its separator, or the closing bracket (false).
  Result<bool, ReadError> next_element(bool first) {
    const size_t at = index_;
    int c = skip_ws();
    if (c == ',' && !first) {
      ++index_;
      c = skip_ws();
      if (c >= 0 && c != ']') return true;
    } else if (c == ']') {
      ++index_;
      --depth_;
      return false;
    } else if (first && c >= 0) {
      return true;
    }
    index_ = at;
    return refused_element(first);
  }
  // Before each member of an open object: its separator and key (into `key`, the index then
  // just past the key's closing quote), or the closing brace (false).
  Result<bool, ReadError> next_key(bool first, std::string& key);
  // The same, the key a slice of the text, or of `room` when it holds an escape.
  Result<bool, ReadError> next_key(bool first, std::string& room, std::string_view& key);
  // The colon after a key.
  Result<Ok, ReadError> colon() {
    if (skip_ws() != ':') return refused_colon();
    ++index_;
    return Ok{};
  }
  // One whole value into `out`, its offsets those of the text. A syntax error is returned, and
  // `out` keeps what was read of the value, marked incomplete as the text reader marks it.
  std::optional<ReadError> parse_value(Content& out);
  // The string value whose opening quote is next, decoded into `out`: what parse_value would put
  // in a string node's text, with the same syntax errors.
  std::optional<ReadError> string_value(std::string& out);
  // The same as a slice of the text, or of `room` when it holds an escape.
  std::optional<ReadError> string_value(std::string& room, std::string_view& out);
  // The number whose sign or first digit is next, in the form parse_value would give it.
  std::optional<ReadError> number_value(TextNumber& out);

 private:
  // The refusals of next_element and colon, taken by the text reader's own steps.
  Result<bool, ReadError> refused_element(bool first);
  Result<Ok, ReadError> refused_colon();

  std::string_view text_;
  size_t index_ = 0;
  int depth_ = 0;  // open arrays and objects
};

}  // namespace qmd::json
