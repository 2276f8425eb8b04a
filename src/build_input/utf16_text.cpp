// The UTF-16 range rule of the painters, on the one UTF-16 counter of the base library.
#include "build_input/utf16_text.hpp"

#include <algorithm>

namespace qmd::build_input {

namespace {

// Marks stand this many units apart (65 where a pair straddles one), so a cut walks at most that
// far from the mark before it.
constexpr uint64_t kStride = 64;
// A text of fewer units is walked from its start: its marks would cost more than they save.
constexpr uint64_t kMarkedFrom = 4 * kStride;

// The range rule, over any way of finding where a prefix of some units ends.
template <class Prefix>
std::string_view slice_by(std::string_view text, uint64_t start, uint64_t end, const Prefix& prefix) {
  if (end <= start) return {};
  // A pair that `start` splits is taken whole into the prefix, so it lies before the range.
  const Utf8Prefix head = prefix(start);
  // A pair that `end` splits is taken whole too; it is one four-byte character, left out.
  const Utf8Prefix tail = prefix(end);
  const size_t tail_bytes = tail.units > end ? tail.bytes - 4 : tail.bytes;
  if (tail_bytes <= head.bytes) return {};
  return text.substr(head.bytes, tail_bytes - head.bytes);
}

}  // namespace

std::string_view utf16_slice(std::string_view text, uint64_t start, uint64_t end) {
  return slice_by(text, start, end, [&](uint64_t units) { return utf8_prefix_of_units(text, units); });
}

Utf16Text::Utf16Text(std::string_view text) : text_(text), units_(measure_utf16(text).units) {
  // Every character takes at least as many bytes as units, so equal totals mean one byte per
  // unit throughout: an offset is a byte offset.
  unit_per_byte_ = units_ == text.size();
  if (unit_per_byte_ || units_ < kMarkedFrom) return;
  marks_.reserve(units_ / kStride + 2);
  Utf8Prefix at;
  marks_.push_back(at);
  while (at.bytes < text.size()) {
    const Utf8Prefix step = utf8_prefix_of_units(text.substr(at.bytes), kStride);
    at.bytes += step.bytes;
    at.units += step.units;
    marks_.push_back(at);
  }
}

Utf8Prefix Utf16Text::prefix(uint64_t units) const {
  if (unit_per_byte_) {
    const size_t bytes = units < text_.size() ? static_cast<size_t>(units) : text_.size();
    return {bytes, bytes};
  }
  Utf8Prefix from;
  if (!marks_.empty()) {
    // The last mark at or before `units`; the first mark, at 0, always is.
    const auto after = std::upper_bound(marks_.begin(), marks_.end(), units,
                                        [](uint64_t u, const Utf8Prefix& m) { return u < m.units; });
    from = *(after - 1);
  }
  const Utf8Prefix rest = utf8_prefix_of_units(text_.substr(from.bytes), units - from.units);
  return {from.bytes + rest.bytes, from.units + rest.units};
}

std::string_view Utf16Text::slice(uint64_t start, uint64_t end) const {
  return slice_by(text_, start, end, [this](uint64_t units) { return prefix(units); });
}

}  // namespace qmd::build_input
