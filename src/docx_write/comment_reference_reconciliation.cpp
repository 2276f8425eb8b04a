/*
 * Decides which comment references would be surplus once the stories are written and takes them
 * out of the request's blocks. Two entry points turn the request into a list of stories, each with
 * a filter telling which paragraphs get rewritten, and hand it to one shared pass. That pass
 * collects a record per paragraph across all stories, then marks references for removal, and
 * finally edits the blocks. Records, flags and paragraphs are matched by position alone, so the
 * collecting, counting and pruning walks must visit the same content in the same order: a change
 * to one walk needs the same change in the others.
 */
#include "docx_write/comment_reference_reconciliation.hpp"

#include <bit>
#include <set>
#include <utility>

#include "docx_read/header_footer_reader.hpp"
#include "opc/part_names.hpp"

namespace qmd::docx {

namespace {


// Negative zero compares equal to zero but has other bits, so it is folded first; otherwise -0 and
// 0 would count as two ids. Integer keys also keep the ordered sets valid for a NaN, which has no
// place in the ordering of doubles.
uint64_t id_key(double id) { return std::bit_cast<uint64_t>(id == 0 ? 0.0 : id); }

void collect_run_references(const Run& run, std::vector<uint64_t>& ids) {
  for (const RunContent& item : run.content) {
    const auto* reference = std::get_if<CommentReferenceItem>(&item);
    // A reference without an id gets no entry and therefore no flag; prune_run must skip the same
    // ones.
    if (reference != nullptr && reference->id) ids.push_back(id_key(*reference->id));
  }
}

void collect_runs(const std::vector<Run>& runs, std::vector<uint64_t>& ids) {
  for (const Run& run : runs) collect_run_references(run, ids);
}

// Both walks choose between the structured result and the plain result runs through this test, so
// they take the same branch for a field. Null means the plain runs are used.
const std::vector<InlineNode>* structured_inline_result(const ComplexField& field) {
  if (!field.structured_result || !field.structured_result->inline_nodes) return nullptr;
  return &*field.structured_result->inline_nodes;
}

// One flag per listed reference, consumed in the order of the collecting walk.
struct FlagCursor {
  const std::vector<bool>& flags;
  size_t next = 0;
  // There is no bounds check: call it once per listed reference, and no more, or the read runs
  // past the end of the flags.
  bool take() { return flags[next++]; }
};

// Declared ahead because prune_inlines and prune_inline call each other for nested items.
bool prune_inline(InlineNode& item, FlagCursor& flags);

// Whether the run lost content and is now empty.
bool prune_run(Run& run, FlagCursor& flags) {
  // A run that was empty from the start is not reported as emptied, so the callers keep it.
  if (run.content.empty()) return false;
  RunContentList kept;
  bool removed = false;
  for (RunContent& item : run.content) {
    const auto* reference = std::get_if<CommentReferenceItem>(&item);
    // The order of the tests matters: take() runs only for a reference with an id, exactly the
    // items collect_run_references listed. Taking a flag for another item would shift the rest of
    // the paragraph's decisions by one.
    if (reference != nullptr && reference->id && flags.take()) {
      removed = true;
      continue;
    }
    kept.emplace_back(std::move(item));
  }
  run.content = std::move(kept);
  return removed && run.content.empty();
}

// Rebuilds the list without the runs that pruning emptied; runs that still hold content keep their
// order.
void prune_runs(std::vector<Run>& runs, FlagCursor& flags) {
  std::vector<Run> kept;
  kept.reserve(runs.size());
  for (Run& run : runs) {
    if (!prune_run(run, flags)) kept.push_back(std::move(run));
  }
  runs = std::move(kept);
}

void prune_inlines(std::vector<InlineNode>& items, FlagCursor& flags) {
  std::vector<InlineNode> kept;
  kept.reserve(items.size());
  for (InlineNode& item : items) {
    if (!prune_inline(item, flags)) kept.push_back(std::move(item));
  }
  items = std::move(kept);
}

// Returns true only for a run that the caller must drop. A link, field or inline sdt stays in
// place even when the runs inside it are gone.
bool prune_inline(InlineNode& item, FlagCursor& flags) {
  if (auto* run = std::get_if<Run>(&item)) return prune_run(*run, flags);
  if (auto* link = std::get_if<Boxed<Hyperlink>>(&item)) {
    prune_inlines((*link)->children, flags);
  } else if (auto* simple = std::get_if<Boxed<SimpleField>>(&item)) {
    prune_runs((*simple)->content, flags);
  } else if (auto* complex = std::get_if<Boxed<ComplexField>>(&item)) {
    // Field code comes before the result, as in collect_inline_comment_references, because the
    // flags are consumed in that order.
    prune_runs((*complex)->field_code, flags);
    if (structured_inline_result(**complex) != nullptr) {
      prune_inlines(*(*complex)->structured_result->inline_nodes, flags);
    } else {
      prune_runs((*complex)->field_result, flags);
    }
  } else if (auto* sdt = std::get_if<Boxed<InlineSdt>>(&item)) {
    prune_inlines((*sdt)->content, flags);
  }
  return false;
}

// `own_flags` holds the decisions for this one paragraph. Comment ranges and other kinds of
// content pass through untouched, and a tracked item stays even if its content becomes empty.
void prune_paragraph(Paragraph& paragraph, const std::vector<bool>& own_flags) {
  FlagCursor flags{own_flags};
  std::vector<ParagraphContentItem> kept;
  kept.reserve(paragraph.content.size());
  for (ParagraphContentItem& item : paragraph.content) {
    if (auto* node = std::get_if<InlineNode>(&item)) {
      if (prune_inline(*node, flags)) continue;
    } else if (auto* tracked = std::get_if<TrackedInline>(&item)) {
      prune_inlines(tracked->content, flags);
    }
    kept.push_back(std::move(item));
  }
  paragraph.content = std::move(kept);
}

// Walks the blocks in the order the records were made. `cursor` is the record index of the next
// paragraph and runs on across blocks and stories, so one Pruner must see all stories, from the
// first block to the last.
struct Pruner {
  const std::vector<std::vector<bool>>& flags;
  const std::vector<bool>& any_flag;
  size_t cursor = 0;

  // Looks at the half-open range of records from `first` to `first + count`; a count of zero gives
  // false.
  bool range_flagged(size_t first, size_t count) const {
    for (size_t k = first; k < first + count; ++k) {
      if (any_flag[k]) return true;
    }
    return false;
  }

  // Copy on write: a block is copied only when one of its paragraphs loses a reference, so
  // the document's own model, which shares the block records, never changes.
  void prune(BlockContent& block) {
    const size_t count = count_paragraphs(block);
    if (!range_flagged(cursor, count)) {
      // Skipped paragraphs still have to be counted. With the cursor at 4, an unflagged table of
      // three paragraphs checks records 4, 5 and 6 and leaves the cursor at 7.
      cursor += count;
      return;
    }
    if (const auto* shared = std::get_if<json::Shared<Paragraph>>(&block)) {
      Paragraph copy = shared->get();
      prune_paragraph(copy, flags[cursor++]);
      block = BlockContent(std::move(copy));
    } else if (const auto* table = std::get_if<json::Shared<Table>>(&block)) {
      Table copy = table->get();
      for (TableRow& row : copy.rows) {
        for (TableCell& cell : row.cells) {
          // The recursion advances the cursor itself and repeats the flag test per inner block, so
          // cells without a removal are not rebuilt.
          for (BlockContent& inner : cell.content) prune(inner);
        }
      }
      block = BlockContent(std::move(copy));
    } else if (const auto* sdt = std::get_if<json::Shared<BlockSdt>>(&block)) {
      BlockSdt copy = sdt->get();
      for (BlockContent& inner : copy.content) prune(inner);
      block = BlockContent(std::move(copy));
    }
  }
};

struct StoryFilter {
  std::vector<BlockContent>* blocks;
  ParagraphFilter filter;
};

// Selects the whole story only if its relationship exists, has the expected type, is internal and
// resolves to a part that is not among the repaired ones. In the other cases the paragraphs count
// as not rewritten, so their references are left alone and still cover their ids for other
// stories.
ParagraphFilter header_footer_filter(const std::string& relationship_id, std::string_view type,
                                     const RelationshipIndex& relationships, const OutputPartTable& table,
                                     const std::set<std::string, std::less<>>& repaired_parts) {
  const opc::Relationship* r = relationships.find(relationship_id);
  if (r == nullptr || r->type != type || r->target.empty() || r->target_mode == opc::TargetMode::External) {
    return {ParagraphFilter::None{}};
  }
  const auto resolved = opc::resolve_part_target(table.main_part_name(), r->target);
  if (!resolved.ok()) return {ParagraphFilter::None{}};
  if (repaired_parts.contains(table.resolve(*resolved))) return {ParagraphFilter::None{}};
  return {ParagraphFilter::Whole{}};
}

}  // namespace

void collect_inline_comment_references(const InlineNode& item, std::vector<uint64_t>& ids) {
  if (const auto* run = std::get_if<Run>(&item)) {
    collect_run_references(*run, ids);
  } else if (const auto* link = std::get_if<Boxed<Hyperlink>>(&item)) {
    for (const InlineNode& child : (*link)->children) collect_inline_comment_references(child, ids);
  } else if (const auto* simple = std::get_if<Boxed<SimpleField>>(&item)) {
    collect_runs((*simple)->content, ids);
  } else if (const auto* complex = std::get_if<Boxed<ComplexField>>(&item)) {
    collect_runs((*complex)->field_code, ids);
    if (const auto* result = structured_inline_result(**complex)) {
      for (const InlineNode& child : *result) collect_inline_comment_references(child, ids);
    } else {
      collect_runs((*complex)->field_result, ids);
    }
  } else if (const auto* sdt = std::get_if<Boxed<InlineSdt>>(&item)) {
    for (const InlineNode& child : (*sdt)->content) collect_inline_comment_references(child, ids);
  }
}

// `block_index` remains the index of the top-level block for all paragraphs inside it, while
// `nested` becomes true below a table or block sdt. The filter needs both to tell a top-level
// paragraph from one within a block.
void collect_comment_references(const BlockContent& block, size_t story, size_t block_index, bool nested,
                                std::vector<ParagraphCommentRefs>& out) {
  if (const auto* paragraph = std::get_if<json::Shared<Paragraph>>(&block)) {
    ParagraphCommentRefs refs;
    for (const ParagraphContentItem& item : (*paragraph)->content) {
      if (const auto* node = std::get_if<InlineNode>(&item)) {
        collect_inline_comment_references(*node, refs.reference_ids);
      } else if (const auto* tracked = std::get_if<TrackedInline>(&item)) {
        for (const InlineNode& inner : tracked->content) collect_inline_comment_references(inner, refs.reference_ids);
      } else if (const auto* range = std::get_if<CommentRange>(&item)) {
        // Only range ends are recorded; the decisions do not depend on where a range starts.
        if (range->type == "commentRangeEnd") refs.range_end_ids.push_back(id_key(range->id));
      }
    }
    refs.para_id = (*paragraph)->para_id;
    refs.story = story;
    refs.block = block_index;
    refs.nested = nested;
    out.push_back(std::move(refs));
  } else if (const auto* table = std::get_if<json::Shared<Table>>(&block)) {
    for (const TableRow& row : (*table)->rows) {
      for (const TableCell& cell : row.cells) {
        for (const BlockContent& inner : cell.content) collect_comment_references(inner, story, block_index, true, out);
      }
    }
  } else if (const auto* sdt = std::get_if<json::Shared<BlockSdt>>(&block)) {
    for (const BlockContent& inner : (*sdt)->content) collect_comment_references(inner, story, block_index, true, out);
  }
}

// Must agree with the number of records collect_comment_references makes for the same block, since
// the Pruner uses it to step over blocks.
size_t count_paragraphs(const BlockContent& block) {
  if (std::holds_alternative<json::Shared<Paragraph>>(block)) return 1;
  size_t count = 0;
  if (const auto* table = std::get_if<json::Shared<Table>>(&block)) {
    for (const TableRow& row : (*table)->rows) {
      for (const TableCell& cell : row.cells) {
        for (const BlockContent& inner : cell.content) count += count_paragraphs(inner);
      }
    }
  } else if (const auto* sdt = std::get_if<json::Shared<BlockSdt>>(&block)) {
    for (const BlockContent& inner : (*sdt)->content) count += count_paragraphs(inner);
  }
  return count;
}

namespace {

// The stories in the order the references are numbered: the body, the headers, the footers,
// then the note lists.
void reconcile_stories(std::vector<StoryFilter>& stories) {
  std::vector<ParagraphCommentRefs> records;
  for (size_t story = 0; story < stories.size(); ++story) {
    const std::vector<BlockContent>& blocks = *stories[story].blocks;
    for (size_t block = 0; block < blocks.size(); ++block) {
      collect_comment_references(blocks[block], story, block, false, records);
    }
  }

  // Ordered sets: the ids come from the package, and crafted values must not buy hash
  // collisions.
  std::vector<bool> rewritten(records.size());
  std::set<uint64_t> ended;    // ids with a range end anywhere
  std::set<uint64_t> covered;  // ids that get a reference without the one under test
  // This pass has to finish before any decision, because a later story can hold the range end or
  // reference that makes an earlier one surplus.
  for (size_t k = 0; k < records.size(); ++k) {
    const ParagraphCommentRefs& r = records[k];
    rewritten[k] = stories[r.story].filter.selects({r.para_id, r.block, r.nested});
    ended.insert(r.range_end_ids.begin(), r.range_end_ids.end());
    if (rewritten[k]) covered.insert(r.range_end_ids.begin(), r.range_end_ids.end());
    // A kept paragraph covers an id only by a reference it already has. If it ends the range but
    // has no reference, the id stays uncovered and a stray reference elsewhere may survive.
    if (!rewritten[k]) covered.insert(r.reference_ids.begin(), r.reference_ids.end());
  }

  std::vector<std::vector<bool>> flags(records.size());
  std::vector<bool> any_flag(records.size(), false);
  std::set<uint64_t> kept_strays;
  bool removes = false;
  for (size_t k = 0; k < records.size(); ++k) {
    const ParagraphCommentRefs& r = records[k];
    if (!rewritten[k] || r.reference_ids.empty()) {
      // Flags are filled in even where nothing is removed, keeping one flag per reference.
      flags[k].assign(r.reference_ids.size(), false);
      continue;
    }
    const std::set<uint64_t> own_ends(r.range_end_ids.begin(), r.range_end_ids.end());
    std::set<uint64_t> kept_here;
    for (uint64_t id : r.reference_ids) {
      bool remove = false;
      if (!ended.contains(id)) {
        // Without a range end in any story nothing here counts as surplus, so even repeated
        // references to that id stay.
        remove = false;
      } else if (own_ends.contains(id)) {
        // Beside its own range end the first reference stays and repeats go: for an end of 5 and
        // references 5, 5, the flags are false, true.
        remove = !kept_here.insert(id).second;
      } else if (covered.contains(id)) {
        // The range ends in another rewritten paragraph, or a kept paragraph already has the
        // reference. If paragraph A ends 5 and B refers to 5, both rewritten, B's reference goes.
        remove = true;
      } else {
        // Nothing else supplies this reference, so the first one in story order is kept and later
        // ones are removed. `kept_strays` spans all stories, unlike `kept_here`, which starts anew
        // for each paragraph.
        remove = !kept_strays.insert(id).second;
      }
      flags[k].push_back(remove);
      any_flag[k] = any_flag[k] || remove;
      removes = removes || remove;
    }
  }
  // With no removal the blocks are not touched at all.
  if (!removes) return;

  Pruner pruner{flags, any_flag};
  for (StoryFilter& story : stories) {
    for (BlockContent& block : *story.blocks) pruner.prune(block);
  }
}

}  // namespace

void reconcile_comment_references(SaveRequest& request, const RelationshipIndex& relationships,
                                  const OutputPartTable& table,
                                  const std::set<std::string, std::less<>>& repaired_parts,
                                  const ChangedParaIdSet* changed) {
  std::vector<StoryFilter> stories;
  ParagraphFilter body_filter{ParagraphFilter::Whole{}};
  // Tested before `changed`: if the main part is a repaired one, no body paragraph counts as
  // rewritten, whatever the selection says.
  if (repaired_parts.contains(table.main_part_name())) {
    body_filter = {ParagraphFilter::None{}};
  } else if (changed != nullptr) {
    body_filter = {ParagraphFilter::ByParaId{*changed}};
  }
  // Stories hold pointers into the request, so its lists must not grow or move until
  // reconcile_stories returns. The body goes first, which lets its stray references win over those
  // in headers, footers and notes.
  stories.push_back({&request.body.content, std::move(body_filter)});
  for (auto& [id, header] : request.header_entries) {
    stories.push_back({&header.content, changed != nullptr ? ParagraphFilter{ParagraphFilter::None{}}
                                                           : header_footer_filter(id, kHeaderRelationshipType,
                                                                                  relationships, table, repaired_parts)});
  }
  for (auto& [id, footer] : request.footer_entries) {
    stories.push_back({&footer.content, changed != nullptr ? ParagraphFilter{ParagraphFilter::None{}}
                                                           : header_footer_filter(id, kFooterRelationshipType,
                                                                                  relationships, table, repaired_parts)});
  }
  const std::pair<std::vector<Note>*, std::string_view> note_lists[] = {
      {&request.footnotes, kFootnotesPart},
      {&request.endnotes, kEndnotesPart},
      {&request.footnote_separators, kFootnotesPart},
      {&request.endnote_separators, kEndnotesPart},
  };
  for (const auto& [notes, part] : note_lists) {
    for (Note& note : *notes) {
      // A note with verbatim XML is treated as kept even when its part is otherwise rewritten.
      const bool kept = changed != nullptr || repaired_parts.contains(part) || note.verbatim_xml.has_value();
      stories.push_back({&note.content, kept ? ParagraphFilter{ParagraphFilter::None{}}
                                             : ParagraphFilter{ParagraphFilter::Whole{}}});
    }
  }

  reconcile_stories(stories);
}

// The unselected stories are still listed, since their range ends and references decide whether a
// reference in a selected body paragraph is surplus. Nothing is removed from them.
void reconcile_source_paragraph_references(SaveRequest& request, std::set<uint64_t> body_indexes) {
  std::vector<StoryFilter> stories;
  stories.push_back({&request.body.content, {ParagraphFilter::ByBodyIndex{std::move(body_indexes)}}});
  for (auto* entries : {&request.header_entries, &request.footer_entries}) {
    for (auto& [id, story] : *entries) stories.push_back({&story.content, {ParagraphFilter::None{}}});
  }
  for (auto* notes : {&request.footnotes, &request.endnotes, &request.footnote_separators, &request.endnote_separators}) {
    for (Note& note : *notes) stories.push_back({&note.content, {ParagraphFilter::None{}}});
  }
  reconcile_stories(stories);
}

}  // namespace qmd::docx
