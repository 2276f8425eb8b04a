// The one gate font bytes pass before any library reads them: the sfnt table directory of a
// single font, every table checked to lie inside the bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace qmd::text {

// A table tag as the font writes it, big-endian: 'head' is 0x68656164.
constexpr uint32_t font_tag(const char (&name)[5]) {
  return (uint32_t(uint8_t(name[0])) << 24) | (uint32_t(uint8_t(name[1])) << 16) |
         (uint32_t(uint8_t(name[2])) << 8) | uint32_t(uint8_t(name[3]));
}

struct FontTableRecord {
  uint32_t tag = 0;
  uint32_t offset = 0;
  uint32_t length = 0;
};

// The tables of one font, over bytes that the holder keeps alive and unchanged. Every record
// lies inside the bytes and no tag repeats, so a table is found the same way by every reader
// (the text shaper included: it is handed these tables, not the bytes).
class FontTables {
 public:
  std::string_view bytes() const { return bytes_; }
  // The table's bytes; absent when the font has no table of that tag.
  std::optional<std::string_view> find(uint32_t tag) const;
  const std::vector<FontTableRecord>& records() const { return records_; }

 private:
  friend Result<FontTables, std::string> read_font_tables(std::string_view bytes);
  std::string_view bytes_;
  std::vector<FontTableRecord> records_;  // sorted by tag
};

// Reads the table directory of `bytes` as one OpenType font (version 0x00010000, "OTTO" or
// "true"). A collection, WOFF, WOFF2, anything else, a truncated directory, a table outside the
// bytes or a tag given twice is refused with a short text saying which.
Result<FontTables, std::string> read_font_tables(std::string_view bytes);

// Big-endian fields of font tables; the caller has checked that they lie inside `table`.
inline uint16_t font_u16(std::string_view table, size_t at) {
  return static_cast<uint16_t>((uint8_t(table[at]) << 8) | uint8_t(table[at + 1]));
}
inline uint32_t font_u32(std::string_view table, size_t at) {
  return (uint32_t(font_u16(table, at)) << 16) | font_u16(table, at + 2);
}

}  // namespace qmd::text
