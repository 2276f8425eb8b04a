// A run's text addressed by the UTF-16 offsets that the measuring side wrote (a character
// outside the Basic Multilingual Plane counts 2 units, every other one 1). A range takes a
// character only when all of its units lie inside it: a range that splits a surrogate pair
// leaves that character out, where cutting a text at a unit count (utf8_prefix_of_units) takes
// it whole. Offsets up to 2^64 − 1 are taken as given; none is ever moved by arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/utf16.hpp"

namespace qmd::build_input {

// The characters of `text` whose units all lie in [start, end): a bound past the text is its
// end, and an end at or before the start gives nothing. Walks the text from its start, so a
// caller that cuts one text many times holds a Utf16Text instead.
std::string_view utf16_slice(std::string_view text, uint64_t start, uint64_t end);

// One text cut many times (every cluster of a long run), each cut costing a short walk instead
// of one from the start: the same ranges as utf16_slice.
class Utf16Text {
 public:
  explicit Utf16Text(std::string_view text);

  std::string_view text() const { return text_; }
  uint64_t units() const { return units_; }
  std::string_view slice(uint64_t start, uint64_t end) const;

 private:
  // Where the prefix of `units` units ends, a pair that the count splits taken whole.
  Utf8Prefix prefix(uint64_t units) const;

  std::string_view text_;
  uint64_t units_ = 0;
  bool unit_per_byte_ = false;  // no character takes more bytes than units: offsets are bytes
  std::vector<Utf8Prefix> marks_;  // character boundaries some 64 units apart, in long texts
};

}  // namespace qmd::build_input
