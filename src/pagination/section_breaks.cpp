/*
 * Carries the page flow across a section boundary. flow_section_break settles the kind of break,
 * moves the shared paginator accordingly, hands it the new section's page setup and columns, and
 * then balances those columns. The order matters: page size and column count are compared while
 * the paginator still holds the finished section's state, and balancing comes last because it
 * works on the columns just installed.
 */
#include "pagination/section_breaks.hpp"

#include <cmath>
#include <optional>

#include "pagination/column_balancing.hpp"

namespace qmd::pagination {

namespace {

// Halves go toward positive infinity: 816.5 gives 817, and -2.5 gives -2 (floor -3, difference
// 0.5). Infinities return early because subtracting one from itself would give NaN.
double round_half_up(double v) {
  if (v == 0 || !std::isfinite(v)) return v;
  const double whole = std::floor(v);
  return v - whole >= 0.5 ? whole + 1 : whole;
}

// Empty both when the section has no entry and when its entry states no kind, so callers fall back
// the same way in either case.
std::optional<SectionBreakKind> stated_kind(const FlowPlan& plan, uint64_t section) {
  return section < plan.break_kinds.size() ? plan.break_kinds[section] : std::nullopt;
}

bool is_odd(uint64_t value) { return (value & 1) != 0; }

// Whether a section starting with `kind` begins a new page, which is when a restart may have to
// align its parity.
bool starts_new_page(SectionBreakKind kind, const Paginator& paginator, double new_count, bool same_size) {
  switch (kind) {
    case SectionBreakKind::continuous:
      return !same_size;
    case SectionBreakKind::next_column: {
      // This is still the finished section's count, as the new columns are not installed yet. With
      // one column there is no next column on the page, so the break needs a new page.
      const double count = paginator.column_count();
      return count == 1 || new_count != count || !same_size;
    }
    default:
      return true;
  }
}

// The new section's columns on the current page at once, below the lowest point any column of
// the finished section reached. The region keeps its top and its pending space after, so the
// next block's space before still collapses with the last space after.
void begin_columns_below_content(Paginator& paginator, const SharedColumnLayout& columns) {
  Region& r = paginator.region_or_new_page();
  paginator.columns = columns;
  paginator.pending_columns.reset();
  paginator.recompute_column_width();
  LayoutPage& page = paginator.page_of(r);
  page.columns = columns && columns->count > 1 ? columns : nullptr;
  const double reserve = paginator.reserved_footnote_height(page.number);
  // y grows downward, so the larger value is the lower point: with column_floor at 500 and the
  // current column ending at 320, the new columns start at 500.
  const double top = std::fmax(paginator.column_floor, r.y);
  paginator.column_top = paginator.column_floor = top;
  r.y = top;
  r.column = 0;
  // The limit comes from this page's own size and margins, which can differ from the new section's
  // when its setup was deferred.
  r.bottom = page.size.h - page.margins.bottom - reserve;
}

}  // namespace

bool same_page_size(const Size& a, const Size& b) {
  return round_half_up(a.w) == round_half_up(b.w) && round_half_up(a.h) == round_half_up(b.h);
}

void balance_section_columns(const std::vector<layout::MeasuredBlock>& blocks, const FlowPlan& plan,
                             const SectionSetup& setup, uint64_t section, size_t start, Paginator& paginator) {
  if (!setup.columns || !(setup.columns->count > 1)) return;
  // Section k ends at section_breaks[k]: with two breaks, section 2 is the last and runs to the
  // end of the blocks.
  const bool last = section >= plan.section_breaks.size();
  if (!last) {
    // Uses the same fallback order as flow_section_break, so both agree on how the section ends.
    const auto ending = stated_kind(plan, section + 1) ? stated_kind(plan, section + 1) : stated_kind(plan, section);
    if (ending == SectionBreakKind::next_column) return;
  }
  balance_columns(blocks, start, last ? blocks.size() : plan.section_breaks[section], paginator);
}

Result<uint64_t, LayoutFailure> flow_section_break(size_t block_index, const FlowPlan& plan, Paginator& paginator,
                                                   const std::vector<layout::MeasuredBlock>& blocks,
                                                   const SectionSetup& current, uint64_t section_index) {
  const uint64_t next = section_index + 1;
  const SectionSetup& setup = next < plan.section_setups.size() ? plan.section_setups[next] : current;
  SectionBreakKind kind =
      stated_kind(plan, next).value_or(stated_kind(plan, section_index).value_or(SectionBreakKind::next_page));
  const SectionPageRestart* restart =
      next < plan.page_restarts.size() && plan.page_restarts[next] ? &*plan.page_restarts[next] : nullptr;
  const bool start_odd = restart && is_odd(restart->start);
  const double new_count = column_count_of(setup.columns.get());
  // Only the roads that may stay on the page compare sizes, so only they open a first page for it.
  const auto same_size = [&] {
    return same_page_size(setup.page_size, paginator.page_of(paginator.region_or_new_page()).size);
  };
  const bool continues = kind == SectionBreakKind::continuous || kind == SectionBreakKind::next_column;
  const bool same = continues && same_size();

  // Must be settled before kind is rewritten and the paginator moves; the parity update near the
  // end relies on it too.
  const bool opens_page = restart && starts_new_page(kind, paginator, new_count, same);
  if (restart && restart->align_parity && opens_page && kind != SectionBreakKind::even_page &&
      kind != SectionBreakKind::odd_page) {
    // parity_mismatch says that the numbering in force and the physical pages differ in parity. A
    // restart at 1 goes to a physical odd page when they agree, and to an even one when they
    // differ.
    kind = paginator.parity_mismatch != start_odd ? SectionBreakKind::odd_page : SectionBreakKind::even_page;
  }

  const auto apply_now = [&] {
    return paginator.set_section_page_setup(setup.margins, true, setup.page_size.w, setup.page_size.h);
  };
  const auto defer = [&] {
    (void)paginator.set_section_page_setup(setup.margins, false, setup.page_size.w, setup.page_size.h);
  };
  bool moved_to_next_column = false;
  switch (kind) {
    case SectionBreakKind::continuous:
      if (same) {
        defer();
      } else {
        QMD_TRY(apply_now());
        paginator.section_break();
      }
      break;
    case SectionBreakKind::even_page:
    case SectionBreakKind::odd_page: {
      const uint32_t number = paginator.section_break();
      // The page just opened has the wrong parity: for an even-page break that opened page 5, page
      // 5 becomes the filler and the section starts on page 6.
      if (is_odd(number) == (kind == SectionBreakKind::even_page)) {
        paginator.page_of(paginator.current_region()).parity_filler = true;
        paginator.new_page();
      }
      QMD_TRY(apply_now());
      break;
    }
    case SectionBreakKind::next_column:
      // With another page size or column count the section cannot run on into the next column, so
      // the break acts as a next-page break.
      if (same && new_count == paginator.column_count()) {
        defer();
        if (!paginator.column_break()) {
          // Still on the finished section's page: the new section's columns wait for the next page.
          paginator.set_pending_columns(setup.columns);
          moved_to_next_column = true;
        }
        break;
      }
      [[fallthrough]];
    default:  // the next page
      QMD_TRY(apply_now());
      paginator.section_break();
      break;
  }
  if (!moved_to_next_column) begin_columns_below_content(paginator, setup.columns);

  paginator.section_index = next;
  Region& r = paginator.current_region();
  LayoutPage& page = paginator.page_of(r);
  // A page that already holds fragments stays with the section that began it.
  if (page.fragments.empty() && r.at_top()) page.section = next;
  // Without a new page the old parity relation stands. A restart at 1 on physical page 4 sets it
  // to true.
  if (restart && opens_page) paginator.parity_mismatch = start_odd != is_odd(page.number);

  // After a move to the next column the new columns are still pending, so there is nothing to
  // balance yet.
  if (!moved_to_next_column) {
    const size_t start = block_index < blocks.size() ? block_index + 1 : blocks.size();
    balance_section_columns(blocks, plan, setup, next, start, paginator);
  }
  return next;
}

}  // namespace qmd::pagination
