#include "base/utf16_cut.hpp"

#include "base/utf8.hpp"

namespace qmd {

namespace {

// Bytes and units of the character at `byte`; a byte outside well-formed UTF-8 is one unit.
struct CharSpan {
  size_t bytes = 1;
  uint64_t units = 1;
};

CharSpan char_at(std::string_view s, size_t byte) {
  const auto lead = static_cast<unsigned char>(s[byte]);
  if (lead < 0x80) return {};
  const Utf8Char c = decode_utf8_char(s.substr(byte));
  if (c.length == 0) return {};
  return {c.length, c.code_point >= 0x10000 ? 2u : 1u};
}

}  // namespace

Utf16Place seek_utf16_unit(std::string_view utf8, Utf16Place from, uint64_t target) {
  Utf16Place at = from;
  while (at.unit < target && at.byte < utf8.size()) {
    const CharSpan c = char_at(utf8, at.byte);
    if (at.unit + c.units > target) break;
    at.byte += c.bytes;
    at.unit += c.units;
  }
  return at;
}

Utf16Cut utf16_cut_at(std::string_view utf8, uint64_t begin, Utf16Place begin_place, uint64_t end,
                      Utf16Place end_place) {
  Utf16Cut cut;
  cut.first_byte = begin_place.byte;
  cut.last_byte = end_place.byte;
  if (end <= begin) {
    cut.last_byte = cut.first_byte;
    return cut;
  }
  // A place short of its unit stands before a pair whose halves the unit separates.
  if (begin_place.unit < begin && begin_place.byte < utf8.size()) {
    cut.lead_replacement = true;
    cut.first_byte += char_at(utf8, begin_place.byte).bytes;
  }
  if (end_place.unit < end && end_place.byte < utf8.size()) cut.trail_replacement = true;
  if (cut.last_byte < cut.first_byte) cut.last_byte = cut.first_byte;
  return cut;
}

Utf16Cut cut_utf16_units(std::string_view utf8, uint64_t begin, uint64_t end) {
  const Utf16Place b = seek_utf16_unit(utf8, {}, begin);
  // Past the end, both ends stand at the text's end and the cut is empty.
  const uint64_t first = b.byte < utf8.size() ? begin : b.unit;
  const uint64_t last = end < first ? first : end;
  const Utf16Place e = seek_utf16_unit(utf8, b, last);
  return utf16_cut_at(utf8, first, b, e.byte < utf8.size() ? last : e.unit, e);
}

void append_utf16_cut(std::string& out, std::string_view utf8, const Utf16Cut& cut) {
  if (cut.lead_replacement) out += kReplacementUtf8;
  out.append(utf8.substr(cut.first_byte, cut.last_byte - cut.first_byte));
  if (cut.trail_replacement) out += kReplacementUtf8;
}

}  // namespace qmd
