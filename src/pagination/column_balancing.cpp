/*
 * Sums a section's height block by block, noting the heights at which a column could end, then
 * lowers the bottom of the paginator's current region to the first such height at or past an even
 * share. SectionHeight holds the running total and candidates for one call, and the paragraph
 * helpers supply the spacing and line heights it adds. No fragment is placed here, so the call has
 * to come before the section's blocks are placed. Every early return leaves the region's bottom as
 * it was.
 */
#include "pagination/column_balancing.hpp"

#include <cmath>
#include <optional>
#include <variant>

#include "pagination/layout_values.hpp"

namespace qmd::pagination {

namespace {

// The running height of a section and the heights at which a column may end, in the order found.
struct SectionHeight {
  double total = 0;
  std::vector<double> candidates;
  bool has_content = false;

  void end_possible() { candidates.push_back(total); }

  void add_paragraph(const layout::ParagraphBlock& paragraph, const layout::ParagraphExtent& measure) {
    const layout::ParagraphAttrs* attrs = paragraph.attrs ? &*paragraph.attrs : nullptr;
    total += paragraph_space_before(paragraph);
    // No column starts or ends with a single line of the paragraph.
    const size_t count = measure.lines.size();
    // Line ends become candidates with at least two lines above and two below. With five lines, i
    // = 1 and i = 2 qualify (2 + 3 and 3 + 2); with three lines none does, so the paragraph counts
    // as one piece, as it does under keep_lines.
    const bool kept_whole = attrs && attrs->keep_lines == true;
    double lines = 0;
    for (size_t i = 0; i < count; ++i) {
      const layout::TypesetRow& line = measure.lines[i];
      const double height = typeset_line_height(line);
      lines += height;
      total += height;
      if (!kept_whole && i >= 1 && i + 3 <= count) end_possible();
    }
    // The measured total may exceed the sum of the lines, and the excess is added after the last
    // line. The zero floor stops a smaller total from pulling the height back below candidates
    // already recorded.
    if (!is_empty_paragraph(paragraph)) total += std::fmax(0.0, measure.total_height - lines);
    if (attrs) {
      total += paragraph_space_after(paragraph);
      // With keep_next the paragraph's end is no candidate, since a column ending there would part
      // it from the next block.
      if (attrs->keep_next != true) end_possible();
    } else {
      end_possible();
    }
    if (count > 0) has_content = true;
  }

  void add_box(double height) {
    total += height;
    end_possible();
    has_content = true;
  }

  void add_table(const layout::TableExtent& table) {
    for (const layout::TableRowExtent& row : table.rows) {
      total += row.height;
      end_possible();
    }
    if (!table.rows.empty()) has_content = true;
  }

  // False when the block's measure ends the attempt.
  bool add(const layout::MeasuredBlock& entry) {
    if (std::holds_alternative<layout::SectionBreakBlock>(entry.block)) return true;
    const auto* paragraph = std::get_if<layout::ParagraphBlock>(&entry.block);
    const auto* lines = std::get_if<layout::ParagraphExtent>(&entry.measure);
    if (paragraph && lines) {
      add_paragraph(*paragraph, *lines);
      return true;
    }
    // Whatever the block, its measure decides from here.
    if (const auto* image = std::get_if<layout::ImageExtent>(&entry.measure)) {
      add_box(image->height);
      return true;
    }
    if (const auto* box = std::get_if<layout::TextBoxExtent>(&entry.measure)) {
      add_box(box->height);
      return true;
    }
    if (const auto* table = std::get_if<layout::TableExtent>(&entry.measure)) {
      add_table(*table);
      return true;
    }
    return false;
  }
};

}  // namespace

bool is_empty_paragraph(const layout::ParagraphBlock& paragraph) {
  if (paragraph.runs.empty()) return true;
  if (paragraph.runs.size() != 1) return false;
  const auto* text = std::get_if<layout::TextRun>(&paragraph.runs.front());
  return text && text->text.empty();
}

double paragraph_space_before(const layout::ParagraphBlock& paragraph) {
  if (!paragraph.attrs || !paragraph.attrs->spacing) return 0;
  const layout::ParagraphAttrs& attrs = *paragraph.attrs;
  if (is_empty_paragraph(paragraph) && !(attrs.spacing_explicit && attrs.spacing_explicit->before == true)) return 0;
  return finite_or_zero(attrs.spacing->before);
}

double typeset_line_height(const layout::TypesetRow& line) {
  return finite_or_zero(line.float_skip_before) + line.line_height;
}

double paragraph_space_after(const layout::ParagraphBlock& paragraph) {
  if (!paragraph.attrs || !paragraph.attrs->spacing) return 0;
  return finite_or_zero(paragraph.attrs->spacing->after);
}

void balance_columns(const std::vector<layout::MeasuredBlock>& blocks, size_t start, size_t end,
                     Paginator& paginator) {
  if (end > blocks.size()) end = blocks.size();
  SectionHeight section;
  for (size_t i = start; i < end; ++i) {
    if (!section.add(blocks[i])) return;
  }
  if (!section.has_content) return;

  // A count of zero or less is one column, so such a section is never balanced.
  const double n = paginator.column_count();
  // The comparisons are negated so that a value that is not a number also ends the attempt.
  if (!(n > 1) || !std::isfinite(section.total) || !(section.total > 0)) return;
  const Region& r = paginator.region_or_new_page();
  const double y = r.y;
  const double available = r.bottom - y;
  if (!(available > 0) || !(section.total <= available * n)) return;

  // Example: a total of 500 in two columns with 300 available passes the test above (500 <= 600)
  // and gives a target of 250. With candidates 240 and 270 the height becomes 270, leaving 230 for
  // the second column. Without a candidate at or past the target, the target itself stands.
  const double target = std::ceil(section.total / n);
  double height = target;
  for (const double candidate : section.candidates) {
    if (candidate >= target) {
      height = candidate;
      break;
    }
  }
  // The bottom is only ever lowered: a height that reaches the available space changes nothing.
  if (height > 0 && height < available) paginator.set_region_bottom(y + height);
}

}  // namespace qmd::pagination
