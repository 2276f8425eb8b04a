/*
 * Finds the runs a measured row shows and builds the cut text and moved positions of a segment on
 * demand. The line keeps pointers to the block and row, and a segment keeps one to its run, so
 * those must outlive them.
 */
#include "layout_input/resolved_line.hpp"

#include <variant>

#include "base/utf16_cut.hpp"
#include "base/utf16.hpp"

namespace qmd::layout {

ResolvedLine resolve_line(const ParagraphBlock& block, const TypesetRow& row) {
  ResolvedLine line;
  line.block = &block;
  line.row = &row;
  const uint64_t runs = block.runs.size();
  // Returns the default first 1 and last 0, an empty line. A block with no runs also ends here, so
  // `runs - 1` below cannot wrap.
  if (row.tail_run < row.head_run || row.head_run >= runs) return line;
  line.first = row.head_run;
  line.last = row.tail_run < runs ? row.tail_run : runs - 1;
  return line;
}

uint64_t text_run_units(const TextRun& run) { return utf16_length(run.text); }

ResolvedSegment ResolvedLine::segment(uint64_t run_index) const { return segment(run_index, text_run_units); }

Run segment_run(const ResolvedSegment& segment) {
  if (!segment.cut) return *segment.run;
  TextRun run = std::get<TextRun>(*segment.run);
  run.text = segment_text(segment);
  if (run.pm_start) {
    const double at = *run.pm_start;
    // With a start of 10 and a cut from 2 to 5, the run gets 12 and 15; its old end is not used.
    run.pm_start = at + static_cast<double>(segment.cut->start);
    run.pm_end = at + static_cast<double>(segment.cut->end);
  } else {
    run.pm_end.reset();
  }
  return run;
}

std::string segment_text(const ResolvedSegment& segment) {
  const auto* text = std::get_if<TextRun>(segment.run);
  if (!text) return {};
  if (!segment.cut) return text->text;
  std::string out;
  append_utf16_cut(out, text->text, cut_utf16_units(text->text, segment.cut->start, segment.cut->end));
  return out;
}

}  // namespace qmd::layout
