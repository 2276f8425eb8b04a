/*
 * Walks a measured table row by row and turns it into fragments on the Paginator's regions, or
 * works out one fixed position for a floating table. A run holds a row index and an offset into
 * that row; placing a fragment returns where it stopped, and the next one resumes there. Row
 * breaks, header height and keep-together heights are worked out once, before the first fragment.
 * The floating path resolves its x and y from the current region and falls back to the row walk
 * when the table is too tall or runs past the bottom. Cursor and regions live in the Paginator, so
 * both paths reread them after a call that may move on.
 */
#include "pagination/table_hooks.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "layout_input/layout_envelope.hpp"
#include "pagination/anchored_placement.hpp"
#include "pagination/layout_values.hpp"
#include "pagination/row_breaks.hpp"

namespace qmd::pagination {

namespace {

using layout::TableFragment;

// Below this, a column is as wide as the text: the section has one column.
constexpr double kSameWidth = 2.220446049250313e-16;
// Text runs beside a floating table only where it has at least this much room.
constexpr double kWrapRoom = 24;

bool present_finite(const std::optional<double>& value) { return value && std::isfinite(*value); }

// A measured row with no counterpart in the table's rows counts as splittable; the index check is
// needed because the callers walk the measured rows.
bool cant_split(std::span<const TableRow> rows, size_t t) { return t < rows.size() && rows[t].cant_split == true; }

// Wider than cant_split: a row of exact height is also moved on whole when it does not fit.
// Cutting asks cant_split alone, so such a row can still be cut once it is placed.
bool unsplittable(std::span<const TableRow> rows, size_t t) {
  return cant_split(rows, t) || (t < rows.size() && is(rows[t].height_rule, "exact") && rows[t].height);
}

// A row whose cell ends with a paragraph kept with the next holds the next row with it.
bool row_keeps_with_next(const TableRow& row) {
  // One cell is enough to hold the next row, and just the last block of a cell is looked at: a
  // kept paragraph followed by another block does not count.
  for (const TableCell& cell : row.cells) {
    if (cell.blocks.empty()) continue;
    const auto* p = std::get_if<layout::ParagraphBlock>(&cell.blocks.back());
    if (p && p->attrs && p->attrs->keep_next == true) return true;
  }
  return false;
}

// The first break point of the row past `clip`, or the row's height when there is none.
double first_break_after(const RowBreaks& breaks, size_t row, double clip, double height) {
  // The search needs the points in ascending order and skips one equal to the clip. With points
  // 20, 40 and 60 in a row 75 high, clip 40 gives 60 and clip 60 gives 75.
  const auto points = breaks.break_points(row);
  const auto found = std::upper_bound(points.begin(), points.end(), clip);
  return found == points.end() ? height : *found;
}

// The largest break point b of the row with start < b <= start + limit.
std::optional<double> largest_cut(const RowBreaks& breaks, size_t row, double start, double limit) {
  // With points 20, 40 and 60, start 20 and limit 30 the search stops past 50 and yields 40. With
  // limit 10 the best candidate is 20, the start itself, which would be an empty piece, so there
  // is no cut.
  const auto points = breaks.break_points(row);
  const auto past = std::upper_bound(points.begin(), points.end(), start + limit);
  if (past == points.begin()) return std::nullopt;
  const double b = *(past - 1);
  if (!(start < b)) return std::nullopt;
  return b;
}

// The state of laying out one table. It keeps references to the table, its measures and the
// Paginator, so they must outlive the run.
class TableRun {
 public:
  TableRun(const TableBlock& table, const TableExtent& measure, Paginator& paginator, bool floating, double given_x)
      : table_(table), measure_(measure), rows_(table.rows), p_(paginator), floating_(floating), given_x_(given_x),
        n_(measure.rows.size()) {}

  // Here t is the row to go on from and clip is how much of it already stands in earlier
  // fragments. After a cut, end counts the cut row too, so the walk goes back to it: end 3 with a
  // cut at 30 resumes in row 2 at 30.
  void run() {
    if (n_ == 0) return;
    set_up();
    size_t t = 0;
    double clip = 0;
    while (t < n_) {
      const Step step = place_fragment_from(t, clip);
      const Region& filled = p_.current_region();
      const double full = filled.bottom - filled.top;
      if (step.cut) {
        t = step.end - 1;
        clip = *step.cut;
      } else {
        t = step.end;
        clip = 0;
      }
      if (t >= n_) break;
      const double h = height(t);
      // Asks for room for the smallest piece that can come next: up to the following break, or the
      // whole row if it must not split. The repeated header is added only where both fit a full
      // region, the same rule that sizes() applies.
      double next_first = first_break_after(breaks_, t, clip, h) - clip;
      if (clip == 0 && cant_split(rows_, t)) next_first = h;
      const double next_repeat =
          header_count_ > 0 && t >= header_count_ && header_height_ + next_first <= full ? header_height_ : 0;
      p_.ensure_space(next_first + next_repeat);
    }
  }

 private:
  // Where a fragment stopped: end is one past its last row, a cut row included, and cut is
  // measured from the top of that row, not from where the fragment entered it.
  struct Step {
    size_t end = 0;
    std::optional<double> cut;
  };

  double height(size_t row) const { return measure_.rows[row].height; }

  // Must run before any fragment is placed, with at least one measured row: the keep loop starts
  // at n_ - 1, which would wrap around at zero.
  void set_up() {
    while (header_count_ < rows_.size() && rows_[header_count_].is_header == true) ++header_count_;
    for (size_t i = 0; i < std::min(header_count_, n_); ++i) header_height_ += height(i);
    breaks_ = compute_row_breaks(rows_, measure_.rows);
    // The least a table with headers needs to start: its headers and the first piece of the first
    // body row. Headers of 40 and a first positive break at 15 give 55; if all rows are headers,
    // the headers alone count.
    if (header_count_ > 0) {
      const size_t b = std::min(header_count_, n_);
      double first = 0;
      if (b < n_) {
        if (cant_split(rows_, b)) {
          first = height(b);
        } else {
          first = height(b);
          for (const double v : breaks_.break_points(b)) {
            if (v > 0) {
              first = v;
              break;
            }
          }
        }
      }
      min_start_ = header_height_ + first;
    }
    keep_.assign(n_, 0);
    // Runs from the bottom up so that a chain's height builds on the part below it. For heights
    // 20, 30 and 25 with the first two rows keeping, row 1 gets 30 + 25 = 55 and row 0 gets 20 +
    // 55 = 75.
    for (size_t i = n_ - 1; i >= 1; --i) {
      if (i - 1 < rows_.size() && row_keeps_with_next(rows_[i - 1])) {
        keep_[i - 1] = height(i - 1) + std::max(keep_[i], height(i));
      }
    }
    // Only the first row of a chain carries the chain's height.
    for (size_t j = 0; j < n_;) {
      // Clearing the inner sums leaves 75, 0, 0 in that example. Otherwise a chain too tall for a
      // region would still be broken off at an inner row whose remaining chain happens to fit one.
      if (keep_[j] == 0) {
        ++j;
        continue;
      }
      size_t k = j + 1;
      while (k < n_ && keep_[k] > 0) keep_[k++] = 0;
      j = k;
    }
  }

  double x_in(const Region& r) const {
    if (floating_) return given_x_;
    const double width = p_.column_width;
    double offset = 0;
    if (is(table_.justification, "right")) {
      offset = width - measure_.total_width;
    } else if (is(table_.justification, "center")) {
      offset = (width - measure_.total_width) / 2;
    } else {
      offset = finite_or_zero(table_.indent);
      const auto& margin = table_.cell_margin_left;
      // A table that states no compatibility mode is treated as an older one. Taking off the left
      // cell margin puts the cell's text, not its edge, at the indent.
      const bool older = !table_.compatibility_mode || *table_.compatibility_mode <= 14;
      if (margin && std::isfinite(*margin) && *margin > 0 && older) offset -= *margin;
    }
    return p_.column_x(r) + offset;
  }

  // Moves on until the fragment from row t may start here (the checks a, b and c).
  void find_start(size_t t, double clip) {
    const double h = height(t);
    const double rest = h - clip;
    for (;;) {
      // Fetched afresh each round, because moving on changes the current region and with it all
      // the heights below.
      Region& r = p_.region_or_new_page();
      const double avail = r.bottom - r.y;
      const double full = r.bottom - r.top;
      const bool first_fragment = t == 0 && clip == 0;
      const double pending = first_fragment ? r.pending_after : 0;
      // At the top of a region a row is accepted even if it is too tall; moving it on again would
      // gain nothing and the loop would not end.
      if (clip == 0 && unsplittable(rows_, t) && rest > avail && !r.at_top()) {
        // Every later column of the page is the same as a fresh one: a row that fits none of them
        // reaches the next page at once instead of walking them all.
        if (r.column > 0 && r.y == p_.column_top && r.pending_after == 0) {
          p_.before_suppression = kInfinity;
          p_.new_page();
          continue;
        }
        if (moved_on(rest)) continue;
        return;
      }
      if (first_fragment && header_count_ > 0) {
        // In a region too short for the headers and a first body piece, the headers alone decide.
        // With headers of 40, a minimum start of 55 and a region of 50, the need is 40.
        const double need = full < min_start_ ? header_height_ : min_start_;
        if (need <= full && avail < need + pending && !r.at_top()) {
          if (moved_on(need + pending)) continue;
          return;
        }
      }
      const Sizes s = sizes(t, clip, r);
      // A chain is moved on only if it fits a full region beside the repeated header. A taller one
      // starts here and is split like ordinary rows.
      if (clip == 0 && s.space < keep_[t] && keep_[t] <= s.room && !r.at_top()) {
        if (moved_on(pending + s.repeat + keep_[t])) continue;
        return;
      }
      return;
    }
  }

  // ensure_space takes a height that is not a finite number as 0, which it finds room for where
  // the cursor stands: a check asking for one would fire again and again.
  bool moved_on(double height) {
    // A copy, not a reference: ensure_space can change the region in place, and the comparison
    // needs the old column and cursor.
    const Region before = p_.current_region();
    const size_t regions = p_.regions.size();
    p_.ensure_space(height);
    const Region& after = p_.current_region();
    return p_.regions.size() != regions || after.column != before.column || !(after.y == before.y);
  }

  // The heights a fragment has to work with: repeat is the header height it carries, space is what
  // is left for rows at the cursor, and room is what a full region would offer them.
  struct Sizes {
    double repeat = 0;
    double space = 0;
    double room = 0;
  };

  Sizes sizes(size_t t, double clip, const Region& r) const {
    const double h = height(t);
    const double first_piece =
        cant_split(rows_, t) && clip == 0 ? h : first_break_after(breaks_, t, clip, h);
    const double full = r.bottom - r.top;
    Sizes s;
    // Header rows themselves get no repeat, nor does a row whose next piece would not fit a region
    // under the header. With a region of 100 and headers of 40, a first piece of 60 still repeats
    // them and one of 61 does not.
    if (header_count_ > 0 && t >= header_count_ && std::max(first_piece - clip, 0.0) + header_height_ <= full) {
      s.repeat = header_height_;
    }
    const double pending = t == 0 && clip == 0 ? r.pending_after : 0;
    s.space = r.bottom - r.y - pending - s.repeat;
    s.room = full - s.repeat;
    return s;
  }

  // The cut of row s from c0 within the limit, unless the row must stay whole and fits a region.
  std::optional<double> cut_of(size_t s, double c0, double limit, double remaining, double room) const {
    if (cant_split(rows_, s) && remaining <= room) return std::nullopt;
    return largest_cut(breaks_, s, c0, limit);
  }

  // Fills the region with as many rows as fit, then tries to cut the next one. With space 100,
  // rows of 40, 30 and 50 and breaks at 20 and 45 in the third, 70 is used, 30 is left, and the
  // cut falls at 20: end is 3 and the content 90.
  Step place_fragment_from(size_t t, double clip) {
    find_start(t, clip);
    const Region& r = p_.current_region();
    const Sizes s = sizes(t, clip, r);
    const double rest = height(t) - clip;
    Step step;
    double content = 0;
    if (rest <= s.space) {
      double acc = rest;
      step.end = n_;
      for (size_t k = t + 1; k < n_; ++k) {
        // Ends the fragment before a chain that does not fit in what is left but would fit a full
        // region; find_start then moves the chain on.
        if (keep_[k] <= s.room && s.space - acc < keep_[k]) {
          step.end = k;
          break;
        }
        if (acc + height(k) > s.space) {
          step.cut = cut_of(k, 0, s.space - acc, height(k), s.room);
          if (step.cut) {
            step.end = k + 1;
            acc += *step.cut;
          } else {
            step.end = k;
          }
          break;
        }
        acc += height(k);
      }
      content = acc;
    } else {
      // The row's remainder is taller than the space. If no cut is possible it is placed whole,
      // even past the bottom, so the walk still gets beyond this row.
      step.end = t + 1;
      step.cut = cut_of(t, clip, s.space, rest, s.room);
      content = step.cut ? *step.cut - clip : rest;
    }

    TableFragment f;
    f.block_id = table_.id;
    f.pm_start = table_.pm_start;
    f.pm_end = table_.pm_end;
    f.width = measure_.total_width;
    f.row_start = t;
    f.row_end = step.end;
    if (clip > 0) f.clip_top = clip;
    if (step.cut) f.clip_bottom = *step.cut;
    if (s.repeat > 0) f.header_row_count = static_cast<double>(header_count_);
    // The height includes the repeated header, while the row range and clips describe the body
    // rows alone.
    f.height = content + s.repeat;
    f.carried_from_prev = t > 0 || clip > 0;
    f.carried_to_next = step.end < n_ || step.cut.has_value();
    if (floating_) f.is_floating = true;
    // Read out before the call: the order in which arguments are evaluated is unspecified, so f
    // may already be moved from when its height is read.
    const double height = f.height;
    p_.place_fragment(std::move(f), height, 0, 0);
    // The fragment is the last of the page it was placed on, in whichever column that was.
    const Region& placed = p_.current_region();
    p_.page_of(placed).fragments.back().place().x = x_in(placed);
    return step;
  }

  const TableBlock& table_;
  const TableExtent& measure_;
  std::span<const TableRow> rows_;
  Paginator& p_;
  bool floating_;
  double given_x_;
  // Counts the measured rows, whereas header_count_ is counted over the table's rows and may be
  // larger; hence the std::min where the two meet.
  size_t n_;
  size_t header_count_ = 0;
  double header_height_ = 0;
  double min_start_ = 0;
  RowBreaks breaks_;
  // For the first row of a keep chain, the height of the whole chain with the row it holds on to;
  // zero for other rows.
  std::vector<double> keep_;
};

bool floating_or_anchored(const LayoutFragment& fragment) {
  return std::visit(
      [](const auto& f) {
        // Fragment types differ in which of the two flags they have, so each is tested at compile
        // time, and a type with neither counts as in-flow.
        if constexpr (requires { f.is_floating; }) {
          if (f.is_floating == true) return true;
        }
        if constexpr (requires { f.is_anchored; }) {
          if (f.is_anchored == true) return true;
        }
        return false;
      },
      static_cast<const LayoutFragment::variant&>(fragment));
}

// The height of one line or row of the fragment, on average.
double step_of(const LayoutFragment& fragment) {
  const double height = fragment.place().height;
  auto count = [](uint64_t from, uint64_t to) { return to > from ? static_cast<double>(to - from) : 1.0; };
  if (const auto* p = std::get_if<layout::ParagraphFragment>(&fragment)) {
    return height / std::max(count(p->from_line, p->to_line), 1.0);
  }
  if (const auto* t = std::get_if<TableFragment>(&fragment)) {
    return height / std::max(count(t->row_start, t->row_end), 1.0);
  }
  return height;
}

}  // namespace

void table_hook(const TableBlock& table, const TableExtent& measure, Paginator& paginator, bool floating,
                double given_x) {
  TableRun(table, measure, paginator, floating, given_x).run();
}

bool floating_table_overlaps(std::span<const LayoutFragment> fragments, double x, double width, double y,
                             double height, const layout::FloatingTablePosition& position, const Region& region) {
  const auto& below = position.bottom_from_text;
  const double gap = below && std::isfinite(*below) && *below > 0 ? *below : 0;
  for (const LayoutFragment& fragment : fragments) {
    const auto* t = std::get_if<TableFragment>(&fragment);
    // Passes over floating tables and pieces of cut tables, since a piece's height says nothing
    // about the room the whole table needs.
    if (!t || t->is_floating == true || t->row_start != 0 || t->carried_from_prev == true ||
        t->carried_to_next == true || t->clip_top || t->clip_bottom) {
      continue;
    }
    // Strict comparisons: tables that merely touch along an edge do not overlap.
    const bool across = t->x < x + width && x < t->x + t->width;
    const bool down = y < t->y + t->height && t->y < y + height;
    if (across && down && y + height + gap + t->height > region.bottom) return true;
  }
  return false;
}

bool push_down_for_floating_table(Paginator& paginator, Region& region, double top, double bottom) {
  auto& fragments = paginator.page_of(region).fragments;
  std::optional<size_t> first;
  for (size_t i = 0; i < fragments.size(); ++i) {
    if (floating_or_anchored(fragments[i])) continue;
    const auto& place = fragments[i].place();
    if (!(place.y < bottom && top < place.y + place.height)) continue;
    // Picks the topmost overlapping fragment, which need not come first in the list.
    if (!first || place.y < fragments[*first].place().y) first = i;
  }
  if (!first) return false;
  const double m = fragments[*first].place().y;
  // If the band starts a full line or row below the fragment's top, nothing is moved. For a
  // fragment at 120 with a step of 20, a band from 130 to 200 shifts it by 80, but one from 140
  // leaves it alone.
  const double step = step_of(fragments[*first]);
  const double shift = bottom - m;
  // A shift that is not a number moves nothing.
  if (!(shift > 0) || top >= m + step) return false;
  // The lowest edge is found before anything moves, so a refusal leaves the page as it was.
  double lowest = -kInfinity;
  for (const LayoutFragment& fragment : fragments) {
    if (floating_or_anchored(fragment) || !(fragment.place().y >= m)) continue;
    lowest = std::max(lowest, fragment.place().y + fragment.place().height);
  }
  if (lowest + shift > region.bottom || region.y + shift > region.bottom) return false;
  for (LayoutFragment& fragment : fragments) {
    if (!floating_or_anchored(fragment) && fragment.place().y >= m) fragment.place().y += shift;
  }
  // The cursor moves by the same amount as the fragments, so later content keeps its distance from
  // them.
  region.y += shift;
  return true;
}

Result<Ok, LayoutFailure> floating_table_hook(const TableBlock& table, const TableExtent& measure,
                                              Paginator& paginator, double content_width) {
  if (!table.floating) return Err{invalid_input(messages::kFloatingTableWithoutPosition)};
  if (table.rows.empty() || measure.rows.empty()) return Err{invalid_input(messages::kFloatingTableWithoutRows)};
  const layout::FloatingTablePosition& pos = *table.floating;
  const double H = measure.total_height;
  const double W = measure.total_width;
  // A page-anchored table over a whole table that would not fit below it moves to the next page
  // once: the new page holds no table to overlap.
  for (int attempt = 0; attempt < 2; ++attempt) {
    Region* r = &paginator.region_or_new_page();
    // A table taller than the region cannot stand as one floating fragment, so it is laid out in
    // the flow, where it can be cut.
    if (H > r->bottom - r->top) {
      table_hook(table, measure, paginator);
      return Ok{};
    }
    // With no vertical position, or an inline one, the table sits at the cursor and needs its full
    // height there, so the region may change before the frame is read from it.
    if (!pos.tblp_y && (!pos.tblp_y_spec || *pos.tblp_y_spec == "inline")) {
      r = &paginator.regions[paginator.ensure_space(H)];
    }
    const LayoutPage& page = paginator.page_of(*r);
    const double cx = paginator.column_x(*r);
    const double cw = paginator.column_width;
    const double pw = page.size.w;
    const double ph = page.size.h;

    // The horizontal frame runs from o to e, the margins by default; v and w below are its
    // vertical counterpart. For a text anchor v is the cursor, while w stays at the bottom margin.
    double o = page.margins.left, e = pw - page.margins.right;
    if (is(pos.horz_anchor, "page")) {
      o = 0;
      e = pw;
    } else if (is(pos.horz_anchor, "text")) {
      o = cx;
      e = cx + cw;
    }
    const bool text_anchored = !pos.vert_anchor || *pos.vert_anchor == "text";
    const bool page_anchored = is(pos.vert_anchor, "page");
    double v = page.margins.top, w = ph - page.margins.bottom;
    if (page_anchored) {
      v = 0;
      w = ph;
    } else if (text_anchored) {
      v = r->y;
    }

    const bool odd = page.number % 2 == 1;
    double x = o;
    // A finite offset wins over a named position, and that over the table's justification; failing
    // these, the table stands at the frame's left. Centring a width of 200 in a frame from 72 to
    // 540 gives 72 + 134 = 206.
    if (present_finite(pos.tblp_x)) {
      x = o + *pos.tblp_x;
    } else if (const auto& spec = pos.tblp_x_spec) {
      // Inside and outside mirror with the page number: inside is the left edge on an odd page and
      // the right edge on an even one.
      if (*spec == "right" || (*spec == "inside" && !odd) || (*spec == "outside" && odd)) {
        x = e - W;
      } else if (*spec == "center") {
        x = o + (e - o - W) / 2;
      }
    } else if (is(table.justification, "right")) {
      x = e - W;
    } else if (is(table.justification, "center")) {
      x = o + (e - o - W) / 2;
    }

    double y = r->y;
    if (present_finite(pos.tblp_y)) {
      y = v + *pos.tblp_y;
    } else if (const auto& spec = pos.tblp_y_spec) {
      if (*spec == "inline") {
        y = r->y;
      } else if (*spec == "center") {
        y = v + (w - v - H) / 2;
      } else if (*spec == "bottom" || *spec == "outside") {
        y = w - H;
      } else {
        y = v;
      }
    }

    const double left_room = x - finite_or_zero(pos.left_from_text) - cx;
    const double right_room = (cx + cw) - (x + W + finite_or_zero(pos.right_from_text));
    // Room on one side is enough. In a column from 72 to 540, a table at 72 that is 430 wide
    // leaves 38 on the right and text wraps; at 450 wide it leaves 18 and does not.
    const bool wrap = !(left_room < kWrapRoom && right_room < kWrapRoom);
    const bool fixed_y = present_finite(pos.tblp_y);
    if (!wrap) {
      const bool single = std::fabs(content_width - cw) < kSameWidth;
      if (page_anchored && fixed_y && single && y >= r->top && y + H <= r->bottom && attempt == 0 &&
          floating_table_overlaps(page.fragments, x, W, y, H, pos, *r)) {
        paginator.page_break();
        // The new page may have another size or margins, so the width is taken again before the
        // single-column test is repeated.
        content_width = paginator.page_size.w - paginator.margins.left - paginator.margins.right;
        continue;
      }
      // These positions depend on whether the page is odd or even, but table_hook gives one x to
      // the fragments on all pages, so such a table is not cut.
      const bool mirrored = is(pos.tblp_x_spec, "inside") || is(pos.tblp_x_spec, "outside");
      if (single && text_anchored && !mirrored && y >= r->y && y + H > r->bottom) {
        // The row walk starts at the cursor, so the cursor is first set to the table's own y.
        r->y = y;
        table_hook(table, measure, paginator, true, x);
        const auto& below = pos.bottom_from_text;
        if (below && std::isfinite(*below) && *below > 0) paginator.current_region().y += *below;
        return Ok{};
      }
    }

    TableFragment f;
    f.block_id = table.id;
    f.pm_start = table.pm_start;
    f.pm_end = table.pm_end;
    f.x = x;
    f.y = y;
    f.width = W;
    f.row_start = 0;
    f.row_end = table.rows.size();
    f.height = H;
    f.is_floating = true;
    push_floating_fragment(paginator, std::move(f));
    if (wrap) return Ok{};

    const double N = finite_or_zero(pos.bottom_from_text);
    // Fetched again, as r was taken before the fragment was pushed.
    Region& region = paginator.current_region();
    if (page_anchored && fixed_y && y >= region.top && y + H + N <= region.bottom &&
        push_down_for_floating_table(paginator, region, y, y + H + N)) {
      return Ok{};
    }
    // Without a push-down, the flow continues below the table. With the cursor at 200, the table
    // at 150, a height of 100 and a gap of 10, it goes to 310; the check keeps the cursor from
    // moving back up.
    const double below = std::max(region.y, y) + H + N;
    if (below > region.y) region.y = below;
    return Ok{};
  }
  return Ok{};
}

}  // namespace qmd::pagination
