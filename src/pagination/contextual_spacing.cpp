#include "pagination/contextual_spacing.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <variant>

#include "pagination/column_balancing.hpp"

namespace qmd::pagination {

namespace {

using layout::LayoutBlock;
using layout::ParagraphBlock;
using layout::TableBlock;

bool same_style(const ParagraphBlock& a, const ParagraphBlock& b) {
  const std::string* ka = paragraph_style_key(a);
  const std::string* kb = paragraph_style_key(b);
  if (!ka || !kb) return !ka && !kb;
  return *ka == *kb;
}

// The paragraph's spacing record when it asks for contextual spacing and has one.
layout::ParagraphSpacing* contextual_spacing_of(ParagraphBlock& paragraph) {
  if (!paragraph.attrs || paragraph.attrs->contextual_spacing != true || !paragraph.attrs->spacing) return nullptr;
  return &*paragraph.attrs->spacing;
}

// The first block of the table's first cell, when the table stands in the flow and that block is
// a paragraph.
ParagraphBlock* first_cell_paragraph(LayoutBlock& block) {
  auto* boxed = std::get_if<json::Boxed<TableBlock>>(&block);
  if (!boxed || !*boxed) return nullptr;
  TableBlock& table = **boxed;
  if (table.floating || table.rows.empty() || table.rows.front().cells.empty()) return nullptr;
  auto& blocks = table.rows.front().cells.front().blocks;
  return blocks.empty() ? nullptr : std::get_if<ParagraphBlock>(&blocks.front());
}

// Pairs of one list, read through `block_at`.
template <class List, class BlockAt>
void spacing_pairs(List& list, BlockAt block_at) {
  for (size_t k = 0; k + 1 < list.size(); ++k) contextual_spacing_pair(block_at(list[k]), block_at(list[k + 1]));
}

// Each cell's list of the list's tables, in order, onto the stack so that the first pops first.
template <class List, class BlockAt>
void push_cells(List& list, BlockAt block_at, std::vector<std::vector<LayoutBlock>*>& stack) {
  const size_t mark = stack.size();
  for (auto& entry : list) {
    auto* boxed = std::get_if<json::Boxed<TableBlock>>(&block_at(entry));
    if (!boxed || !*boxed) continue;
    for (auto& row : (*boxed)->rows) {
      for (auto& cell : row.cells) stack.push_back(&cell.blocks);
    }
  }
  std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(mark), stack.end());
}

template <class List, class BlockAt>
void spacing_in(List& top, BlockAt block_at) {
  spacing_pairs(top, block_at);
  std::vector<std::vector<LayoutBlock>*> stack;
  push_cells(top, block_at, stack);
  const auto same = [](LayoutBlock& b) -> LayoutBlock& { return b; };
  while (!stack.empty()) {
    std::vector<LayoutBlock>& list = *stack.back();
    stack.pop_back();
    spacing_pairs(list, same);
    push_cells(list, same, stack);
  }
}

}  // namespace

const std::string* paragraph_style_key(const ParagraphBlock& paragraph) {
  if (!paragraph.attrs) return nullptr;
  const layout::ParagraphAttrs& attrs = *paragraph.attrs;
  if (attrs.effective_style_id && !attrs.effective_style_id->empty()) return &*attrs.effective_style_id;
  if (attrs.style_id && !attrs.style_id->empty()) return &*attrs.style_id;
  return nullptr;
}

void contextual_spacing_pair(LayoutBlock& a, LayoutBlock& b) {
  auto* first = std::get_if<ParagraphBlock>(&a);
  if (!first) return;
  auto* second = std::get_if<ParagraphBlock>(&b);
  // Against a table, only an empty paragraph compares, with the table's first cell paragraph,
  // which keeps its space before.
  const ParagraphBlock* partner = second;
  if (!second) {
    if (!is_empty_paragraph(*first)) return;
    partner = first_cell_paragraph(b);
    if (!partner) return;
  }
  if (!same_style(*first, *partner)) return;
  if (layout::ParagraphSpacing* spacing = contextual_spacing_of(*first)) spacing->after = 0.0;
  if (second) {
    if (layout::ParagraphSpacing* spacing = contextual_spacing_of(*second)) spacing->before = 0.0;
  }
}

void contextual_spacing_blocks(std::span<LayoutBlock> blocks) {
  spacing_in(blocks, [](LayoutBlock& b) -> LayoutBlock& { return b; });
}

void contextual_spacing_measured(std::vector<layout::MeasuredBlock>& measured) {
  spacing_in(measured, [](layout::MeasuredBlock& m) -> LayoutBlock& { return m.block; });
}

}  // namespace qmd::pagination
