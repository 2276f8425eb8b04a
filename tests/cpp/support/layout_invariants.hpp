// What every layout result must satisfy, whatever its input: pages numbered 1 to N, at least one;
// the fragments, read in page order (the order they were placed in), are the blocks' own in block
// order: every paragraph's lines covered once and in order with carried flags that say so, a
// table's fragments chained row to row and cut to cut, one fragment per object, none per break;
// and the writer's measure equal to the text it writes. Shared by the property test and the fuzz
// target of the layout driver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "layout_input/layout_envelope.hpp"
#include "layout_input/layout_result.hpp"
#include "layout_input/layout_result_io.hpp"

namespace qmd::layout_invariants {

using namespace qmd::layout;

class Walk {
 public:
  explicit Walk(const LayoutResult& result) {
    for (const LayoutPage& page : result.pages) {
      for (const LayoutFragment& fragment : page.fragments) fragments_.push_back(&fragment);
    }
  }

  // The first violation, or empty.
  std::string blocks(const std::vector<MeasuredBlock>& measured) {
    for (size_t i = 0; i < measured.size() && error_.empty(); ++i) block(i, measured[i]);
    if (error_.empty() && next_ != fragments_.size()) fail(measured.size(), "fragments left after the last block");
    return error_;
  }

 private:
  void fail(size_t block, const std::string& what) {
    if (error_.empty()) error_ = "block " + std::to_string(block) + ": " + what;
  }

  template <class F>
  const F* take(size_t block) {
    if (next_ == fragments_.size()) {
      fail(block, "no fragment left");
      return nullptr;
    }
    const auto* f = std::get_if<F>(fragments_[next_]);
    if (!f) {
      fail(block, "a fragment of another kind");
      return nullptr;
    }
    ++next_;
    return f;
  }

  void paragraph(size_t i, const ParagraphBlock& block, const ParagraphExtent& measure) {
    const uint64_t count = measure.lines.size();
    uint64_t from = 0;
    do {
      const auto* f = take<ParagraphFragment>(i);
      if (!f) return;
      if (f->block != &block || f->measure != &measure) return fail(i, "a paragraph fragment of another block");
      if (f->from_line != from) return fail(i, "lines not covered in order");
      if (count == 0) {
        if (f->to_line != 0 || f->carried_from_prev || f->carried_to_next) return fail(i, "a lineless paragraph");
        return;
      }
      if (f->to_line <= f->from_line || f->to_line > count) return fail(i, "an empty or overlong line range");
      if (f->carried_from_prev != (from > 0) || f->carried_to_next != (f->to_line < count)) {
        return fail(i, "carried flags");
      }
      from = f->to_line;
    } while (from < count);
  }

  void table(size_t i, const TableBlock& block, const TableExtent& measure) {
    const uint64_t n = measure.rows.size();
    if (n == 0) return;
    const auto* first = take<TableFragment>(i);
    if (!first) return;
    // A floating table placed whole.
    if (first->is_floating && !first->carried_from_prev && !first->carried_to_next) {
      if (first->row_start != 0 || first->row_end != block.rows.size()) fail(i, "a floating table's rows");
      return;
    }
    if (first->row_start != 0 || first->clip_top || first->carried_from_prev != false) {
      return fail(i, "a table's first fragment");
    }
    const TableFragment* f = first;
    for (;;) {
      if (f->row_end <= f->row_start || f->row_end > n) return fail(i, "a table fragment's rows");
      if (f->carried_to_next != (f->row_end < n || f->clip_bottom.has_value())) return fail(i, "carried to next");
      if (!*f->carried_to_next) return;
      const TableFragment* next = take<TableFragment>(i);
      if (!next) return;
      const uint64_t row = f->clip_bottom ? f->row_end - 1 : f->row_end;
      if (next->row_start != row || next->clip_top != f->clip_bottom || next->carried_from_prev != true) {
        return fail(i, "table fragments not chained");
      }
      f = next;
    }
  }

  void block(size_t i, const MeasuredBlock& entry) {
    const LayoutBlock& b = entry.block;
    if (const auto* p = std::get_if<ParagraphBlock>(&b)) {
      paragraph(i, *p, std::get<ParagraphExtent>(entry.measure));
    } else if (const auto* t = std::get_if<json::Boxed<TableBlock>>(&b)) {
      table(i, **t, std::get<TableExtent>(entry.measure));
    } else if (std::holds_alternative<ImageBlock>(b)) {
      take<ImageFragment>(i);
    } else if (std::holds_alternative<json::Boxed<ShapeBlock>>(b)) {
      take<ShapeFragment>(i);
    } else if (std::holds_alternative<json::Boxed<ChartBlock>>(b)) {
      take<ChartFragment>(i);
    } else if (std::holds_alternative<json::Boxed<TextBoxBlock>>(b)) {
      take<TextBoxFragment>(i);
    }
  }

  std::vector<const LayoutFragment*> fragments_;
  size_t next_ = 0;
  std::string error_;
};

// The first violation of a result laid out from `measured`, or empty.
inline std::string layout_violation(const std::vector<MeasuredBlock>& measured, const LayoutResult& result) {
  if (result.pages.empty()) return "no page";
  for (size_t i = 0; i < result.pages.size(); ++i) {
    if (result.pages[i].number != i + 1) return "page " + std::to_string(i) + " numbered " +
                                                std::to_string(result.pages[i].number);
  }
  std::string error = Walk(result).blocks(measured);
  if (!error.empty()) return error;
  if (measure_layout_result(result) != write_layout_result(result).size()) return "measure differs from the text";
  return "";
}

}  // namespace qmd::layout_invariants
