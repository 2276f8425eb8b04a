/*
 * Reads the measured blocks ahead of the flow, without placing anything. prescan_sections records
 * where each section ends and the page setup and break kind of each, while collect_keep_chains
 * groups runs of keep-with-next paragraphs with the block that follows them.
 */
#include "pagination/section_prescan.hpp"

#include <memory>
#include <variant>

namespace qmd::pagination {

namespace {

SharedColumnLayout share(const std::optional<ColumnLayout>& columns) {
  if (!columns) return nullptr;
  return std::make_shared<const ColumnLayout>(*columns);
}

// Only paragraphs can ask for this; missing attributes count as no.
bool keeps_with_next(const layout::LayoutBlock& block) {
  const auto* paragraph = std::get_if<layout::ParagraphBlock>(&block);
  return paragraph && paragraph->attrs && paragraph->attrs->keep_next == true;
}

}  // namespace

bool is_content_block(const layout::LayoutBlock& block) {
  return std::holds_alternative<layout::ParagraphBlock>(block) || std::holds_alternative<json::Boxed<layout::TableBlock>>(block) ||
         std::holds_alternative<layout::ImageBlock>(block) ||
         std::holds_alternative<json::Boxed<layout::ShapeBlock>>(block) ||
         std::holds_alternative<json::Boxed<layout::ChartBlock>>(block) || std::holds_alternative<json::Boxed<layout::TextBoxBlock>>(block);
}

SectionScan prescan_sections(const std::vector<layout::MeasuredBlock>& blocks, const Size& page_size,
                             const PageMargins& margins, const std::optional<Size>& final_page_size,
                             const std::optional<PageMargins>& final_margins,
                             const std::optional<ColumnLayout>& columns,
                             const std::optional<SectionBreakKind>& body_break_type) {
  SectionScan scan;
  Size running_size = page_size;
  PageMargins running_margins = margins;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const auto* section_break = std::get_if<layout::SectionBreakBlock>(&blocks[i].block);
    if (!section_break) continue;
    // Size and margins carry over separately: a break that states only margins keeps the size of
    // the section before it.
    if (section_break->page_size) running_size = *section_break->page_size;
    if (section_break->margins) running_margins = *section_break->margins;
    // Columns are the break's own: a section does not inherit the previous one's.
    scan.setups.push_back({running_margins, share(section_break->columns), running_size});
    scan.section_breaks.push_back(i);
    // Entry k belongs to the section that break k ends, not to the one after it. The body's kind
    // is added last, so three breaks give four kinds and four setups.
    scan.break_kinds.push_back(section_break->type);
  }
  // The last section falls back to the page size and margins passed in, not to the running values
  // left by earlier breaks.
  scan.setups.push_back({final_margins.value_or(margins), share(columns), final_page_size.value_or(page_size)});
  scan.break_kinds.push_back(body_break_type);
  return scan;
}

KeepChains collect_keep_chains(const std::vector<layout::MeasuredBlock>& blocks) {
  KeepChains out;
  const size_t count = blocks.size();
  for (size_t i = 0; i < count;) {
    if (!keeps_with_next(blocks[i].block)) {
      ++i;
      continue;
    }
    // If blocks 3 and 4 keep with next and 5 does not, the chain is keyed by 3, runs from 3 to 4
    // and is followed by 5. Only 4 enters members, as the first block is found by its key.
    size_t j = i + 1;
    while (j < count && keeps_with_next(blocks[j].block)) out.members.insert(out.members.end(), j++);
    // A chain that reaches the end of the blocks, or meets a break, gets false here. Keys rise
    // with i, which makes the end the right hint.
    out.chains.emplace_hint(out.chains.end(), i, KeepChain{j < count && is_content_block(blocks[j].block), j, i, j - 1});
    // Block j ended the run, so it starts no chain itself and no block is taken into two chains.
    i = j;
  }
  return out;
}

}  // namespace qmd::pagination
