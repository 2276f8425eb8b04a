#include "docx_read/spanning_fields.hpp"

#include <utility>

#include "base/thread_scratch.hpp"

namespace qmd::docx {

using namespace qmd::xml;

namespace {

ComplexField* complex_field_at(Paragraph& p, size_t item) {
  auto* node = std::get_if<InlineNode>(&p.content[item]);
  if (!node) return nullptr;
  auto* field = std::get_if<Boxed<ComplexField>>(node);
  return field ? &field->get() : nullptr;
}

bool is_complex_field(const ParagraphContentItem& item) {
  const auto* node = std::get_if<InlineNode>(&item);
  return node && std::holds_alternative<Boxed<ComplexField>>(*node);
}

std::vector<BlockContent> blocks_at(const std::vector<BlockContent>& blocks, const std::vector<size_t>& indices) {
  std::vector<BlockContent> out;
  out.reserve(indices.size());
  for (size_t i : indices) {
    if (i < blocks.size()) out.push_back(blocks[i]);
  }
  return out;
}

// Adds spanned blocks to one side (code or result) of a field and mirrors that side in the
// field's tree.
void attach_blocks(std::optional<StructuredFieldContent>& side, const std::vector<Run>& flat_runs,
                   std::vector<BlockContent> spanned, std::optional<StructuredFieldTree>& tree,
                   std::optional<StructuredFieldContent> StructuredFieldTree::*tree_side) {
  if (!side) side = StructuredFieldContent{std::vector<InlineNode>(flat_runs.begin(), flat_runs.end()), std::nullopt};
  if (!side->blocks) side->blocks.emplace();
  side->blocks->insert(side->blocks->end(), std::make_move_iterator(spanned.begin()),
                       std::make_move_iterator(spanned.end()));
  if (!tree) {
    tree.emplace();
    tree->version = 1.0;
    tree->display_mode = "result";
  }
  (*tree).*tree_side = side;
}

}  // namespace

FieldCharTally tally_field_chars(const XmlElement& block) {
  FieldCharTally tally;
  std::vector<bool> open_in_result;  // the fields begun in this block, innermost last
  auto visit = [&](const XmlElement& e) {
    // Nearly every element of a body is something else: the suffix test settles those cheaply.
    if (!e.name.ends_with("fldChar") || local_name(e.name) != "fldChar") return;
    const auto type = attribute_value(e, "w", "fldCharType");
    if (!type) return;
    if (*type == "begin") {
      open_in_result.push_back(false);
    } else if (*type == "separate") {
      if (open_in_result.empty()) {
        tally.orphan_separate = true;
      } else {
        open_in_result.back() = true;
      }
    } else if (*type == "end") {
      if (open_in_result.empty()) {
        ++tally.orphan_ends;
      } else {
        open_in_result.pop_back();
      }
    }
  };
  visit(block);
  // Kept between calls: the walk runs once per block, and a fresh stack each time would cost an
  // allocation per paragraph.
  auto& stack = thread_scratch<std::vector<std::pair<const XmlElement*, size_t>>>();
  stack.clear();
  stack.emplace_back(&block, 0);
  while (!stack.empty()) {
    auto& [element, next] = stack.back();
    if (next >= element->children.size()) {
      stack.pop_back();
      continue;
    }
    const XmlNode& node = element->children[next++];
    if (!node.is_element()) continue;
    visit(node.as_element());
    if (!node.as_element().children.empty()) stack.emplace_back(&node.as_element(), 0);
  }
  if (stack.capacity() > 1024) stack = {};  // a deep hostile subtree leaves nothing large behind
  tally.still_open = open_in_result.size();
  for (size_t i = 0; i < kMaxLinkedFields && i < open_in_result.size(); ++i) tally.first_in_result[i] = open_in_result[i];
  return tally;
}

void SpanningFields::note_block(size_t index, const FieldCharTally& tally, const Paragraph* paragraph) {
  if (capacity_ == 0) return;
  // A separate character of an earlier block's field moves the innermost open field into its
  // result from this block on.
  if (tally.orphan_separate && unlinked_open_ == 0 && !linked_.empty()) linked_.back().in_result = true;
  for (const OpenField& open : linked_) {
    Record& r = records_[open.record];
    (open.in_result ? r.result_blocks : r.code_blocks).push_back(index);
  }
  uint64_t ends = tally.orphan_ends;
  const uint64_t closed_unlinked = std::min(ends, unlinked_open_);
  unlinked_open_ -= closed_unlinked;
  ends -= closed_unlinked;
  linked_.resize(linked_.size() - static_cast<size_t>(std::min<uint64_t>(ends, linked_.size())));

  if (tally.still_open == 0 || !paragraph) return;
  std::vector<size_t> fields;  // indices of the paragraph's complex fields
  for (size_t i = 0; i < paragraph->content.size(); ++i) {
    if (is_complex_field(paragraph->content[i])) fields.push_back(i);
  }
  // The fields still open are the last ones of the paragraph, outermost first.
  const size_t k = static_cast<size_t>(std::min<uint64_t>(fields.size(), tally.still_open));
  const size_t first = fields.size() - k;
  size_t paired = 0;
  for (; paired < k && linked_.size() < capacity_; ++paired) {
    linked_.push_back(OpenField{records_.size(), tally.first_in_result[paired]});
    records_.push_back(Record{index, fields[first + paired], {}, {}});
  }
  unlinked_open_ += k - paired;
}

void SpanningFields::link(std::vector<BlockContent>& blocks) const {
  for (auto r = records_.rbegin(); r != records_.rend(); ++r) {
    if (r->begin_block >= blocks.size()) continue;
    const auto* begin = std::get_if<json::Shared<Paragraph>>(&blocks[r->begin_block]);
    if (!begin || r->item >= (*begin)->content.size() || !is_complex_field((*begin)->content[r->item])) continue;
    std::vector<BlockContent> code = blocks_at(blocks, r->code_blocks);
    std::vector<BlockContent> result = blocks_at(blocks, r->result_blocks);
    if (code.empty() && result.empty()) continue;
    // Blocks are shared once read, so the begin paragraph is amended as a copy of its own.
    Paragraph amended = **begin;
    ComplexField& field = *complex_field_at(amended, r->item);
    if (!code.empty()) {
      attach_blocks(field.structured_code, field.field_code, std::move(code), field.field_tree,
                    &StructuredFieldTree::code);
    }
    if (!result.empty()) {
      attach_blocks(field.structured_result, field.field_result, std::move(result), field.field_tree,
                    &StructuredFieldTree::result);
    }
    blocks[r->begin_block] = BlockContent(std::move(amended));
  }
}

}  // namespace qmd::docx
