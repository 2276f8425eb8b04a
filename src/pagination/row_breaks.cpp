#include "pagination/row_breaks.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>
#include <variant>

#include "layout_input/layout_envelope.hpp"
#include "pagination/layout_values.hpp"
#include "pagination/occupied_columns.hpp"

namespace qmd::pagination {

namespace {

using layout::BlockExtent;
using layout::LayoutBlock;
using layout::ParagraphBlock;
using layout::ParagraphExtent;
using layout::TableBlock;
using layout::TableCellExtent;
using layout::TableExtent;

constexpr double kNegativeInfinity = -std::numeric_limits<double>::infinity();

const ParagraphBlock* paragraph_of(const LayoutBlock* block) {
  return block ? std::get_if<ParagraphBlock>(block) : nullptr;
}

const TableBlock* table_of(const LayoutBlock* block) {
  if (!block) return nullptr;
  const auto* boxed = std::get_if<json::Boxed<TableBlock>>(block);
  return boxed && boxed->has_value() ? &**boxed : nullptr;
}

// A shape anchored with a wrap that lets text run through it stands outside the cell's flow.
bool out_of_flow_shape(const LayoutBlock* block) {
  if (!block) return false;
  const auto* boxed = std::get_if<json::Boxed<layout::ShapeBlock>>(block);
  if (!boxed || !boxed->has_value() || !(*boxed)->position) return false;
  const auto& wrap = (*boxed)->wrap_type;
  return !wrap || !(*wrap == "tight" || *wrap == "square" || *wrap == "through" || *wrap == "topAndBottom");
}

// The height an extent adds to the flow; none for breaks and unknown kinds.
std::optional<double> flow_height(const BlockExtent& extent) {
  return std::visit(
      [](const auto& e) -> std::optional<double> {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, ParagraphExtent> || std::is_same_v<E, TableExtent>) {
          return e.total_height;
        } else if constexpr (requires { e.height; }) {
          return e.height;
        } else {
          return std::nullopt;
        }
      },
      static_cast<const BlockExtent::variant&>(extent));
}

double spacing_before(const ParagraphBlock& p) {
  return p.attrs && p.attrs->spacing && p.attrs->spacing->before ? *p.attrs->spacing->before : 0;
}
double spacing_after(const ParagraphBlock& p) {
  return p.attrs && p.attrs->spacing && p.attrs->spacing->after ? *p.attrs->spacing->after : 0;
}

double border_width(const json::Boxed<layout::CellBorders>& borders, bool top) {
  if (!borders) return 0;
  const auto& side = top ? borders->top : borders->bottom;
  if (!side || is(side->style, "none") || is(side->style, "nil")) return 0;
  return side->width ? *side->width : 1;
}

// The marks of one cell in the cell's own frame, moved by its border and alignment shift but not
// yet by the row it is read for: the bottoms that may be cuts and the intervals no cut may cross.
struct CellMarks {
  size_t bottoms_begin = 0, bottoms_end = 0;
  size_t intervals_begin = 0, intervals_end = 0;
  uint64_t row = 0;
  uint64_t last_row = 0;  // the last measured row the cell covers
  // Numbers all, bottoms ascending, interval tops and bottoms ascending: the marks that fall in a
  // row are then one slice of each list, found by halving (moving every mark by the same amount
  // keeps their order).
  bool ordered = false;
  double highest_bottom = -std::numeric_limits<double>::infinity();  // of bottoms and intervals, numbers only
  size_t size() const { return (bottoms_end - bottoms_begin) + (intervals_end - intervals_begin); }
};

struct Interval {
  double top = 0;
  double bottom = 0;
};

class CellWalker {
 public:
  std::vector<double> bottoms;
  std::vector<Interval> intervals;

  // Walks the cell's content twice, once for its bottoms and content height and once for its
  // intervals: the two walks differ where a block and its extent differ in kind.
  CellMarks walk(const TableCell& cell, const TableCellExtent& extent, uint64_t row, uint64_t row_span,
                 const std::vector<double>& offsets) {
    const double pad_top = cell.padding ? cell.padding->top : 0;
    const double pad_bottom = cell.padding ? cell.padding->bottom : 0;
    const double border_top = row == 0 ? border_width(cell.borders, true) : 0;
    const double border_bottom = border_width(cell.borders, false);

    CellMarks marks;
    marks.row = row;
    const size_t n = offsets.size() - 1;
    const uint64_t end_row = std::min<uint64_t>(n, row + row_span);
    marks.last_row = end_row - 1;

    marks.bottoms_begin = bottoms.size();
    const double content_height = first_pass(cell, extent, pad_top);
    marks.bottoms_end = bottoms.size();

    const double span = offsets[end_row] - offsets[row];
    double shift = 0;
    const bool center = is(cell.vertical_align, "center");
    if ((center || is(cell.vertical_align, "bottom")) && extent.height < span - 0.5) {
      const double free = std::max(0.0, span - (pad_top + border_top) - (pad_bottom + border_bottom) - content_height);
      shift = center ? free / 2 : free;
    }
    for (size_t i = marks.bottoms_begin; i < marks.bottoms_end; ++i) bottoms[i] = bottoms[i] + border_top + shift;

    marks.intervals_begin = intervals.size();
    second_pass(cell, extent, pad_top);
    marks.intervals_end = intervals.size();
    for (size_t i = marks.intervals_begin; i < marks.intervals_end; ++i) {
      intervals[i].top = intervals[i].top + border_top + shift;
      intervals[i].bottom = intervals[i].bottom + border_top + shift;
    }
    marks.ordered = ordered(marks);
    for (size_t i = marks.bottoms_begin; i < marks.bottoms_end; ++i) {
      if (bottoms[i] > marks.highest_bottom) marks.highest_bottom = bottoms[i];
    }
    for (size_t i = marks.intervals_begin; i < marks.intervals_end; ++i) {
      if (intervals[i].bottom > marks.highest_bottom) marks.highest_bottom = intervals[i].bottom;
    }
    live_ += marks.size();
    return marks;
  }

  void release(const CellMarks& marks) { live_ -= marks.size(); }

  // Drops the marks of the cells no longer active once they are most of what is held, so that
  // memory follows the active cells; `active` is in the order its marks were made.
  void compact(std::vector<CellMarks>& active) {
    if (bottoms.size() + intervals.size() < 2 * live_ + 4096) return;
    size_t b = 0, i = 0;
    for (CellMarks& c : active) {
      std::copy(bottoms.begin() + c.bottoms_begin, bottoms.begin() + c.bottoms_end, bottoms.begin() + b);
      c.bottoms_end = b + (c.bottoms_end - c.bottoms_begin);
      c.bottoms_begin = std::exchange(b, c.bottoms_end);
      std::copy(intervals.begin() + c.intervals_begin, intervals.begin() + c.intervals_end, intervals.begin() + i);
      c.intervals_end = i + (c.intervals_end - c.intervals_begin);
      c.intervals_begin = std::exchange(i, c.intervals_end);
    }
    bottoms.resize(b);
    intervals.resize(i);
  }

 private:
  bool ordered(const CellMarks& m) const {
    for (size_t i = m.bottoms_begin; i < m.bottoms_end; ++i) {
      if (std::isnan(bottoms[i]) || (i > m.bottoms_begin && !(bottoms[i - 1] <= bottoms[i]))) return false;
    }
    for (size_t i = m.intervals_begin; i < m.intervals_end; ++i) {
      const Interval& v = intervals[i];
      if (std::isnan(v.top) || std::isnan(v.bottom)) return false;
      if (i > m.intervals_begin && !(intervals[i - 1].top <= v.top && intervals[i - 1].bottom <= v.bottom)) {
        return false;
      }
    }
    return true;
  }

  size_t live_ = 0;

  static const LayoutBlock* block_at(const TableCell& cell, size_t k) {
    return k < cell.blocks.size() ? &cell.blocks[k] : nullptr;
  }

  double first_pass(const TableCell& cell, const TableCellExtent& extent, double pad_top) {
    double y = pad_top, pending = 0, float_bottom = 0;
    for (size_t k = 0; k < extent.blocks.size(); ++k) {
      const BlockExtent& e = extent.blocks[k];
      const LayoutBlock* b = block_at(cell, k);
      const auto* lines = std::get_if<ParagraphExtent>(&e);
      if (const ParagraphBlock* p = paragraph_of(b); lines && p) {
        y += std::max(pending, spacing_before(*p));
        for (const auto& line : lines->lines) {
          const double top = y + (line.float_skip_before ? *line.float_skip_before : 0);
          const double bottom = top + line.line_height;
          bottoms.push_back(bottom);
          y = bottom;
        }
        pending = spacing_after(*p);
        continue;
      }
      const auto* table_extent = std::get_if<TableExtent>(&e);
      if (const TableBlock* t = table_of(b); table_extent && t) {
        const TextOffset off = floating_table_text_offset(t->floating ? &*t->floating : nullptr, 0);
        if (off.found) {
          y += pending;
          pending = 0;
          const double bottom = y + off.offset + table_extent->total_height;
          bottoms.push_back(bottom);
          float_bottom = std::max(float_bottom, bottom);
          continue;
        }
      }
      if (out_of_flow_shape(b)) continue;
      if (const auto height = flow_height(e)) {
        y += pending + *height;
        pending = 0;
        bottoms.push_back(y);
      }
    }
    return std::max(y + pending, float_bottom) - pad_top;
  }

  void second_pass(const TableCell& cell, const TableCellExtent& extent, double pad_top) {
    double y = pad_top, pending = 0;
    for (size_t k = 0; k < extent.blocks.size(); ++k) {
      const BlockExtent& e = extent.blocks[k];
      const auto height = flow_height(e);
      if (!height) continue;
      const LayoutBlock* b = block_at(cell, k);
      if (const auto* lines = std::get_if<ParagraphExtent>(&e)) {
        const ParagraphBlock* p = paragraph_of(b);
        if (!p) continue;
        y += std::max(pending, spacing_before(*p));
        for (const auto& line : lines->lines) {
          const double top = y + (line.float_skip_before ? *line.float_skip_before : 0);
          const double bottom = top + line.line_height;
          intervals.push_back({top, bottom});
          y = bottom;
        }
        pending = spacing_after(*p);
        continue;
      }
      if (const TableBlock* t = table_of(b)) {
        const TextOffset off = floating_table_text_offset(t->floating ? &*t->floating : nullptr, 0);
        if (off.found) {
          y += pending;
          pending = 0;
          intervals.push_back({y + off.offset, y + off.offset + *height});
          continue;
        }
      }
      if (out_of_flow_shape(b)) continue;
      const double top = y + pending;
      y += pending + *height;
      pending = 0;
      intervals.push_back({top, y});
    }
  }
};

bool exact_row(std::span<const TableRow> rows, size_t p) {
  return p < rows.size() && is(rows[p].height_rule, "exact") && rows[p].height.has_value();
}

// Keeps the candidates that some content lies below and that no interval crosses, ascending.
void keep_cuts(std::vector<double>& candidates, std::vector<Interval>& crossing, double lowest_bottom,
               std::vector<double>& out) {
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  std::sort(crossing.begin(), crossing.end(), [](const Interval& a, const Interval& b) { return a.top < b.top; });
  // Open intervals merge only where they overlap: a shared end stays a place to cut.
  size_t merged = 0;
  for (size_t i = 0; i < crossing.size(); ++i) {
    if (merged > 0 && crossing[i].top < crossing[merged - 1].bottom) {
      crossing[merged - 1].bottom = std::max(crossing[merged - 1].bottom, crossing[i].bottom);
    } else {
      crossing[merged++] = crossing[i];
    }
  }
  crossing.resize(merged);
  size_t next = 0;
  for (const double v : candidates) {
    if (!(lowest_bottom > v)) break;  // ascending: every later candidate is as low
    while (next + 1 < crossing.size() && crossing[next + 1].top < v) ++next;
    const bool crossed = next < crossing.size() && crossing[next].top < v && v < crossing[next].bottom;
    if (!crossed) out.push_back(v);
  }
}

}  // namespace

uint64_t span_of(const std::optional<double>& span, uint64_t cap) {
  if (!span || !(*span >= 1)) return 1;
  if (*span >= static_cast<double>(cap)) return cap;
  return static_cast<uint64_t>(*span);
}

std::vector<CellPlacement> place_table_cells(std::span<const TableRow> rows) {
  std::vector<CellPlacement> placements;
  SpanningCells spanning;
  for (uint64_t r = 0; r < rows.size(); ++r) {
    spanning.start_row(r);
    const TableRow& row = rows[r];
    uint64_t cursor = spanning.next_free(std::min(row.grid_before.value_or(0), kMaxGridOffset));
    for (uint64_t i = 0; i < row.cells.size(); ++i) {
      const TableCell& cell = row.cells[i];
      if (cell.grid_start) cursor = std::max(cursor, std::min(*cell.grid_start, kMaxGridOffset));
      const uint64_t col_span = span_of(cell.col_span, kMaxColSpan);
      const uint64_t row_span = span_of(cell.row_span, kMaxRowSpan);
      placements.push_back({r, i, cursor, col_span, row_span});
      // Only rows that exist ever read an occupied column.
      const uint64_t until = std::min<uint64_t>(r + row_span, rows.size());
      if (row_span > 1 && r + 1 < until) spanning.hold(until, cursor, saturating_add(cursor, col_span));
      cursor = spanning.next_free(saturating_add(cursor, col_span));
    }
  }
  return placements;
}

TextOffset floating_table_text_offset(const FloatingTablePosition* position, double fallback) {
  if (!position || !is(position->vert_anchor, "text")) return {false, fallback};
  const auto& horz = position->horz_anchor;
  if (horz && !(*horz == "margin" || *horz == "text")) return {false, fallback};
  if (position->tblp_x && !std::isfinite(*position->tblp_x)) return {false, fallback};
  const auto& x_spec = position->tblp_x_spec;
  if (x_spec && !(*x_spec == "left" || *x_spec == "center" || *x_spec == "right")) return {false, fallback};
  if (position->tblp_y_spec) return {false, fallback};
  if (!position->tblp_y || !std::isfinite(*position->tblp_y) || !(*position->tblp_y >= 0)) return {false, fallback};
  return {true, *position->tblp_y};
}

RowBreaks compute_row_breaks(std::span<const TableRow> rows, std::span<const TableRowExtent> row_extents) {
  RowBreaks out;
  const size_t n = row_extents.size();
  out.row_offsets.reserve(n + 1);
  out.row_offsets.push_back(0);
  for (const auto& extent : row_extents) out.row_offsets.push_back(out.row_offsets.back() + extent.height);
  out.starts.reserve(n + 1);
  out.starts.push_back(0);

  CellWalker walker;
  std::vector<CellMarks> active;
  std::vector<double> candidates;
  std::vector<Interval> crossing;
  // Rows of finite heights of at least 0: a cell's marks then only rise through the rows below
  // its own, and once none reaches below a row's top the cell can add nothing to later rows
  // (cuts and crossing intervals lie below the top, and a lowest bottom above it keeps no cut).
  bool marks_only_rise = std::isfinite(out.row_offsets.back());
  for (const auto& extent : row_extents) marks_only_rise = marks_only_rise && extent.height >= 0;
  for (size_t p = 0; p < n; ++p) {
    // Cells start covering at their own row, which is measured and holds them in both lists.
    if (p < rows.size()) {
      const auto& cells = rows[p].cells;
      const auto& extents = row_extents[p].cells;
      for (size_t i = 0; i < cells.size() && i < extents.size(); ++i) {
        const uint64_t row_span = span_of(cells[i].row_span, kMaxRowSpan);
        active.push_back(walker.walk(cells[i], extents[i], p, row_span, out.row_offsets));
      }
    }
    const double h = row_extents[p].height;
    if (!exact_row(rows, p)) {
      candidates.clear();
      crossing.clear();
      double lowest_bottom = kNegativeInfinity;
      for (const CellMarks& c : active) {
        const double row_shift = out.row_offsets[p] - out.row_offsets[c.row];
        size_t bottoms_begin = c.bottoms_begin, bottoms_end = c.bottoms_end;
        size_t intervals_begin = c.intervals_begin, intervals_end = c.intervals_end;
        if (c.ordered && std::isfinite(row_shift) && c.intervals_end > c.intervals_begin) {
          const auto* b = walker.bottoms.data();
          const auto* v = walker.intervals.data();
          bottoms_begin = std::partition_point(b + bottoms_begin, b + bottoms_end,
                                               [&](double x) { return !(x - row_shift > 0); }) - b;
          bottoms_end = std::partition_point(b + bottoms_begin, b + bottoms_end,
                                             [&](double x) { return x - row_shift < h; }) - b;
          // The lowest bottom is the last one; only intervals reaching into the row are read.
          const double last = v[intervals_end - 1].bottom - row_shift;
          if (last > lowest_bottom) lowest_bottom = last;
          intervals_begin = std::partition_point(v + intervals_begin, v + intervals_end, [&](const Interval& x) {
                              return !(x.bottom - row_shift > 0);
                            }) - v;
          intervals_end = std::partition_point(v + intervals_begin, v + intervals_end,
                                               [&](const Interval& x) { return x.top - row_shift < h; }) - v;
        }
        for (size_t i = bottoms_begin; i < bottoms_end; ++i) {
          const double v = walker.bottoms[i] - row_shift;
          if (0 < v && v < h) candidates.push_back(v);
        }
        for (size_t i = intervals_begin; i < intervals_end; ++i) {
          const double top = walker.intervals[i].top - row_shift;
          const double bottom = walker.intervals[i].bottom - row_shift;
          if (bottom > lowest_bottom) lowest_bottom = bottom;
          // Only an interval reaching into the row can hold one of its candidates.
          if (top < bottom && top < h && bottom > 0) crossing.push_back({top, bottom});
        }
      }
      keep_cuts(candidates, crossing, lowest_bottom, out.points);
    }
    out.points.push_back(h);
    out.starts.push_back(out.points.size());
    std::erase_if(active, [&](const CellMarks& c) {
      const bool spent = marks_only_rise && p + 1 < n &&
                         c.highest_bottom - (out.row_offsets[p + 1] - out.row_offsets[c.row]) <= 0;
      if (c.last_row > p && !spent) return false;
      walker.release(c);
      return true;
    });
    walker.compact(active);
  }
  return out;
}

}  // namespace qmd::pagination
