/*
 * Builds the save's error values, finds the first place where bytes stop being UTF-8, and splices
 * text in front of a marker. The decoder goes sequence by sequence: the lead byte gives the width,
 * then each following byte is checked, the second one more strictly. The UTF-8 gate needs only to
 * know that a failure exists, while the error text also uses its offset and length.
 */
#include "docx_write/save_errors.hpp"

#include <fmt/format.h>

#include <cstdint>

namespace qmd::docx {

opc::PackageError save_error(std::string_view message) {
  return opc::canonical_encoding(fmt::format("S13 package save: {}", message));
}

namespace {

bool is_continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// The range the second byte of a sequence must fall in, which rules out overlong forms,
// surrogates and code points past U+10FFFF.
bool second_byte_fits(uint8_t lead, uint8_t b) {
  switch (lead) {
    case 0xE0: return b >= 0xA0 && b <= 0xBF;
    case 0xED: return b >= 0x80 && b <= 0x9F;
    case 0xF0: return b >= 0x90 && b <= 0xBF;
    case 0xF4: return b >= 0x80 && b <= 0x8F;
    default: return is_continuation(b);
  }
}

// Zero marks a byte that cannot start a sequence: a continuation byte (0x80 to 0xBF), 0xC0 and
// 0xC1, which could only begin overlong forms, and 0xF5 upward, which would pass U+10FFFF.
size_t sequence_width(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

std::optional<Utf8Failure> first_utf8_failure(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<uint8_t>(bytes[i]);
    const size_t width = sequence_width(lead);
    if (width == 0) return Utf8Failure{i, 1};
    for (size_t k = 1; k < width; ++k) {
      // Running out of bytes counts as incomplete only when those present fit: a final E2 82
      // reports no length, while E2 41 fails below at k = 1 and reports length 1.
      if (i + k >= bytes.size()) return Utf8Failure{i, std::nullopt};
      const auto b = static_cast<uint8_t>(bytes[i + k]);
      if (!(k == 1 ? second_byte_fits(lead, b) : is_continuation(b))) return Utf8Failure{i, k};
    }
    i += width;
  }
  return std::nullopt;
}

opc::PackageError utf8_save_error(const Utf8Failure& failure) {
  if (failure.length) {
    return save_error(fmt::format("invalid utf-8 sequence of {} bytes from index {}", *failure.length, failure.index));
  }
  return save_error(fmt::format("incomplete utf-8 byte sequence from index {}", failure.index));
}

Status<opc::PackageError> require_editable_text(std::string_view part_name, std::string_view bytes) {
  if (first_utf8_failure(bytes)) return make_err(save_error(fmt::format("{} is not UTF-8 and cannot be edited", part_name)));
  return Ok{};
}

std::optional<std::string> insert_before_marker(std::string_view text, std::string_view marker,
                                                std::string_view insertion) {
  const size_t at = text.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  std::string out;
  out.reserve(text.size() + insertion.size());
  out.append(text.substr(0, at)).append(insertion).append(text.substr(at));
  return out;
}

}  // namespace qmd::docx
