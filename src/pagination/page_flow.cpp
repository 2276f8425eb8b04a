/*
 * Walks the measured blocks in order and turns each into fragments or a break on the shared
 * Paginator. For each block, Flow first applies a paragraph's page break, then tests whether a
 * keep chain starting there still fits, and then dispatches on the block's kind. Objects either
 * take space in the text flow or are pushed as floating fragments that leave the flow where it is.
 * A block whose measure is of the wrong kind, or whose kind is unknown, ends the run with a
 * failure.
 */
#include "pagination/page_flow.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "pagination/anchored_placement.hpp"
#include "pagination/column_balancing.hpp"
#include "pagination/layout_values.hpp"
#include "pagination/paragraph_placement.hpp"
#include "pagination/row_breaks.hpp"
#include "pagination/section_breaks.hpp"
#include "pagination/table_hooks.hpp"

namespace qmd::pagination {

namespace {

using layout::ChartBlock;
using layout::ChartExtent;
using layout::ImageBlock;
using layout::ImageExtent;
using layout::MeasuredBlock;
using layout::ParagraphBlock;
using layout::ParagraphExtent;
using layout::ShapeBlock;
using layout::ShapeExtent;
using layout::TextBoxBlock;
using layout::TextBoxExtent;

constexpr uint64_t kTopZIndex = 2147483647;

// The first piece of a table that must stand with the chain before it: its header rows and the
// first piece of its first body row.
double table_first_piece(const TableBlock& table, const TableExtent& measure) {
  // The header may count more rows than were measured, so sums stop at the measured ones. Two
  // header rows of 20 and a body row whose first positive break lies at 15 give 55. A table with
  // nothing measured past its header counts the header alone.
  const size_t n = measure.rows.size();
  size_t header = 0;
  while (header < table.rows.size() && table.rows[header].is_header == true) ++header;
  const size_t k = std::min(header, n);
  double h = 0;
  for (size_t i = 0; i < k; ++i) h += measure.rows[i].height;
  if (header >= n) return h;
  const double row_height = measure.rows[k].height;
  // A row that must not split counts in full, as does one without a positive break point.
  if (k < table.rows.size() && table.rows[k].cant_split == true) return h + row_height;
  const RowBreaks breaks = compute_row_breaks(table.rows, measure.rows);
  for (const double point : breaks.break_points(k)) {
    if (point > 0) return h + point;
  }
  return h + row_height;
}

// What the block after a chain adds to it, by the kind of its measure.
double needed_height(const MeasuredBlock& next) {
  if (const auto* lines = std::get_if<ParagraphExtent>(&next.measure)) {
    if (lines->lines.empty()) return 0;
    const auto* paragraph = std::get_if<ParagraphBlock>(&next.block);
    if (!paragraph) return lines->lines.front().line_height;
    const size_t count = lines->lines.size();
    const bool widow = asks_widow_control(*paragraph);
    // With widow control, three lines cannot split without leaving one alone, so up to three count
    // whole, while five lines need just their first two. Without it a single line is enough,
    // unless keep_lines asks for all.
    const bool all = (paragraph->attrs && paragraph->attrs->keep_lines == true) || (count <= 3 && widow);
    const size_t n = all ? count : std::min<size_t>(count, widow ? 2 : 1);
    double h = 0;
    for (size_t i = 0; i < n; ++i) h += typeset_line_height(lines->lines[i]);
    return h;
  }
  if (const auto* table = std::get_if<TableExtent>(&next.measure)) {
    const auto* block = std::get_if<json::Boxed<TableBlock>>(&next.block);
    return block && *block ? table_first_piece(**block, *table) : 0;
  }
  // A measure type without a height member adds nothing to the chain; the choice is made at
  // compile time for each alternative.
  return std::visit(
      [](const auto& m) -> double {
        if constexpr (requires { m.height; }) {
          return m.height;
        } else {
          return 0;
        }
      },
      static_cast<const layout::BlockExtent::variant&>(next.measure));
}

double member_height(const MeasuredBlock& member) {
  const auto* paragraph = std::get_if<ParagraphBlock>(&member.block);
  const auto* measure = std::get_if<ParagraphExtent>(&member.measure);
  if (!paragraph || !measure) return 0;
  // An empty paragraph counts its lines alone, dropping any excess of the measured total, the same
  // rule column balancing follows. Spacing is added without collapsing between neighbours.
  double body = measure->total_height;
  if (is_empty_paragraph(*paragraph)) {
    body = 0;
    for (const layout::TypesetRow& line : measure->lines) body += typeset_line_height(line);
  }
  return body + paragraph_space_before(*paragraph) + paragraph_space_after(*paragraph);
}

// An object standing in the text flow: no spacing of its own, though the space after of the block
// before still collapses above it.
void place_in_flow(layout::LayoutFragment fragment, double height, Paginator& p) {
  // The horizontal position comes from the region this call returns, which need not be the one
  // that was current before it.
  const size_t region = p.ensure_space(height);
  layout::FragmentPlace& place = fragment.place();
  place.x = p.column_x(p.regions[region]);
  place.y = 0;
  p.place_fragment(std::move(fragment), height, 0, 0);
}

// Copies identity, source range and size into a fragment. Position and stacking are left to the
// caller, and the document range is copied just for fragment types that have one.
template <class Fragment, class Block>
Fragment object_fragment(const Block& block, double width, double height) {
  Fragment f;
  f.block_id = block.id;
  f.pm_start = block.pm_start;
  f.pm_end = block.pm_end;
  f.width = width;
  f.height = height;
  if constexpr (requires { f.doc_start; }) {
    f.doc_start = block.doc_start;
    f.doc_end = block.doc_end;
  }
  return f;
}

void layout_image(const ImageBlock& block, const ImageExtent& measure, Paginator& p) {
  auto f = object_fragment<layout::ImageFragment>(block, measure.width, measure.height);
  const layout::ImageAnchor* anchor = block.anchor ? &*block.anchor : nullptr;
  if (!anchor || anchor->is_anchored != true) {
    place_in_flow(std::move(f), measure.height, p);
    return;
  }
  AnchorPoint at = place_anchored_object(anchor->position, p, measure.width, measure.height);
  // Plain offsets count only when no position record exists. Each finite one replaces its page
  // coordinate outright rather than shifting it.
  if (!anchor->position) {
    if (const auto h = finite(anchor->offset_h)) at.x = *h;
    if (const auto v = finite(anchor->offset_v)) at.y = *v;
  }
  // An unset allow_overlap also means the image must give way. Example: an image at y 120 and 30
  // high, in the same horizontal range as fragments spanning 100 to 150 and 140 to 190, moves to
  // 150 and then to 190. Edges that merely touch are no overlap.
  if (anchor->allow_overlap != true) {
    // One pass in page order: the image only ever moves down, below what it overlaps.
    for (const layout::LayoutFragment& other : p.page_of(p.current_region()).fragments) {
      const layout::FragmentPlace& o = other.place();
      if (at.x + measure.width > o.x && o.x + o.width > at.x && at.y + measure.height > o.y &&
          o.y + o.height > at.y) {
        at.y = std::max(at.y, o.y + o.height);
      }
    }
  }
  // The anchor's own relative height wins over the one in its position; without either it is 1.
  uint64_t relative = 1;
  if (anchor->relative_height) {
    relative = *anchor->relative_height;
  } else if (anchor->position && anchor->position->relative_height) {
    relative = *anchor->position->relative_height;
  }
  f.x = at.x;
  f.y = at.y;
  f.is_anchored = true;
  f.z_index = anchored_z_index(anchor->behind_doc == true, relative);
  push_floating_fragment(p, std::move(f));
}

// A position alone decides that a shape leaves the flow. Unlike an image, it is not moved away
// from what it overlaps.
void layout_shape(const ShapeBlock& block, const ShapeExtent& measure, Paginator& p) {
  auto f = object_fragment<layout::ShapeFragment>(block, measure.width, measure.height);
  if (!block.position) {
    place_in_flow(std::move(f), measure.height, p);
    return;
  }
  const AnchorPoint at = place_anchored_object(block.position, p, measure.width, measure.height);
  f.x = at.x;
  f.y = at.y;
  f.is_anchored = true;
  f.z_index = anchored_z_index(block.behind_doc == true, block.relative_height.value_or(1));
  push_floating_fragment(p, std::move(f));
}

// The float display mode decides before the wrap type is looked at. Otherwise the box floats for
// the listed wrap types, and any other value keeps it in the flow.
bool text_box_floats(const TextBoxBlock& block) {
  if (is(block.display_mode, "float")) return true;
  if (!block.wrap_type) return false;
  const std::string_view wrap = *block.wrap_type;
  return wrap == "tight" || wrap == "square" || wrap == "behind" || wrap == "through" || wrap == "inFront" ||
         wrap == "topAndBottom";
}

void layout_text_box(const TextBoxBlock& block, const TextBoxExtent& measure, Paginator& p) {
  auto f = object_fragment<layout::TextBoxFragment>(block, measure.width, measure.height);
  if (!text_box_floats(block)) {
    place_in_flow(std::move(f), measure.height, p);
    return;
  }
  const AnchorPoint at = place_anchored_object(block.position, p, measure.width, measure.height);
  f.x = at.x;
  f.y = at.y;
  f.is_floating = true;
  // Text boxes know two layers, below the text flow at -1 and above it at 1; no relative height
  // takes part.
  f.z_index = is(block.wrap_type, "behind") ? -1.0 : 1.0;
  push_floating_fragment(p, std::move(f));
}

Result<Ok, LayoutFailure> layout_table(const TableBlock& table, const TableExtent& measure, Paginator& p) {
  if (!table.floating) {
    table_hook(table, measure, p);
    return Ok{};
  }
  // A floating table is given the width between the page margins, not that of the current column.
  return floating_table_hook(table, measure, p, p.page_size.w - p.margins.left - p.margins.right);
}

// A page break at the top of an empty page opens none; the block after it loses its space before.
void flow_page_break(Paginator& p) {
  if (p.regions.empty()) {
    p.new_page();
  } else {
    const Region& r = p.current_region();
    // An empty page still gets a break when its region is no longer at the top.
    if (!(p.page_of(r).fragments.empty() && r.at_top())) p.new_page();
  }
  p.before_suppression = kInfinity;
}

// Moves on even from an empty column. The block after it has its space before reduced by the
// space after of the block before the break, not dropped.
void flow_column_break(Paginator& p) {
  Region& r = p.region_or_new_page();
  // Copied before the column or page changes, because r refers to the region being left.
  const double pending = r.pending_after;
  if (p.has_next_column(r)) {
    p.advance_column(r);
  } else {
    p.new_page();
  }
  p.before_suppression = pending;
}

// The measure a block needs, or the failure naming the step.
template <class Measure>
Result<const Measure*, LayoutFailure> measure_of(const MeasuredBlock& entry, std::string_view message) {
  // The pointer returned points into the entry, so it is valid as long as the caller's blocks are.
  const auto* measure = std::get_if<Measure>(&entry.measure);
  if (!measure) return Err{invalid_input(message)};
  return measure;
}

// Holds references to the blocks, the plan, the paginator and the first section's setup, so all
// four must outlive run(). Its one piece of state of its own is the current section index.
class Flow {
 public:
  Flow(const std::vector<MeasuredBlock>& blocks, const FlowPlan& plan, Paginator& paginator,
       const SectionSetup& current)
      : blocks_(blocks), plan_(plan), p_(paginator), current_(current) {}

  Result<Ok, LayoutFailure> run() {
    // The first section is balanced before any block is placed, because a lowered region bottom
    // can only steer placements that follow it.
    balance_section_columns(blocks_, plan_, current_, 0, 0, p_);
    for (size_t i = 0; i < blocks_.size(); ++i) {
      const MeasuredBlock& entry = blocks_[i];
      if (const auto* paragraph = std::get_if<ParagraphBlock>(&entry.block)) {
        const auto& attrs = paragraph->attrs;
        // The forced break comes before the chain test, so a chain starting here is measured
        // against the new page.
        if (attrs && (attrs->page_break_before == true || attrs->page_break_before_run == true)) p_.page_break();
      }
      const auto chain = plan_.keep_chains.find(i);
      // A chain is tested once, at its first block. A block that already belongs to a chain as a
      // member is skipped, or it could be torn from the blocks placed before it.
      if (chain != plan_.keep_chains.end() && !plan_.chain_members.contains(i)) {
        keep_with_next(blocks_, chain->second, p_);
      }
      QMD_TRY(place(i, entry));
    }
    return Ok{};
  }

 private:
  Result<Ok, LayoutFailure> place(size_t i, const MeasuredBlock& entry) {
    const layout::LayoutBlock& block = entry.block;
    if (const auto* paragraph = std::get_if<ParagraphBlock>(&block)) {
      QMD_TRY_ASSIGN(const ParagraphExtent* measure,
                     measure_of<ParagraphExtent>(entry, messages::kExpectedParagraphMeasure));
      return layout_paragraph(*paragraph, *measure, p_);
    }
    // An empty box matches none of the boxed kinds and falls through to the unknown-kind failure
    // at the end.
    if (const auto* table = std::get_if<json::Boxed<TableBlock>>(&block); table && *table) {
      QMD_TRY_ASSIGN(const TableExtent* measure, measure_of<TableExtent>(entry, messages::kExpectedTableMeasure));
      return layout_table(**table, *measure, p_);
    }
    if (const auto* image = std::get_if<ImageBlock>(&block)) {
      QMD_TRY_ASSIGN(const ImageExtent* measure, measure_of<ImageExtent>(entry, messages::kExpectedImageMeasure));
      layout_image(*image, *measure, p_);
      return Ok{};
    }
    if (const auto* shape = std::get_if<json::Boxed<ShapeBlock>>(&block); shape && *shape) {
      QMD_TRY_ASSIGN(const ShapeExtent* measure, measure_of<ShapeExtent>(entry, messages::kExpectedShapeMeasure));
      layout_shape(**shape, *measure, p_);
      return Ok{};
    }
    if (const auto* chart = std::get_if<json::Boxed<ChartBlock>>(&block); chart && *chart) {
      QMD_TRY_ASSIGN(const ChartExtent* measure, measure_of<ChartExtent>(entry, messages::kExpectedChartMeasure));
      place_in_flow(object_fragment<layout::ChartFragment>(**chart, measure->width, measure->height),
                    measure->height, p_);
      return Ok{};
    }
    if (const auto* box = std::get_if<json::Boxed<TextBoxBlock>>(&block); box && *box) {
      QMD_TRY_ASSIGN(const TextBoxExtent* measure,
                     measure_of<TextBoxExtent>(entry, messages::kExpectedTextBoxMeasure));
      layout_text_box(**box, *measure, p_);
      return Ok{};
    }
    if (std::holds_alternative<layout::SectionBreakBlock>(block)) {
      // Each section break receives the index the previous one returned, starting from 0.
      QMD_TRY_ASSIGN(section_, flow_section_break(i, plan_, p_, blocks_, current_, section_));
      return Ok{};
    }
    if (std::holds_alternative<layout::PageBreakBlock>(block)) {
      flow_page_break(p_);
      return Ok{};
    }
    if (std::holds_alternative<layout::ColumnBreakBlock>(block)) {
      flow_column_break(p_);
      return Ok{};
    }
    return Err{unsupported_input(messages::kUnknownBlockKind)};
  }

  const std::vector<MeasuredBlock>& blocks_;
  const FlowPlan& plan_;
  Paginator& p_;
  const SectionSetup& current_;
  uint64_t section_ = 0;
};

}  // namespace

// Behind the text is -1 whatever the relative height. In front, 0 is raised to 1 so that the
// object stays above the flow, and large values are capped at the top index.
double anchored_z_index(bool behind_doc, uint64_t relative_height) {
  if (behind_doc) return -1;
  if (relative_height == 0) return 1;
  return static_cast<double>(std::min(relative_height, kTopZIndex));
}

double keep_chain_height(const std::vector<MeasuredBlock>& blocks, const KeepChain& chain) {
  double h = 0;
  // The block after the chain adds its first piece rather than its full height, so a long
  // paragraph or table can follow the chain and still split.
  if (chain.has_next && chain.next < blocks.size()) h += needed_height(blocks[chain.next]);
  // The last index is inclusive, and the bound on the block count guards a chain that reaches past
  // the end.
  for (size_t m = chain.start; m <= chain.last && m < blocks.size(); ++m) h += member_height(blocks[m]);
  return h;
}

void keep_with_next(const std::vector<MeasuredBlock>& blocks, const KeepChain& chain, Paginator& p) {
  const Region& r = p.region_or_new_page();
  // The height of a whole column in this region, measured to its current bottom, including one
  // lowered by balancing.
  const double full = r.bottom - r.top;
  const bool has_content = !p.page_of(r).fragments.empty();
  const double h = keep_chain_height(blocks, chain);
  // The page holds content, so the chain moves to a new page, never only to the next column.
  if (has_content && h <= full && h > r.bottom - r.y) {
    p.before_suppression = std::fmax(p.before_suppression, r.pending_after);
    p.new_page();
    // Set after the page is opened, so that the chain's first block starts at the top without its
    // space before.
    p.before_suppression = kInfinity;
  }
}

Result<Ok, LayoutFailure> flow_blocks(const std::vector<MeasuredBlock>& blocks, const FlowPlan& plan,
                                      Paginator& paginator, const SectionSetup& current) {
  return Flow(blocks, plan, paginator, current).run();
}

}  // namespace qmd::pagination
