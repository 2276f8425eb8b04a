// The lines a caller measured for a paragraph: which stretch of the paragraph's runs each holds,
// its metrics, and the segments, advances and bidirectional slices its shaping produced.
// Character offsets count UTF-16 code units; lengths are CSS pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace qmd::layout {

struct TypesetRowSegment {
  uint64_t head_run = 0;
  uint64_t head_char = 0;
  uint64_t tail_run = 0;
  uint64_t tail_char = 0;
  double left_offset = 0;
  double available_width = 0;
  double width = 0;
  friend bool operator==(const TypesetRowSegment&, const TypesetRowSegment&) = default;
};

struct TypesetRunAdvance {
  std::optional<uint64_t> run_index;
  std::optional<uint64_t> start_char;
  std::optional<uint64_t> end_char;
  std::optional<double> advance;
  std::optional<uint64_t> logical_order;
  friend bool operator==(const TypesetRunAdvance&, const TypesetRunAdvance&) = default;
};

struct TypesetClusterAdvance {
  std::optional<uint64_t> run_index;
  std::optional<uint64_t> start_char;
  std::optional<uint64_t> end_char;
  std::optional<double> advance;
  std::optional<double> x_offset;
  std::optional<uint8_t> bidi_level;
  std::optional<uint64_t> logical_order;
  friend bool operator==(const TypesetClusterAdvance&, const TypesetClusterAdvance&) = default;
};

struct TypesetBidiSlice {
  std::optional<uint64_t> run_index;
  std::optional<uint64_t> start_char;
  std::optional<uint64_t> end_char;
  std::optional<double> advance;
  std::optional<uint8_t> bidi_level;
  std::optional<uint64_t> visual_order;
  std::optional<uint64_t> logical_order;
  friend bool operator==(const TypesetBidiSlice&, const TypesetBidiSlice&) = default;
};

// Nothing relates the keys to each other here: a tail before its head, or run indexes past the
// paragraph's runs, are read as given and left to pagination.
struct TypesetRow {
  uint64_t head_run = 0;
  uint64_t head_char = 0;
  uint64_t tail_run = 0;
  uint64_t tail_char = 0;
  double width = 0;
  double ascent = 0;
  double descent = 0;
  double line_height = 0;
  std::optional<bool> synthetic_fallback;
  std::optional<double> left_offset;
  std::optional<double> right_offset;
  std::optional<std::vector<TypesetRowSegment>> segments;
  std::optional<double> float_skip_before;
  std::optional<std::vector<TypesetRunAdvance>> run_advances;
  std::optional<std::vector<TypesetClusterAdvance>> cluster_advances;
  std::optional<std::vector<TypesetBidiSlice>> bidi_slices;
  friend bool operator==(const TypesetRow&, const TypesetRow&) = default;
};

}  // namespace qmd::layout
