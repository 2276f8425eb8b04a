/*
 * Encodes bytes as Base64 three at a time, and decodes in two phases: the whole text is validated
 * first, and only then are symbols turned into bytes. Because validation also yields the exact
 * decoded size, the decoding loop needs no checks of its own and stops by output count. Both
 * directions rest on one alphabet, from which the reverse lookup table is built at compile time.
 */
#include "base/base64.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include <fmt/format.h>

namespace qmd {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kNotASymbol = 0xFF;

// Every byte value gets an entry, so a lookup needs no range check; the marker 0xFF cannot clash
// with a real value, which is at most 63.
constexpr std::array<uint8_t, 256> make_symbol_values() {
  std::array<uint8_t, 256> values{};
  for (auto& v : values) v = kNotASymbol;
  for (uint8_t i = 0; i < 64; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = i;
  return values;
}
constexpr std::array<uint8_t, 256> kSymbolValue = make_symbol_values();

// The cast matters where char is signed: a byte of 0x80 or more would otherwise become a negative
// index.
uint8_t symbol_value(char c) { return kSymbolValue[static_cast<unsigned char>(c)]; }

Base64Error symbol_error(Base64Failure kind, std::string_view text, size_t offset) {
  return Base64Error{kind, static_cast<uint8_t>(text[offset]), offset, 0};
}

}  // namespace

std::string Base64Error::message() const {
  switch (kind) {
    case Base64Failure::invalid_symbol:
      return fmt::format("Invalid symbol {}, offset {}.", byte, offset);
    case Base64Failure::invalid_length:
      return fmt::format("Invalid input length: {}", length);
    case Base64Failure::invalid_padding:
      return "Invalid padding";
    case Base64Failure::invalid_last_symbol:
      return fmt::format("Invalid last symbol {}, offset {}.", byte, offset);
  }
  return {};
}

// `bytes` must not view into `out`, since the resize may move the buffer before the input is read.
void base64_append(std::string& out, std::string_view bytes) {
  const size_t start = out.size();
  // Rounds up to whole groups of three: 1 byte gives 4 characters, 4 bytes give 8.
  out.resize(start + (bytes.size() + 2) / 3 * 4);
  char* w = out.data() + start;
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t i = 0;
  for (; bytes.size() - i >= 3; i += 3) {
    const uint32_t v = uint32_t{in[i]} << 16 | uint32_t{in[i + 1]} << 8 | in[i + 2];
    *w++ = kAlphabet[v >> 18];
    *w++ = kAlphabet[(v >> 12) & 63];
    *w++ = kAlphabet[(v >> 6) & 63];
    *w++ = kAlphabet[v & 63];
  }
  // One or two bytes remain, with the absent ones counted as zero bits. The single byte "M" (0x4D)
  // gives the values 19 and 16, hence "TQ==".
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    const uint32_t v = uint32_t{in[i]} << 16 | (rest == 2 ? uint32_t{in[i + 1]} << 8 : 0);
    *w++ = kAlphabet[v >> 18];
    *w++ = kAlphabet[(v >> 12) & 63];
    *w++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    *w++ = '=';
  }
}

std::string base64_encode(std::string_view bytes) {
  std::string out;
  base64_append(out, bytes);
  return out;
}

Result<size_t, Base64Error> validate_base64(std::string_view text) {
  // Symbols first: every byte before the first "=" must be in the alphabet, and nothing but "="
  // may follow it.
  size_t symbols = 0;
  while (symbols < text.size() && symbol_value(text[symbols]) != kNotASymbol) ++symbols;
  for (size_t i = symbols; i < text.size(); ++i) {
    if (text[i] != '=') return make_err(symbol_error(Base64Failure::invalid_symbol, text, i));
  }
  // A lone symbol carries 6 bits, too few for a byte, so no amount of padding could complete it.
  if (symbols % 4 == 1) {
    return make_err(Base64Error{Base64Failure::invalid_length, 0, 0, text.size()});
  }
  const size_t padding = text.size() - symbols;
  const size_t expected_padding = symbols % 4 == 0 ? 0 : 4 - symbols % 4;
  if (padding != expected_padding) return make_err(Base64Error{Base64Failure::invalid_padding});
  if (symbols % 4 != 0) {
    // The last symbol's low bits fall past the final byte: 4 of them after two symbols, 2 after
    // three. A canonical encoder leaves them zero.
    const uint8_t unused_bits = symbols % 4 == 2 ? 0x0F : 0x03;
    // "TQ==" passes because Q is 16 and its low four bits are zero; "TR==" fails because R is 17.
    if ((symbol_value(text[symbols - 1]) & unused_bits) != 0) {
      return make_err(symbol_error(Base64Failure::invalid_last_symbol, text, symbols - 1));
    }
  }
  // Two leftover symbols give one byte and three give two: "TWFuTQ==" has six symbols, so 3 + 1 =
  // 4 bytes.
  return symbols / 4 * 3 + (symbols % 4 == 0 ? 0 : symbols % 4 - 1);
}

Result<std::string, Base64Error> decode_base64_prefix(std::string_view text, size_t max_bytes) {
  auto decoded_size = validate_base64(text);
  if (!decoded_size) return make_err(decoded_size.error());
  const size_t size = std::min(*decoded_size, max_bytes);
  std::string out;
  out.reserve(size);
  uint32_t bits = 0;
  int bit_count = 0;
  // Bounding the loop by output keeps it from reaching the padding. Old bits shift out of the top
  // of `bits` harmlessly, as only the lowest `bit_count` are still wanted.
  for (size_t i = 0; out.size() < size; ++i) {
    bits = bits << 6 | symbol_value(text[i]);
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      out.push_back(static_cast<char>((bits >> bit_count) & 0xFF));
    }
  }
  return out;
}

Result<std::string, Base64Error> decode_base64(std::string_view text) {
  return decode_base64_prefix(text, SIZE_MAX);
}

}  // namespace qmd
