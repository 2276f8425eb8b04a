// The measured lines of a paragraph in the builder's input: the stretch of the paragraph's runs
// each line holds, its metrics, and the run advances, cluster advances and bidi slices that its
// shaping produced. Character offsets count UTF-16 code units of a run's text; lengths are CSS px.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "build_input/run_records.hpp"
#include "json/content.hpp"
#include "json/json_error.hpp"
#include "json/usize.hpp"

namespace qmd::build_input {

// Every key of the three entries is optional: the painter decides what a missing one means.
struct TypesetRunAdvanceIn {
  std::optional<json::Usize> run_index;
  std::optional<json::Usize> start_char;
  std::optional<json::Usize> end_char;
  std::optional<double> advance;
  std::optional<uint64_t> logical_order;
  friend bool operator==(const TypesetRunAdvanceIn&, const TypesetRunAdvanceIn&) = default;
};

struct TypesetClusterAdvanceIn {
  std::optional<json::Usize> run_index;
  std::optional<json::Usize> start_char;
  std::optional<json::Usize> end_char;
  std::optional<double> advance;
  std::optional<double> x_offset;  // the painter orders clusters by it
  std::optional<uint8_t> bidi_level;
  std::optional<uint64_t> logical_order;
  friend bool operator==(const TypesetClusterAdvanceIn&, const TypesetClusterAdvanceIn&) = default;
};

struct TypesetBidiSliceIn {
  std::optional<json::Usize> run_index;
  std::optional<json::Usize> start_char;
  std::optional<json::Usize> end_char;
  std::optional<double> advance;
  std::optional<uint8_t> bidi_level;
  std::optional<uint64_t> visual_order;
  std::optional<uint64_t> logical_order;
  friend bool operator==(const TypesetBidiSliceIn&, const TypesetBidiSliceIn&) = default;
};

// One typeset line: runs `head_run` to `tail_run` inclusive, from `head_char` of the head run to
// before `tail_char` of the tail run. Nothing relates the positions to each other or to the
// paragraph's runs here; line_runs and line_bounds_in_run give them their meaning.
struct LineIn {
  json::Usize head_run;
  json::Usize head_char;
  json::Usize tail_run;
  json::Usize tail_char;
  double width = 0;
  double ascent = 0;
  double line_height = 0;
  bool synthetic_fallback = false;
  std::optional<double> left_offset;  // none counts as 0
  std::optional<double> right_offset;
  std::optional<double> float_skip_before;
  std::vector<TypesetRunAdvanceIn> run_advances;
  std::vector<TypesetClusterAdvanceIn> cluster_advances;
  std::vector<TypesetBidiSliceIn> bidi_slices;
  friend bool operator==(const LineIn&, const LineIn&) = default;
};

struct ParagraphExtentIn {
  std::vector<LineIn> lines;  // first line first
  double total_height = 0;
  friend bool operator==(const ParagraphExtentIn&, const ParagraphExtentIn&) = default;
};

// A paragraph measure from the content a measure union took apart, as the measure list and the
// inner measures of a text box or shape read it.
Result<ParagraphExtentIn, json::ReadError> read_paragraph_extent_in(const json::Content& measure);

// The runs a line holds in a paragraph of `run_count` runs: none when its tail stands before its
// head or its head past the last run; a tail past the last run stops at it.
struct LineRuns {
  size_t first = 0;
  size_t count = 0;
};
LineRuns line_runs(const LineIn& line, size_t run_count);

// The UTF-16 range a line takes of run `run`, one of its runs: from the head offset on the head
// run, to the tail offset on the tail run, the whole text on the runs between.
struct Utf16Range {
  uint64_t start = 0;
  uint64_t end = UINT64_MAX;
};
Utf16Range line_range_in_run(const LineIn& line, size_t run);

// The order key of a cluster at `x_offset`: round(max(x_offset, 0) × 1000), halves away from
// zero, stopping at 2^64 − 1.
uint64_t cluster_order_key(double x_offset);

// One piece of a measured line: a character range of one run with its advance, in the order the
// painter places the pieces.
struct LinePiece {
  size_t run_index = 0;
  uint64_t start_char = 0;
  uint64_t end_char = 0;
  double advance = 0;
  uint64_t order_key = 0;
  uint8_t bidi_level = 0;
  std::optional<uint64_t> logical_order;
  friend bool operator==(const LinePiece&, const LinePiece&) = default;
};

// The pieces of a measured line from its first non-empty list of bidi slices, cluster advances
// and run advances, sorted by order key (ties keep their list order), into `out`. False, with
// `out` empty, when the painter must order and measure the line itself: all three lists empty, or
// an entry of the chosen list without run, range or advance, or naming a run past `runs`.
bool measured_line_pieces(const LineIn& line, std::span<const RunIn> runs, uint8_t base_level,
                          std::vector<LinePiece>& out);

}  // namespace qmd::build_input
