// Copy-on-write rewriting of the paragraphs of shared blocks, for the passes that amend a read
// story (dangling comment ranges, repeated identities).
#pragma once

#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "docx_model/story_content.hpp"

namespace qmd::docx {

// Offers every paragraph of `blocks` to `rewrite`, in document order (table cells row by row,
// then the content of block content controls). `rewrite(json::Shared<Paragraph>&)` returns true
// when it replaced the paragraph; the tables and controls on the way to a replaced paragraph are
// copied, everything else stays shared. True when anything was replaced. The walk goes as deep
// as the blocks nest, which the story readers and the JSON reader both bound.
template <class Rewrite>
bool rewrite_paragraphs(std::vector<BlockContent>& blocks, Rewrite& rewrite);

namespace rewrite_detail {

// The list with its rewritten paragraphs, or nothing when none was: a list held by a shared
// record is only copied once a paragraph in it changes, so an unchanged table costs no copy of
// its cells.
template <class Rewrite>
std::optional<std::vector<BlockContent>> rewritten_copy(const std::vector<BlockContent>& shared, Rewrite& rewrite) {
  std::optional<std::vector<BlockContent>> copy;
  for (size_t i = 0; i < shared.size(); ++i) {
    const auto* p = std::get_if<json::Shared<Paragraph>>(&shared[i]);
    if (!p) {
      // Tables and controls are few; their own records are copied only on a change inside.
      if (!std::holds_alternative<json::Shared<Table>>(shared[i]) &&
          !std::holds_alternative<json::Shared<BlockSdt>>(shared[i]))
        continue;
      std::vector<BlockContent> one{shared[i]};
      if (!rewrite_paragraphs(one, rewrite)) continue;
      if (!copy) copy = shared;
      (*copy)[i] = std::move(one.front());
      continue;
    }
    json::Shared<Paragraph> paragraph = *p;
    if (!rewrite(paragraph)) continue;
    if (!copy) copy = shared;
    (*copy)[i] = BlockContent(std::move(paragraph));
  }
  return copy;
}

}  // namespace rewrite_detail

// Offers every paragraph of `blocks` to `rewrite`, in document order (table cells row by row,
// then the content of block content controls). `rewrite(json::Shared<Paragraph>&)` returns true
// when it replaced the paragraph; the tables and controls on the way to a replaced paragraph are
// copied, everything else stays shared. True when anything was replaced. The walk goes as deep
// as the blocks nest, which the story readers and the JSON reader both bound.
template <class Rewrite>
bool rewrite_paragraphs(std::vector<BlockContent>& blocks, Rewrite& rewrite) {
  bool changed = false;
  for (BlockContent& block : blocks) {
    if (auto* p = std::get_if<json::Shared<Paragraph>>(&block)) {
      changed = rewrite(*p) || changed;
    } else if (auto* t = std::get_if<json::Shared<Table>>(&block)) {
      std::optional<Table> copy;
      for (size_t r = 0; r < (*t)->rows.size(); ++r) {
        for (size_t c = 0; c < (*t)->rows[r].cells.size(); ++c) {
          auto content = rewrite_detail::rewritten_copy((*t)->rows[r].cells[c].content, rewrite);
          if (!content) continue;
          if (!copy) copy = **t;
          copy->rows[r].cells[c].content = std::move(*content);
        }
      }
      if (!copy) continue;
      *t = json::Shared<Table>(std::move(*copy));
      changed = true;
    } else if (auto* s = std::get_if<json::Shared<BlockSdt>>(&block)) {
      auto content = rewrite_detail::rewritten_copy((*s)->content, rewrite);
      if (!content) continue;
      BlockSdt copy = **s;
      copy.content = std::move(*content);
      *s = json::Shared<BlockSdt>(std::move(copy));
      changed = true;
    }
  }
  return changed;
}

}  // namespace qmd::docx
