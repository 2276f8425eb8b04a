/*
 * Runs pagination in a fixed order: resolve page size and margins, apply contextual spacing, scan
 * the sections and keep chains, then flow the blocks through one Paginator. The measured blocks
 * move into shared storage early, so the flow reads the same vector that the returned layout hands
 * out. The scan's results are moved into a FlowPlan once the Paginator has been created from the
 * first section setup.
 */
#include "pagination/layout_document.hpp"

#include <cmath>
#include <optional>
#include <utility>

#include "pagination/contextual_spacing.hpp"
#include "pagination/layout_values.hpp"
#include "pagination/page_flow.hpp"
#include "pagination/paginator.hpp"
#include "pagination/section_prescan.hpp"

namespace qmd::pagination {

namespace {

constexpr Size kDefaultPageSize{816, 1056};
constexpr double kDefaultMargin = 96;

}  // namespace

PageMargins resolved_document_margins(const std::optional<PageMargins>& margins) {
  if (!margins) {
    return {kDefaultMargin, kDefaultMargin, kDefaultMargin, kDefaultMargin, kDefaultMargin, kDefaultMargin};
  }
  // Left and right pass through unchanged. The header and footer fall back to the absolute values,
  // so top and bottom must be set first: a top of -50 without a header distance gives 50 for both.
  PageMargins out = *margins;
  out.top = std::fabs(margins->top);
  out.bottom = std::fabs(margins->bottom);
  out.header = finite(margins->header).value_or(out.top);
  out.footer = finite(margins->footer).value_or(out.bottom);
  return out;
}

Result<DocumentLayout, LayoutFailure> layout_document(layout::Input input) {
  layout::LayoutOptions& options = input.options;
  const Size page_size = options.page_size.value_or(kDefaultPageSize);
  const PageMargins margins = resolved_document_margins(options.margins);
  // Only the width is tested here (a difference that is not a number passes); the Paginator tests
  // the height.
  if (page_size.w - margins.left - margins.right <= 0) return Err{invalid_input(messages::kDocumentNoContentArea)};

  // Spacing is edited in place, so this has to precede the move below, after which the blocks are
  // reached through a const reference.
  contextual_spacing_measured(input.measured);
  auto measured = std::make_shared<std::vector<layout::MeasuredBlock>>(std::move(input.measured));
  const std::vector<layout::MeasuredBlock>& blocks = *measured;
  SectionScan scan = prescan_sections(blocks, page_size, margins, options.final_page_size, options.final_margins,
                                      options.columns, options.body_break_type);
  KeepChains chains = collect_keep_chains(blocks);

  QMD_TRY_ASSIGN(Paginator paginator, Paginator::create(scan.setups.front(), options.footnote_reserved_heights));
  auto restarts = options.section_page_restarts.value_or(std::vector<std::optional<SectionPageRestart>>{});
  // A restart of the first section aligns the numbering from the first page on.
  if (!restarts.empty() && restarts.front()) {
    paginator.new_page();
    // The lowest bits compare odd with even: a restart at 2 while the page is numbered 1 gives 0
    // against 1, a mismatch.
    paginator.parity_mismatch = (restarts.front()->start & 1) != (paginator.pages.back().number & 1);
  }
  const FlowPlan plan{std::move(scan.setups),  std::move(scan.section_breaks), std::move(scan.break_kinds),
                      std::move(restarts),     std::move(chains.chains),       std::move(chains.members)};
  const SectionSetup first = plan.section_setups.front();
  QMD_TRY(flow_blocks(blocks, plan, paginator, first));
  // An input without blocks still yields one page.
  if (paginator.pages.empty() && paginator.regions.empty()) paginator.new_page();

  DocumentLayout out;
  out.result.page_size = page_size;
  out.result.pages = std::move(paginator.pages);
  out.result.columns = options.columns;
  out.result.page_gap = options.page_gap;
  out.measured = std::move(measured);
  // The options are moved last because the columns and the page gap are still read from them
  // above.
  out.options = std::move(options);
  return out;
}

}  // namespace qmd::pagination
