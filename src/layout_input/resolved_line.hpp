// The runs a measured line shows, derived from the paragraph block and the line whenever they are
// needed (the layout result's writer, the display-list builder's input): nothing of them is
// stored, so a result stays the size of its input however the caller's lines overlap.
//
// A line shows the runs from its head run to its tail run, skipping indexes past the block's runs;
// a tail below the head shows none. Each shown run is one segment: a text run is cut to the line
// in UTF-16 code units (from the head character on the head run, up to the tail character on the
// tail run), every other run stands whole with an empty segment text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "layout_input/paragraph_block.hpp"
#include "layout_input/typeset_row.hpp"

namespace qmd::layout {

// Where a line cuts a text run, as the line gives it: `start` and `end` are not limited to the
// text (the moved positions add them as they are); the text is cut to them limited.
struct TextCutRange {
  uint64_t start = 0;
  uint64_t end = 0;
};

// One shown run: `cut` is none for a run that stands whole (any kind but text, or a text run the
// line shows from its first unit to its end).
struct ResolvedSegment {
  const Run* run = nullptr;
  std::optional<TextCutRange> cut;
};

// The segments of a line: indexes [first, last] of the block's runs, none when first > last.
struct ResolvedLine {
  const ParagraphBlock* block = nullptr;
  const TypesetRow* row = nullptr;
  uint64_t first = 1;
  uint64_t last = 0;
  bool empty() const { return first > last; }
  uint64_t size() const { return empty() ? 0 : last - first + 1; }
  // `units(text_run)` gives the UTF-16 length of a text run's text; it is asked only for a tail
  // run shown from its first unit, the one case where the length decides whether it is whole.
  template <class Units>
  ResolvedSegment segment(uint64_t run_index, Units&& units) const;
  ResolvedSegment segment(uint64_t run_index) const;
};

ResolvedLine resolve_line(const ParagraphBlock& block, const TypesetRow& row);

// The UTF-16 length of a run's text.
uint64_t text_run_units(const TextRun& run);

template <class Units>
ResolvedSegment ResolvedLine::segment(uint64_t run_index, Units&& units) const {
  ResolvedSegment segment{&block->runs[run_index], std::nullopt};
  const auto* text = std::get_if<TextRun>(segment.run);
  if (!text) return segment;
  const bool head = run_index == row->head_run;
  const bool tail = run_index == row->tail_run;
  const uint64_t start = head ? row->head_char : 0;
  if (start == 0 && !tail) return segment;
  if (start == 0 && row->tail_char >= units(*text)) return segment;
  segment.cut = TextCutRange{start, tail ? row->tail_char : units(*text)};
  return segment;
}

// The segment's run as a record of its own: a cut text run with its text cut and, when it has a
// start position, its positions moved to the cut (both absent otherwise); any other run copied.
Run segment_run(const ResolvedSegment& segment);
// The segment's text: the cut, or the whole text of a whole text run; empty for other kinds.
std::string segment_text(const ResolvedSegment& segment);

}  // namespace qmd::layout
