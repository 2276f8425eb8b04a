/*
 * Lays one measured paragraph into the paginator's columns, cut between lines where it must be.
 * Unknown run kinds are refused first; then a paragraph that should stay together may be moved on
 * as a whole, and a loop takes as many lines as the current column holds, places them as one
 * fragment and moves the cursor on for the rest. The room computed here must count spacing as
 * place_fragment does, since both read the paginator's pending space and suppression. Document
 * positions for a cut are worked out from the runs at its edges.
 */
#include "pagination/paragraph_placement.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "layout_input/resolved_line.hpp"
#include "pagination/column_balancing.hpp"
#include "pagination/layout_values.hpp"

namespace qmd::pagination {

namespace {

using layout::ParagraphBlock;
using layout::ParagraphExtent;
using layout::ParagraphFragment;
using layout::Run;
using layout::TextRun;
using layout::TypesetRow;

struct RunPositions {
  std::optional<double> start;
  std::optional<double> end;
};

// Run alternatives held by pointer are told from those held by value by whether `r->pm_start`
// compiles; a null pointer gives no positions.
RunPositions positions_of(const Run& run) {
  return std::visit(
      [](const auto& r) -> RunPositions {
        using R = std::decay_t<decltype(r)>;
        // layout_paragraph refuses these runs before any position is asked for, so this branch
        // just completes the visitor.
        if constexpr (std::is_same_v<R, layout::UnsupportedRun>) {
          return {};
        } else if constexpr (requires { r->pm_start; }) {
          return r ? RunPositions{r->pm_start, r->pm_end} : RunPositions{};
        } else {
          return {r.pm_start, r.pm_end};
        }
      },
      static_cast<const Run::variant&>(run));
}

// The document positions a paragraph's lines start and end at. A text run's UTF-16 length is
// counted once per run, however many fragments ask for it: a long run cut by many lines costs
// its length once.
class LinePositions {
 public:
  explicit LinePositions(const ParagraphBlock& block) : block_(block) {}

  // No value when the run index is out of range or the run has no start; set_positions then falls
  // back to the block's start. With a start of 10 and a run of 5 units, offset 8 is limited to 5
  // and gives 15.
  std::optional<double> head(const TypesetRow& line) {
    if (line.head_run >= block_.runs.size()) return std::nullopt;
    const Run& run = block_.runs[line.head_run];
    if (const auto* text = std::get_if<TextRun>(&run)) {
      if (!text->pm_start) return std::nullopt;
      return *text->pm_start + within(line.head_run, *text, line.head_char);
    }
    return positions_of(run).start;
  }

  // A run without an end but with a start counts as one position long. Text without a start can't
  // be offset into, so its own end is used.
  std::optional<double> tail(const TypesetRow& line) {
    if (line.tail_run >= block_.runs.size()) return std::nullopt;
    const Run& run = block_.runs[line.tail_run];
    if (const auto* text = std::get_if<TextRun>(&run)) {
      if (!text->pm_start) return text->pm_end;
      return *text->pm_start + within(line.tail_run, *text, line.tail_char);
    }
    const RunPositions p = positions_of(run);
    if (p.end) return p.end;
    if (p.start) return *p.start + 1;
    return std::nullopt;
  }

 private:
  static constexpr uint64_t kUncounted = std::numeric_limits<uint64_t>::max();

  // The offset limited to the run's UTF-16 length.
  double within(uint64_t run, const TextRun& text, uint64_t offset) {
    // Offset 0 needs no length, so neither the cache nor the count is set up for it.
    if (offset == 0) return 0;
    if (units_.empty()) units_.assign(block_.runs.size(), kUncounted);
    if (units_[run] == kUncounted) units_[run] = layout::text_run_units(text);
    return static_cast<double>(std::min(offset, units_[run]));
  }

  const ParagraphBlock& block_;
  std::vector<uint64_t> units_;
};

class ParagraphRun {
 public:
  ParagraphRun(const ParagraphBlock& block, const ParagraphExtent& measure, Paginator& paginator)
      : block_(block), measure_(measure), lines_(measure.lines), p_(paginator), positions_(block),
        before_(paragraph_space_before(block)), after_(paragraph_space_after(block)) {}

  void run() {
    const size_t count = lines_.size();
    if (count == 0) {
      place_without_lines();
      return;
    }
    double total = 0;
    for (const TypesetRow& line : lines_) total += typeset_line_height(line);
    const layout::ParagraphAttrs* attrs = block_.attrs ? &*block_.attrs : nullptr;
    const bool widow = count >= 2 && asks_widow_control(block_);
    // Two lines can be cut only 1+1 and three only 1+2 or 2+1, each leaving a line alone, so widow
    // control keeps such paragraphs whole.
    const bool keep_whole = (attrs && attrs->keep_lines == true) || (widow && count <= 3);
    if (keep_whole) {
      const Region& r = p_.region_or_new_page();
      const double need = total + spacing_at(r);
      // A paragraph of 60 with 50 left moves on if an empty column holds 60. One taller than a
      // column stays where it is and is cut below.
      if (total <= r.bottom - r.top && need > r.bottom - r.y) p_.ensure_space(need);
    }
    place_lines(widow);
  }

 private:
  double height(size_t line) const { return typeset_line_height(lines_[line]); }

  // The space the first fragment leaves above itself where the cursor stands.
  double spacing_at(const Region& r) const {
    // The larger of the two spaces counts, not their sum: 10 pending and 16 before give 16. An
    // infinite suppression, set when moving to a fresh column, removes the space before.
    return std::fmax(r.pending_after, std::fmax(before_ - p_.before_suppression, 0.0));
  }

  void place_without_lines() {
    // Opening the first page may install pending geometry, which must happen before fragment()
    // reads the width.
    p_.region_or_new_page();
    ParagraphFragment f = fragment(0, 0, 0);
    f.pm_start = block_.pm_start;
    f.pm_end = block_.pm_end;
    p_.place_fragment(std::move(f), 0, before_, after_);
  }

  void place_lines(bool widow) {
    const size_t count = lines_.size();
    // The orphan move walks at most one fresh column and then one page: every later column of the
    // page starts where that column did, and the first two lines fit a fresh page's empty column.
    int orphan_moves = 0;
    size_t from = 0;
    while (from < count) {
      Region& r = p_.region_or_new_page();
      const double spacing = from == 0 ? spacing_at(r) : 0;
      const double avail = r.bottom - r.y - spacing;
      size_t taken = 0;
      double fit = 0;
      while (from + taken < count) {
        const double next = fit + height(from + taken);
        // Negated so that a NaN height also ends the fragment. The first line is taken even when
        // it doesn't fit, so that every placed fragment advances `from`; place_fragment then looks
        // for a column for it.
        if (!(next <= avail)) {
          if (taken == 0) {
            fit = next;
            taken = 1;
          }
          break;
        }
        fit = next;
        ++taken;
      }
      const size_t rest = count - from - taken;
      bool held_back = false;
      if (widow && rest > 0) {
        // A lone first line moves on with the second, provided an empty column has room for both
        // and the spacing; otherwise it is placed here alone.
        if (taken == 1 && from == 0 && orphan_moves < 2 && r.bottom - r.top >= spacing + height(0) + height(1)) {
          p_.before_suppression = kInfinity;
          if (orphan_moves == 0 && p_.has_next_column(r)) {
            p_.advance_column(r);
            orphan_moves = 1;
          } else {
            p_.new_page();
            orphan_moves = 2;
          }
          continue;
        }
        // With five lines of which four fit, three stay and two move on. With two taken, holding
        // one back would just leave a single line on this side.
        if (taken >= 3 && rest == 1) {
          --taken;
          fit -= height(from + taken);
          held_back = true;
        }
      }
      const size_t to = from + taken;
      ParagraphFragment f = fragment(from, to, fit);
      f.carried_from_prev = from > 0;
      f.carried_to_next = to < count;
      set_positions(f, from, to);
      p_.place_fragment(std::move(f), fit, from == 0 ? before_ : 0, to == count ? after_ : 0);
      if (to < count) {
        if (held_back) {
          // The held-back line and the last one start the next column together.
          p_.before_suppression = kInfinity;
          // Fetched again because place_fragment may have added a page, and growing the regions
          // can invalidate `r`. The move is explicit since the held-back line would still fit
          // here, so ensure_space would stay put.
          Region& now = p_.current_region();
          if (p_.has_next_column(now)) {
            p_.advance_column(now);
          } else {
            p_.new_page();
          }
        } else {
          // Without this move the next round would measure the used-up column and cut off a single
          // line.
          p_.ensure_space(lines_[to].line_height);
        }
      }
      from = to;
    }
  }

  ParagraphFragment fragment(size_t from, size_t to, double height) const {
    ParagraphFragment f;
    f.block_id = block_.id;
    f.width = p_.page_size.w - p_.margins.left - p_.margins.right;
    f.height = height;
    f.from_line = from;
    f.to_line = to;
    // The fragment points at the caller's block and measure, so both must outlive the pages.
    f.block = &block_;
    f.measure = &measure_;
    return f;
  }

  void set_positions(ParagraphFragment& f, size_t from, size_t to) {
    f.pm_start = from == 0 && block_.pm_start ? block_.pm_start : positions_.head(lines_[from]);
    if (!f.pm_start) f.pm_start = block_.pm_start;
    f.pm_end = to == lines_.size() && block_.pm_end ? block_.pm_end : positions_.tail(lines_[to - 1]);
    if (!f.pm_end) f.pm_end = block_.pm_end;
    // Keeps the range from being empty or reversed: start 12 with end 12 becomes 12 to 13.
    if (f.pm_start && f.pm_end && *f.pm_end <= *f.pm_start) f.pm_end = *f.pm_start + 1;
  }

  const ParagraphBlock& block_;
  const ParagraphExtent& measure_;
  const std::vector<TypesetRow>& lines_;
  Paginator& p_;
  LinePositions positions_;
  double before_;
  double after_;
};

}  // namespace

bool asks_widow_control(const ParagraphBlock& paragraph) {
  // An unset flag counts as asking; only an explicit false turns it off.
  return !paragraph.attrs || paragraph.attrs->widow_control != false;
}

Result<Ok, LayoutFailure> layout_paragraph(const ParagraphBlock& block, const ParagraphExtent& measure,
                                           Paginator& paginator) {
  // Checked before placing starts, so a refused paragraph leaves the paginator unchanged.
  for (const Run& run : block.runs) {
    if (std::holds_alternative<layout::UnsupportedRun>(run)) return Err{unsupported_input(messages::kUnknownRunKind)};
  }
  ParagraphRun(block, measure, paginator).run();
  return Ok{};
}

}  // namespace qmd::pagination
