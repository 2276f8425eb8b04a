/*
 * Admits finished blocks and diagnostics into a pass's result, giving ids, measuring sizes and
 * stopping the pass when a limit would be passed. Diagnostics wait in the pending list until a
 * flush commits them or they travel with a block to emit_block, which caps, measures and checks
 * everything before it changes the committed counters. An admitted block goes straight to the
 * drain, or into its story's list from where drain_result hands it on in windows. Positions count
 * the drained blocks too, so ids and marks stay true after blocks have left the list. Beside this,
 * the context records where a pass that kept room for the truncation notice would have stopped.
 */
#include "structured_export/walk_context.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>
#include <limits>
#include <utility>

#include "docx_source/story_ids.hpp"
#include "structured/structured_io.hpp"
#include "structured_export/record_sizes.hpp"

namespace qmd::structured_export {

using structured::Block;
using structured::Diagnostic;
using structured::Inline;

namespace {

uint64_t saturating_add(uint64_t a, uint64_t b) {
  // Compared by subtraction, which cannot wrap. A wrapped sum would come out small and pass a
  // limit it should fail.
  return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

// A code without an entry counts as zero, and looking it up adds none.
uint64_t count_of(const CodeCounts& counts, structured::DiagnosticCode code) {
  const auto it = counts.find(code);
  return it == counts.end() ? 0 : it->second;
}

// Size of `kept` as appended after `already` diagnostics of the result.
uint64_t diagnostics_size(const WalkContext& ctx, const std::vector<Diagnostic>& kept, size_t already) {
  uint64_t size = 0;
  for (size_t i = 0; i < kept.size(); ++i) {
    // One byte is for the comma before each diagnostic but the result's very first. Two of 50 and
    // 60 bytes come to 111 in an empty list, and to 112 after others.
    size = saturating_add(size, measured_size(ctx, kept[i]) + (already + i > 0 ? 1 : 0));
  }
  return size;
}

// The diagnostics that travelled with a block leave the pending counts with it.
void release_pending_counts(WalkContext& ctx, const std::vector<Diagnostic>& diagnostics) {
  for (const Diagnostic& d : diagnostics) {
    const auto it = ctx.pending_counts.find(d.code);
    // A flush clears all pending counts, so a block held back across one may bring diagnostics
    // whose code has no entry left.
    if (it == ctx.pending_counts.end()) continue;
    if (it->second <= 1) {
      ctx.pending_counts.erase(it);
    } else {
      --it->second;
    }
  }
}


// Inlines are not blocks themselves; only the blocks inside field results count. Inline results
// and content controls are searched further, and each block found is counted with its own nesting
// by block_count.
uint64_t inlines_block_count(const std::vector<Inline>& inlines) {
  uint64_t count = 0;
  for (const Inline& item : inlines) {
    if (const auto* field = structured::alternative_if<structured::FieldInline>(item.content)) {
      if (const auto* blocks = std::get_if<structured::BlocksResult>(&field->cached_result)) {
        for (const Block& b : blocks->blocks) count = saturating_add(count, block_count(b));
      } else if (const auto* inner = std::get_if<structured::InlineResult>(&field->cached_result)) {
        count = saturating_add(count, inlines_block_count(inner->inlines));
      }
    } else if (const auto* control = structured::alternative_if<structured::ContentControlInline>(item.content)) {
      count = saturating_add(count, inlines_block_count(control->inlines));
    }
  }
  return count;
}

// `parent` "." `kind` `index`, put together in a buffer and made a string once: most ids are
// short enough to need no allocation at all.
std::string child_id(std::string_view parent, char kind, size_t index) {
  char buffer[64];
  constexpr size_t kDigits = 20;  // of the largest size_t
  // With a dot, the kind and 20 digits reserved, a parent of up to 42 characters takes the buffer:
  // 42 + 2 + 20 = 64.
  if (parent.size() + 2 + kDigits > sizeof buffer) {
    std::string id(parent);
    id += '.';
    id += kind;
    id += std::to_string(index);
    return id;
  }
  std::memcpy(buffer, parent.data(), parent.size());
  char* at = buffer + parent.size();
  *at++ = '.';
  *at++ = kind;
  // The room for 20 digits was checked above, so the conversion cannot fail and its error code is
  // not read.
  at = std::to_chars(at, buffer + sizeof buffer, index).ptr;
  return std::string(buffer, static_cast<size_t>(at - buffer));
}

// `child_id` written into `out` itself: each inline takes an id, and a short one is made in the
// string's own room, with no buffer copied in and moved out after.
void set_child_id(std::string& out, std::string_view parent, char kind, size_t index) {
  // The digits come first because the resize needs their count. `parent` must not view `out`
  // itself, since the resize could move or cut the characters still to be copied.
  char digits[20];
  const auto count = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, index).ptr - digits);
  out.resize(parent.size() + 2 + count);
  char* at = out.data();
  std::memcpy(at, parent.data(), parent.size());
  at += parent.size();
  *at++ = '.';
  *at++ = kind;
  std::memcpy(at, digits, count);
}

}  // namespace

uint64_t measured_size(const WalkContext& ctx, const Block& block) {
  if (ctx.measure == RecordMeasure::hand_written) return block_size(block);
  json::JsonSizeCounter counter;
  structured::block_json_size(block, counter);
  return counter.count;
}

uint64_t measured_size(const WalkContext& ctx, const Inline& item) {
  return ctx.measure == RecordMeasure::hand_written ? inline_size(item) : structured::inline_json_size(item);
}

uint64_t measured_size(const WalkContext& ctx, const Diagnostic& diagnostic) {
  return ctx.measure == RecordMeasure::hand_written ? diagnostic_size(diagnostic)
                                                    : structured::diagnostic_json_size(diagnostic);
}

const structured::ParagraphData* paragraph_of(const Block& block) {
  if (const auto* p = std::get_if<structured::ParagraphBlock>(&block.body)) return &p->paragraph;
  if (const auto* h = std::get_if<structured::HeadingBlock>(&block.body)) return &h->paragraph;
  if (const auto* l = structured::alternative_if<structured::ListItemBlock>(block.body)) return &l->paragraph;
  return nullptr;
}

structured::ParagraphData* paragraph_of(Block& block) {
  // The cast to const picks the other overload; without it this function would call itself without
  // end. Dropping const afterwards is sound because the caller's block was not const.
  return const_cast<structured::ParagraphData*>(paragraph_of(static_cast<const Block&>(block)));
}

// The options are kept by reference and must outlive the context, while the two limits are copied
// into it.
WalkContext::WalkContext(const ExportOptions& opts, const session::SessionData* data)
    : options(opts), session(data), max_bytes(opts.max_bytes), max_blocks(opts.max_blocks) {
  result.revision_view = opts.revision_view;
  result.anchor_scope = structured::AnchorScope::snapshot;
  result.included_stories = opts.categories;
  result.include_formatting = opts.include_formatting;
}

void WalkContext::stop() {
  // The mark only has an effect the first time, so a stop after an earlier failed check leaves
  // that earlier cut in place.
  mark_room_cut();
  stopped = true;
  result.truncated = true;
}

void WalkContext::mark_room_cut() const {
  if (notice_room == 0 || room_cut) return;
  room_cut = result_end(drain, result);
  // result_end leaves this flag false, so it is copied here as it stood at the cut.
  room_cut->story_too_large = story_too_large;
}

// `index` must name a story already in the result. With 1024 blocks drained from that story and 3
// still in its list the answer is 1027, which is also the index of its next block.
size_t story_block_count(const DrainState* drained, const structured::DocxStructuredContent& result, size_t index) {
  const size_t taken = drained != nullptr && drained->story == index ? drained->blocks : 0;
  return taken + result.stories[index].blocks.size();
}

// The last story's count includes drained blocks, so a mark taken now still means the same place
// after the drain has emptied part of the list.
ResultMark result_end(const DrainState* drained, const structured::DocxStructuredContent& result) {
  const size_t stories = result.stories.size();
  return ResultMark{stories, stories == 0 ? 0 : story_block_count(drained, result, stories - 1), result.diagnostics.size(),
                    false};
}

void drain_result(DrainState& drained, structured::DocxStructuredContent& result, const ResultMark& upto, bool end_last) {
  drained.placed = 0;
  if (drained.drain == nullptr) return;
  while (drained.story < upto.stories) {
    structured::ExportStory& story = result.stories[drained.story];
    // A story can be drained over several runs; `begun` keeps its header from being handed over
    // twice.
    if (!drained.begun) {
      drained.drain->begin_story(story);
      drained.begun = true;
    }
    const bool last = drained.story + 1 == upto.stories;
    const size_t held = story.blocks.size();
    // Both sides count from the story's start. With 3 blocks taken, 4 in the list and a mark at 5,
    // `until` is 5, so 2 are handed over and 2 stay. Stories before the mark's last are taken
    // whole.
    const size_t until = last ? std::min(upto.last_story_blocks, drained.blocks + held) : drained.blocks + held;
    // The mark may lie before what was already taken, and the plain difference would then wrap.
    const size_t taken = until > drained.blocks ? until - drained.blocks : 0;
    for (size_t i = 0; i < taken; ++i) drained.drain->take_block(story.blocks[i]);
    // Erased in one go after the loop, so the blocks that stay are shifted only once.
    story.blocks.erase(story.blocks.begin(), story.blocks.begin() + static_cast<ptrdiff_t>(taken));
    drained.blocks += taken;
    // The last story stays open, with its position kept, because more blocks may follow. With
    // `end_last` it is ended even if blocks past the mark remain in its list.
    if (last && !end_last) return;
    drained.drain->end_story();
    ++drained.story;
    drained.blocks = 0;
    drained.begun = false;
  }
}

uint64_t read_budget(uint64_t max_bytes, uint64_t bytes_counted) {
  const uint64_t free = max_bytes > bytes_counted ? max_bytes - bytes_counted : 0;
  // Tested before multiplying, so the product saturates too. For a limit of 1,000,000 with 400,000
  // counted, the budget is 600,000 * 4 + 1,048,576 = 3,448,576; with nothing free it is still
  // 1,048,576.
  const uint64_t four = free > std::numeric_limits<uint64_t>::max() / 4 ? std::numeric_limits<uint64_t>::max() : free * 4;
  return saturating_add(four, 1'048'576);
}

uint64_t WalkContext::read_budget() const { return structured_export::read_budget(max_bytes, bytes_counted); }

bool stands_alone(std::string_view story_id) { return source::root_story_id(story_id).size() == story_id.size(); }

bool WalkContext::story_exists(std::string_view id) const {
  if (existing_stories.contains(id)) return true;
  // An id that stands alone is answered from existing_stories only, so that set must hold all of
  // them before this is asked.
  return stories && stories_txn != nullptr && !stands_alone(id) && stories->contains(*stories_txn, id);
}

const std::set<std::string, std::less<>>& WalkContext::all_story_ids() {
  if (!stories || stories_txn == nullptr) return existing_stories;
  // Collected once and kept, so stories added to the map afterwards do not show up. Without a map
  // or transaction, the caller gets only the stories that stand alone.
  if (!every_story) {
    std::set<std::string, std::less<>>& ids = every_story.emplace();
    // The hint at the end saves the search when ids arrive in ascending order; in another order
    // the set is still right, only slower to fill.
    stories->visit_entries(*stories_txn,
                           [&](std::string_view id, const crdt::Entry&) { ids.emplace_hint(ids.end(), id); });
  }
  return *every_story;
}

bool WalkContext::fits_read_budget(uint64_t size, uint64_t cap) const {
  const bool fits = size <= std::min(read_budget(), cap);
  // Notes when the notice's room would change the answer. With a limit of 1,000, 500 counted and a
  // room of 200, the budgets are 1,050,576 and 1,049,776, so a size of 1,050,000 fits only the
  // first. After the cut the other pass would have ended, and its answers no longer matter.
  if (notice_room != 0 && !room_cut &&
      fits != (size <= std::min(structured_export::read_budget(max_bytes, saturating_add(bytes_counted, notice_room)), cap)))
    room_decides = true;
  return fits;
}

void WalkContext::mark_room_cut_past(uint64_t extra) const {
  // With a limit of 1,000, 700 counted, a room of 200 and 150 extra, the sum of 1,050 marks the
  // cut although this pass, at 850, goes on.
  if (saturating_add(saturating_add(bytes_counted, notice_room), extra) > max_bytes) mark_room_cut();
}

void push_diagnostic(WalkContext& ctx, structured::DiagnosticCode code, structured::DiagnosticSeverity severity,
                     std::optional<structured::Anchor> anchor, std::string message) {
  uint64_t& pending = ctx.pending_counts[code];
  const uint64_t p = pending;
  // Counted before the caps are looked at, so a dropped diagnostic still uses up its code's
  // allowance.
  pending = saturating_add(pending, 1);
  const uint64_t k = count_of(ctx.committed_counts, code);
  // The hundredth of a code is still queued: cap_diagnostics needs it to turn into the omission
  // notice.
  if (saturating_add(p, k) + 1 > kDiagnosticsPerCode) return;
  // Diagnostics already travelling with a block are in neither list, so this check can let too
  // many through; cap_diagnostics applies the total again.
  if (ctx.pending.size() + ctx.result.diagnostics.size() > kDiagnosticsInAll - 1) return;
  ctx.pending.push_back(Diagnostic{code, severity, std::move(anchor), std::move(message)});
}

CappedDiagnostics cap_diagnostics(const WalkContext& ctx, std::vector<Diagnostic> diagnostics) {
  // Counting goes on in a copy, so a caller that finds no room can drop the outcome and leave the
  // committed counts as they were.
  CappedDiagnostics capped{{}, ctx.committed_counts};
  uint64_t n = ctx.result.diagnostics.size();
  for (Diagnostic& d : diagnostics) {
    if (n >= kDiagnosticsInAll) break;
    uint64_t& count = capped.counts[d.code];
    const uint64_t g = count;
    count = saturating_add(count, 1);
    // For each code the first 99 are kept, the hundredth becomes the notice with its severity but
    // no anchor, and later ones are only counted.
    if (g < kDiagnosticsPerCode - 1) {
      capped.kept.push_back(std::move(d));
      ++n;
    } else if (g == kDiagnosticsPerCode - 1) {
      capped.kept.push_back(Diagnostic{d.code, d.severity, std::nullopt, std::string(kOmittedNotice)});
      ++n;
    }
  }
  return capped;
}

bool flush_diagnostics(WalkContext& ctx) {
  if (ctx.stopped) return false;
  CappedDiagnostics capped = cap_diagnostics(ctx, std::exchange(ctx.pending, {}));
  const uint64_t size = diagnostics_size(ctx, capped.kept, ctx.result.diagnostics.size());
  ctx.pending_blocks = 0;
  ctx.pending_bytes = 0;
  ctx.pending_counts.clear();
  // When they do not fit, the diagnostics are dropped as a whole: nothing of them reaches the
  // result or the committed counts.
  if (ctx.over_max_bytes(size)) {
    ctx.stop();
    return false;
  }
  ctx.bytes_counted += size;
  ctx.committed_counts = std::move(capped.counts);
  for (Diagnostic& d : capped.kept) ctx.result.diagnostics.push_back(std::move(d));
  return true;
}

// The pending counts stay, so diagnostics travelling with a block still count towards their code's
// cap until emit_block releases them at the top level.
std::vector<Diagnostic> take_pending_diagnostics(WalkContext& ctx) { return std::exchange(ctx.pending, {}); }

void emit_block(WalkContext& ctx, std::vector<EmittedBlock>& out, bool top_level, EmittedBlock&& emitted) {
  // A nested block is neither measured nor given an id here; both happen when the top-level block
  // around it is emitted.
  if (!top_level) {
    out.push_back(std::move(emitted));
    return;
  }
  // Released before the check for a stop, so the counts come down even when the block is then
  // dropped.
  release_pending_counts(ctx, emitted.diagnostics);
  if (ctx.stopped || ctx.result.stories.empty()) return;
  structured::ExportStory& story = ctx.result.stories.back();
  const size_t story_index = ctx.result.stories.size() - 1;
  const size_t block_index = story_block_count(ctx.drain, ctx.result, story_index);
  // A drain that never reads the ids (the Markdown's) is spared them, and the block is measured
  // as it would be with them; the generic measure reads them.
  const bool named = ctx.measure != RecordMeasure::hand_written || ctx.drain == nullptr ||
                     ctx.drain->drain == nullptr || ctx.drain->drain->reads_ids();
  // "s{story}.b{block}", put together without an allocation; of an id not given, its length
  // alone.
  size_t id_size = 0;
  if (!named) {
    // The 3 stands for "s", "." and "b": story 2, block 14 gives "s2.b14", which is 3 + 1 + 2 = 6
    // characters.
    id_size = 3 + decimal_digits(story_index) + decimal_digits(block_index);
  } else {
    char id_text[48] = {'s'};
    // Twenty digits at most each, the story's ending before the middle.
    char* id_end = std::to_chars(id_text + 1, id_text + sizeof id_text / 2, story_index).ptr;
    *id_end++ = '.';
    *id_end++ = 'b';
    id_end = std::to_chars(id_end, id_text + sizeof id_text, block_index).ptr;
    id_size = static_cast<size_t>(id_end - id_text);
    assign_block_ids(emitted.block, std::string(id_text, id_size));
  }
  // The hand-written measure counts the ids from their lengths, given or not: they are never
  // escaped, so it need not read them, and it counts the blocks as it goes. The generic one reads
  // the ids given.
  MeasuredBlock measured;
  if (ctx.measure == RecordMeasure::hand_written) {
    measured = emitted.own_range_ids ? measure_block_with_id_length(emitted.block, id_size, *emitted.own_range_ids)
                                     : measure_block_with_id_length(emitted.block, id_size);
  } else {
    measured = {measured_size(ctx, emitted.block), block_count(emitted.block)};
  }
  const uint64_t count = measured.blocks;
  const uint64_t block_bytes = measured.bytes;
  // Most blocks come without diagnostics, and then the committed counts stay as they are.
  const bool diagnosed = !emitted.diagnostics.empty();
  CappedDiagnostics capped;
  // Capped before measuring, because only what is kept, the notice included, adds to the size.
  if (diagnosed) capped = cap_diagnostics(ctx, std::move(emitted.diagnostics));

  uint64_t size = saturating_add(block_bytes, diagnostics_size(ctx, capped.kept, ctx.result.diagnostics.size()));
  // The comma between this block and the one before it in the story, which counts even if that one
  // has been drained.
  if (block_index > 0) size = saturating_add(size, 1);
  ctx.pending_blocks = 0;
  ctx.pending_bytes = 0;

  // Both limits are checked before any counter moves, so a block is admitted with all its
  // diagnostics or not at all. Reaching a limit exactly is allowed.
  if (saturating_add(ctx.blocks_counted, count) > ctx.max_blocks || ctx.over_max_bytes(size)) {
    ctx.stop();
    return;
  }
  ctx.blocks_counted += count;
  ctx.bytes_counted += size;
  // Without diagnostics `capped.counts` is empty, and moving it in would wipe the counts of the
  // whole pass.
  if (diagnosed) ctx.committed_counts = std::move(capped.counts);
  for (Diagnostic& d : capped.kept) ctx.result.diagnostics.push_back(std::move(d));
  // Before any cut, a block admitted is settled: with everything before it taken, it goes to the
  // drain straight from the walk, while its records are still in the cache, and is never moved
  // into the story's list only to be taken out of it again.
  if (ctx.drain != nullptr && ctx.drain->drain != nullptr && !ctx.room_cut) {
    DrainState& drained = *ctx.drain;
    // Earlier blocks or stories not yet handed over must go first, or the drain would get this
    // block out of order. The call also begins the current story and leaves it open.
    if (!story.blocks.empty() || drained.story != story_index || !drained.begun) {
      drain_result(drained, ctx.result, result_end(ctx.drain, ctx.result), false);
    }
    drained.drain->take_block(emitted.block);
    // The block never enters the list, so this count alone moves story_block_count, and with it
    // the next block's id, forward.
    ++drained.blocks;
    return;
  }
  story.blocks.push_back(std::move(emitted.block));
  if (ctx.drain != nullptr && ++ctx.drain->placed >= kDrainWindowBlocks) {
    // Past the notice room's cut a block may still be taken out again (a truncated pass ends at
    // the cut), so only what stands before it is settled.
    drain_result(*ctx.drain, ctx.result, ctx.room_cut ? *ctx.room_cut : result_end(ctx.drain, ctx.result), false);
  }
}

// The held block goes first, then those behind it in the order they were placed. If the pass stops
// midway, the remaining calls still release their pending counts.
void flush_pending_block(WalkContext& ctx, std::vector<EmittedBlock>& out, bool top_level, PendingBlock pending) {
  emit_block(ctx, out, top_level, std::move(pending.block));
  for (EmittedBlock& b : pending.trailing) emit_block(ctx, out, top_level, std::move(b));
}

void assign_inline_ids(std::vector<Inline>& inlines, const std::string& parent_id) {
  // Every id of the list is the parent's, ".i" and the index: the part they share is written once.
  char id[64];
  constexpr size_t kDigits = 20;  // of the largest size_t
  const bool shared = parent_id.size() + 2 + kDigits <= sizeof id;
  if (shared) {
    std::memcpy(id, parent_id.data(), parent_id.size());
    id[parent_id.size()] = '.';
    id[parent_id.size() + 1] = 'i';
  }
  // Under "s0.b3" the digits start at offset 7, and only they are rewritten for each inline:
  // "s0.b3.i0", "s0.b3.i1" and so on. The length passed to assign cuts off whatever lies behind
  // them.
  char* const digits = shared ? id + parent_id.size() + 2 : id;
  for (size_t n = 0; n < inlines.size(); ++n) {
    Inline& item = inlines[n];
    if (shared) {
      item.id.assign(id, static_cast<size_t>(std::to_chars(digits, id + sizeof id, n).ptr - id));
    } else {
      set_child_id(item.id, parent_id, 'i', n);
    }
    if (auto* field = structured::alternative_if<structured::FieldInline>(item.content)) {
      if (auto* inner = std::get_if<structured::InlineResult>(&field->cached_result)) {
        // The inline's own id must be set by now, since everything nested in it builds on that id.
        assign_inline_ids(inner->inlines, item.id);
      } else if (auto* blocks = std::get_if<structured::BlocksResult>(&field->cached_result)) {
        for (size_t m = 0; m < blocks->blocks.size(); ++m) assign_block_ids(blocks->blocks[m], child_id(item.id, 'b', m));
      }
    } else if (auto* control = structured::alternative_if<structured::ContentControlInline>(item.content)) {
      assign_inline_ids(control->inlines, item.id);
    }
  }
}

void assign_block_ids(Block& block, std::string id) {
  // Set before going down, because the ids below are all made from it.
  block.id = std::move(id);
  if (structured::ParagraphData* paragraph = paragraph_of(block)) {
    assign_inline_ids(paragraph->inlines, block.id);
  } else if (auto* table = std::get_if<structured::TableBlock>(&block.body)) {
    for (size_t r = 0; r < table->table.rows.size(); ++r) {
      auto& cells = table->table.rows[r].cells;
      for (size_t c = 0; c < cells.size(); ++c) {
        // Rows and cells only add steps to the path: the first block in the third cell of the
        // second row of "s0.b4" is "s0.b4.r1.c2.b0".
        const std::string cell_id = child_id(child_id(block.id, 'r', r), 'c', c);
        for (size_t n = 0; n < cells[c].blocks.size(); ++n) assign_block_ids(cells[c].blocks[n], child_id(cell_id, 'b', n));
      }
    }
  } else if (auto* control = structured::alternative_if<structured::ContentControlBlock>(block.body)) {
    for (size_t n = 0; n < control->blocks.size(); ++n) assign_block_ids(control->blocks[n], child_id(block.id, 'b', n));
  }
}

uint64_t block_count(const Block& block) {
  // Starts at one for the block itself, so a table of two rows and two columns with one plain
  // paragraph per cell counts 5 towards the block limit.
  uint64_t count = 1;
  if (const structured::ParagraphData* paragraph = paragraph_of(block)) {
    count = saturating_add(count, inlines_block_count(paragraph->inlines));
  } else if (const auto* table = std::get_if<structured::TableBlock>(&block.body)) {
    for (const auto& row : table->table.rows)
      for (const auto& cell : row.cells)
        for (const Block& b : cell.blocks) count = saturating_add(count, block_count(b));
  } else if (const auto* control = structured::alternative_if<structured::ContentControlBlock>(block.body)) {
    for (const Block& b : control->blocks) count = saturating_add(count, block_count(b));
  }
  return count;
}

}  // namespace qmd::structured_export
