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
bool rewrite_paragraphs(std::vector<BlockContent>& blocks, Rewrite& rewrite) {
  bool changed = false;
  for (BlockContent& block : blocks) {
    if (auto* p = std::get_if<json::Shared<Paragraph>>(&block)) {
      changed = rewrite(*p) || changed;
    } else if (auto* t = std::get_if<json::Shared<Table>>(&block)) {
      std::optional<Table> copy;
      for (size_t r = 0; r < (*t)->rows.size(); ++r) {
        for (size_t c = 0; c < (*t)->rows[r].cells.size(); ++c) {
          std::vector<BlockContent> content = (*t)->rows[r].cells[c].content;
          if (!rewrite_paragraphs(content, rewrite)) continue;
          if (!copy) copy = **t;
          copy->rows[r].cells[c].content = std::move(content);
        }
      }
      if (!copy) continue;
      *t = json::Shared<Table>(std::move(*copy));
      changed = true;
    } else if (auto* s = std::get_if<json::Shared<BlockSdt>>(&block)) {
      std::vector<BlockContent> content = (*s)->content;
      if (!rewrite_paragraphs(content, rewrite)) continue;
      BlockSdt copy = **s;
      copy.content = std::move(content);
      *s = json::Shared<BlockSdt>(std::move(copy));
      changed = true;
    }
  }
  return changed;
}

}  // namespace qmd::docx
