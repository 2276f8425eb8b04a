// Base64 of RFC 4648 with the standard alphabet: the encoder every layer writes pictures, fonts
// and digests with, and a strict decoder for texts read from outside, which accepts exactly the
// texts the encoder writes (padding required, no stray bits, nothing else between the symbols).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace qmd {

// Padded, no line breaks.
std::string base64_encode(std::string_view bytes);
// The same text appended to `out`.
void base64_append(std::string& out, std::string_view bytes);

// Why a text is not canonical Base64. The checks run in this order, so the first rule a text
// breaks is the one reported.
enum class Base64Failure : uint8_t {
  invalid_symbol,       // a byte outside the alphabet, or a symbol after "="
  invalid_length,       // one symbol left over after the groups of four
  invalid_padding,      // padding missing, or wrong for the symbols before it
  invalid_last_symbol,  // the last symbol before the padding carries bits the bytes do not use
};

struct Base64Error {
  Base64Failure kind;
  uint8_t byte = 0;    // the offending byte, for the two symbol failures
  size_t offset = 0;   // its offset in the text
  size_t length = 0;   // the text's length, for invalid_length

  // "Invalid symbol {byte}, offset {offset}.", "Invalid input length: {length}",
  // "Invalid padding" or "Invalid last symbol {byte}, offset {offset}.".
  std::string message() const;
  friend bool operator==(const Base64Error&, const Base64Error&) = default;
};

// Checks the whole text without allocating; the number of bytes it decodes to.
Result<size_t, Base64Error> validate_base64(std::string_view text);

// The decoded bytes of a text that validates.
Result<std::string, Base64Error> decode_base64(std::string_view text);

// The first `max_bytes` decoded bytes (fewer when the text is shorter), after checking the whole
// text: a reader that needs only a header pays for the header, not for the picture.
Result<std::string, Base64Error> decode_base64_prefix(std::string_view text, size_t max_bytes);

}  // namespace qmd
