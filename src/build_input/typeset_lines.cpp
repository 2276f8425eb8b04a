// Where a measured line falls in its paragraph's runs, and the order of its measured pieces.
#include "build_input/typeset_lines.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace qmd::build_input {

LineRuns line_runs(const LineIn& line, size_t run_count) {
  const uint64_t head = line.head_run;
  const uint64_t tail = line.tail_run;
  if (tail < head || head >= run_count) return {};
  // Both ends name runs that exist, so the count cannot overflow: no index is ever moved past
  // the last run, whatever the line's indexes hold.
  const uint64_t last = std::min<uint64_t>(tail, run_count - 1);
  return {static_cast<size_t>(head), static_cast<size_t>(last - head) + 1};
}

Utf16Range line_range_in_run(const LineIn& line, size_t run) {
  Utf16Range range;
  if (run == line.head_run.value) range.start = line.head_char;
  if (run == line.tail_run.value) range.end = line.tail_char;
  return range;
}

uint64_t cluster_order_key(double x_offset) {
  // Written so that no conversion meets a value outside the integer's range: NaN and anything
  // not above 0 give 0, anything at or past 2^64 the maximum.
  if (!(x_offset > 0)) return 0;
  const double scaled = std::round(x_offset * 1000);
  if (!(scaled < 18446744073709551616.0)) return UINT64_MAX;
  return static_cast<uint64_t>(scaled);
}

namespace {

// The level and logical order a run's own formatting gives a piece that its entry leaves open;
// only text, tab and field runs carry formatting, and only a text run lends its logical order.
std::optional<uint8_t> run_level(const RunIn& run) {
  if (const auto* text = std::get_if<TextRunIn>(&run)) return text->properties.bidi_level;
  if (const auto* tab = std::get_if<TabRunIn>(&run)) return tab->properties.bidi_level;
  if (const auto* field = std::get_if<FieldRunIn>(&run)) return field->properties.bidi_level;
  return std::nullopt;
}

std::optional<uint64_t> run_logical_order(const RunIn& run) {
  if (const auto* text = std::get_if<TextRunIn>(&run)) return text->properties.logical_order;
  return std::nullopt;
}

template <class Entry>
bool pieces_of(const std::vector<Entry>& entries, std::span<const RunIn> runs, uint8_t base_level,
               std::vector<LinePiece>& out) {
  out.clear();
  out.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    if (!e.run_index || !e.start_char || !e.end_char || !e.advance || e.run_index->value >= runs.size()) {
      out.clear();
      return false;
    }
    LinePiece piece;
    piece.run_index = static_cast<size_t>(*e.run_index);
    piece.start_char = *e.start_char;
    piece.end_char = *e.end_char;
    piece.advance = *e.advance;
    piece.order_key = i;
    const RunIn& run = runs[piece.run_index];
    if constexpr (std::is_same_v<Entry, TypesetBidiSliceIn>) {
      if (e.visual_order) piece.order_key = *e.visual_order;
    } else if constexpr (std::is_same_v<Entry, TypesetClusterAdvanceIn>) {
      if (e.x_offset) piece.order_key = cluster_order_key(*e.x_offset);
    }
    if constexpr (std::is_same_v<Entry, TypesetRunAdvanceIn>) {
      piece.bidi_level = run_level(run).value_or(base_level);
    } else {
      piece.bidi_level = e.bidi_level.value_or(base_level);
    }
    piece.logical_order = e.logical_order ? e.logical_order : run_logical_order(run);
    out.push_back(piece);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const LinePiece& a, const LinePiece& b) { return a.order_key < b.order_key; });
  return true;
}

}  // namespace

bool measured_line_pieces(const LineIn& line, std::span<const RunIn> runs, uint8_t base_level,
                          std::vector<LinePiece>& out) {
  if (!line.bidi_slices.empty()) return pieces_of(line.bidi_slices, runs, base_level, out);
  if (!line.cluster_advances.empty()) return pieces_of(line.cluster_advances, runs, base_level, out);
  if (!line.run_advances.empty()) return pieces_of(line.run_advances, runs, base_level, out);
  out.clear();
  return false;
}

}  // namespace qmd::build_input
