/*
 * Drops comment range marks whose comment id is unknown, one paragraph at a time. Both public
 * forms end in the same walk, which hands each paragraph it reaches to a callback that tests the
 * marks against a set of ids. Only a paragraph holding such a mark is copied and replaced.
 */
#include "docx_read/comment_range_pruning.hpp"

#include <algorithm>
#include <bit>
#include <optional>
#include <utility>
#include <variant>

#include "docx_read/paragraph_rewrite.hpp"

namespace qmd::docx {

namespace {

// Zero and minus zero compare equal but differ in their bits, so both are stored and looked up as
// plain zero.
uint64_t id_bits(double id) { return std::bit_cast<uint64_t>(id == 0 ? 0.0 : id); }

bool is_dangling(const ParagraphContentItem& item, const CommentIdSet& ids) {
  const auto* mark = std::get_if<CommentRange>(&item);
  return mark && !ids.contains(mark->id);
}

// Replaced by a pruned copy when it holds a dangling mark.
bool prune_paragraph(json::Shared<Paragraph>& p, const CommentIdSet& ids) {
  const auto dangling = [&](const ParagraphContentItem& item) { return is_dangling(item, ids); };
  // Looking first means an unaffected paragraph is neither copied nor replaced.
  if (std::none_of(p->content.begin(), p->content.end(), dangling)) return false;
  // The edit goes to a copy because other lists may share this paragraph.
  Paragraph copy = *p;
  std::erase_if(copy.content, dangling);
  p = json::Shared<Paragraph>(std::move(copy));
  return true;
}

void prune_in(std::vector<BlockContent>& blocks, const CommentIdSet& ids) {
  auto prune = [&](json::Shared<Paragraph>& p) { return prune_paragraph(p, ids); };
  rewrite_paragraphs(blocks, prune);
}

}  // namespace

CommentIdSet::CommentIdSet(const std::vector<double>& ids) {
  bits_.reserve(ids.size());
  for (double id : ids) bits_.insert(id_bits(id));
}

bool CommentIdSet::contains(double id) const { return bits_.count(id_bits(id)) != 0; }

std::vector<double> comment_ids(const std::optional<std::vector<Comment>>& comments) {
  std::vector<double> out;
  if (!comments) return out;
  out.reserve(comments->size());
  for (const Comment& c : *comments) out.push_back(c.id);
  return out;
}

void prune_comment_ranges(std::vector<BlockContent>& blocks, const CommentIdSet& ids) { prune_in(blocks, ids); }

void prune_comment_ranges(std::vector<BlockContent>& blocks, const std::vector<double>& ids) {
  // Builds the set anew on each call; a caller with many stories should build one and use the
  // other form.
  prune_in(blocks, CommentIdSet(ids));
}

}  // namespace qmd::docx
