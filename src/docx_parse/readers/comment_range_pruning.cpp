/*
 * Removes comment range marks whose id belongs to no known comment, from paragraphs at any depth
 * inside tables and BlockSdt records. Blocks are held through json::Shared, so a record is never
 * edited in place: a pruned copy replaces it, and only where something was removed. The returned
 * flags carry that fact upwards, so that each enclosing table or BlockSdt is rebuilt too.
 */
#include "docx_parse/readers/comment_range_pruning.hpp"

#include <algorithm>
#include <bit>
#include <optional>
#include <utility>
#include <variant>

namespace qmd::docx_parse {

namespace {

// Ids are compared by bit pattern, so negative zero is first folded into zero; the two are equal
// as numbers but differ in their sign bit.
uint64_t id_bits(double id) { return std::bit_cast<uint64_t>(id == 0 ? 0.0 : id); }

// Each returns true when it replaced the record it was given by a pruned copy. The walk goes as
// deep as the blocks nest, which the story readers and the JSON reader both bound.
bool prune_in(std::vector<BlockContent>& blocks, const CommentIdSet& ids);

bool is_dangling(const ParagraphContentItem& item, const CommentIdSet& ids) {
  const auto* mark = std::get_if<CommentRange>(&item);
  return mark && !ids.contains(mark->id);
}

bool prune_paragraph(json::Shared<Paragraph>& p, const CommentIdSet& ids) {
  const auto dangling = [&](const ParagraphContentItem& item) { return is_dangling(item, ids); };
  // Looks before copying, so a paragraph with nothing to remove keeps its shared record.
  if (std::none_of(p->content.begin(), p->content.end(), dangling)) return false;
  Paragraph copy = *p;
  std::erase_if(copy.content, dangling);
  p = json::Shared<Paragraph>(std::move(copy));
  return true;
}

bool prune_table(json::Shared<Table>& t, const CommentIdSet& ids) {
  std::optional<Table> copy;
  for (size_t r = 0; r < t->rows.size(); ++r) {
    for (size_t c = 0; c < t->rows[r].cells.size(); ++c) {
      // Works on a copy of the cell's block list, because the table itself may be shared.
      std::vector<BlockContent> content = t->rows[r].cells[c].content;
      if (!prune_in(content, ids)) continue;
      // The table is copied once, at the first changed cell. Later cells are still read from the
      // original, and the indexes match in both because pruning removes paragraph items, never
      // rows or cells.
      if (!copy) copy = *t;
      copy->rows[r].cells[c].content = std::move(content);
    }
  }
  if (!copy) return false;
  t = json::Shared<Table>(std::move(*copy));
  return true;
}

bool prune_sdt(json::Shared<BlockSdt>& s, const CommentIdSet& ids) {
  std::vector<BlockContent> content = s->content;
  if (!prune_in(content, ids)) return false;
  BlockSdt copy = *s;
  copy.content = std::move(content);
  s = json::Shared<BlockSdt>(std::move(copy));
  return true;
}

bool prune_in(std::vector<BlockContent>& blocks, const CommentIdSet& ids) {
  bool changed = false;
  for (BlockContent& block : blocks) {
    if (auto* p = std::get_if<json::Shared<Paragraph>>(&block)) {
      // The call stands left of || on purpose: the other way round, pruning would stop after the
      // first changed block.
      changed = prune_paragraph(*p, ids) || changed;
    } else if (auto* t = std::get_if<json::Shared<Table>>(&block)) {
      changed = prune_table(*t, ids) || changed;
    } else if (auto* s = std::get_if<json::Shared<BlockSdt>>(&block)) {
      changed = prune_sdt(*s, ids) || changed;
    }
  }
  return changed;
}

}  // namespace

CommentIdSet::CommentIdSet(const std::vector<double>& ids) {
  bits_.reserve(ids.size());
  for (double id : ids) bits_.insert(id_bits(id));
}

bool CommentIdSet::contains(double id) const { return bits_.count(id_bits(id)) != 0; }

std::vector<double> comment_ids(const std::optional<std::vector<Comment>>& comments) {
  std::vector<double> out;
  // With no comments the list is empty, and pruning with it removes every comment range mark.
  if (!comments) return out;
  out.reserve(comments->size());
  for (const Comment& c : *comments) out.push_back(c.id);
  return out;
}

// Takes a ready-made set, so one set can serve several block lists; the overload below builds a
// set on each call.
void prune_comment_ranges(std::vector<BlockContent>& blocks, const CommentIdSet& ids) { prune_in(blocks, ids); }

void prune_comment_ranges(std::vector<BlockContent>& blocks, const std::vector<double>& ids) {
  prune_in(blocks, CommentIdSet(ids));
}

}  // namespace qmd::docx_parse
