/*
 * Turns a font's table directory into an index sorted by tag, or into a text describing the first
 * check that failed. read_font_tables bounds-checks and collects the records, sorts them and
 * refuses repeated tags; find relies on that order for its binary search. Table contents are not
 * copied: the views that find returns point into the caller's bytes.
 */
#include "text/font_tables.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "base/quoted_literal.hpp"

namespace qmd::text {

namespace {

constexpr size_t kHeaderSize = 12;
constexpr size_t kRecordSize = 16;

// Takes the top byte first, so 0x68656164 reads as head.
std::string tag_text(uint32_t tag) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) text.push_back(static_cast<char>((tag >> shift) & 0xFF));
  return quoted_literal(text);
}

}  // namespace

std::optional<std::string_view> FontTables::find(uint32_t tag) const {
  auto at = std::lower_bound(records_.begin(), records_.end(), tag,
                             [](const FontTableRecord& r, uint32_t t) { return r.tag < t; });
  // A table of length 0 is still found, as an empty view rather than nullopt.
  if (at == records_.end() || at->tag != tag) return std::nullopt;
  return bytes_.substr(at->offset, at->length);
}

Result<FontTables, std::string> read_font_tables(std::string_view bytes) {
  if (bytes.size() < 4) return make_err(std::string("the table directory is truncated"));
  // Four bytes are enough to tell the format, so a very short WOFF file is refused as WOFF, not as
  // truncated.
  const uint32_t version = font_u32(bytes, 0);
  if (version == font_tag("ttcf")) return make_err(std::string("font collections are not supported"));
  if (version == font_tag("wOFF")) return make_err(std::string("WOFF fonts are not supported"));
  if (version == font_tag("wOF2")) return make_err(std::string("WOFF2 fonts are not supported"));
  if (version != 0x00010000u && version != font_tag("OTTO") && version != font_tag("true")) {
    return make_err(fmt::format("not an OpenType font (it starts with {:#010x})", version));
  }
  if (bytes.size() < kHeaderSize) return make_err(std::string("the table directory is truncated"));
  const size_t count = font_u16(bytes, 4);
  // The size is at least 12 here, so the subtraction cannot wrap; 3 tables need 48 bytes after the
  // header.
  if (bytes.size() - kHeaderSize < count * kRecordSize) {
    return make_err(std::string("the table directory is truncated"));
  }
  FontTables tables;
  tables.bytes_ = bytes;
  tables.records_.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const size_t at = kHeaderSize + i * kRecordSize;
    FontTableRecord record{font_u32(bytes, at), font_u32(bytes, at + 8), font_u32(bytes, at + 12)};
    // Summed in 64 bits: offset 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 in 32 bits and
    // pass.
    if (uint64_t(record.offset) + record.length > bytes.size()) {
      return make_err(fmt::format("table {} lies outside the font bytes", tag_text(record.tag)));
    }
    tables.records_.push_back(record);
  }
  std::sort(tables.records_.begin(), tables.records_.end(),
            [](const FontTableRecord& a, const FontTableRecord& b) { return a.tag < b.tag; });
  auto repeated = std::adjacent_find(tables.records_.begin(), tables.records_.end(),
                                     [](const FontTableRecord& a, const FontTableRecord& b) { return a.tag == b.tag; });
  if (repeated != tables.records_.end()) {
    return make_err(fmt::format("table {} appears twice", tag_text(repeated->tag)));
  }
  return tables;
}

}  // namespace qmd::text
