/*
 * Exports a field with the result stored beside it, without evaluating the instruction. The stored
 * result is read from the field's JSON and comes out as blocks, as inlines joined from pieces the
 * inline walk diverted, as the display text, or by seeding its items into a scratch document and
 * running the block walk over them. That walk can come back here for fields inside the result, so
 * the scratch depth, the excused blocks and the waiting pieces in the context are shared between
 * the levels. Each level takes its pieces out before it walks, and puts the two counters back
 * afterwards.
 */
#include "structured_export/field_export.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docx_edit/editing_doc.hpp"
#include "export_session/scratch_seeding.hpp"
#include "json/content.hpp"
#include "json/pointer.hpp"
#include "seeding/json_lookup.hpp"
#include "structured_export/attribute_number.hpp"
#include "structured_export/block_walk.hpp"
#include "structured_export/formatting_marks.hpp"
#include "structured_export/inline_walk.hpp"
#include "structured_export/text_merging.hpp"

namespace qmd::structured_export {
namespace {

using structured::Anchor;
using structured::Block;
using structured::DiagnosticCode;
using structured::DiagnosticSeverity;
using structured::Inline;

// The view points into the attribute's own text, so the size can be checked before anything is
// copied; it must not outlive `attributes`.
std::optional<std::string_view> string_attribute(const crdt::ValueMap& attributes, std::string_view key) {
  const crdt::Value* value = attributes.find(key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->as_string();
}

bool has_type(const json::Value& value, std::string_view type) {
  return seeding::is_string_equal(seeding::member(value, "type"), type);
}

const json::Array* array_member(const json::Value& value, std::string_view key) {
  return seeding::array_of(seeding::member(value, key));
}

bool non_empty_array(const json::Array* array) { return array != nullptr && !array->empty(); }

// Parsed data outweighs the `hasCachedResult` flag, which is asked only when the data is absent or
// did not parse. A simple field with empty content and a true flag therefore has no result, unless
// `resultProjection` is present, which counts in every case.
bool has_cached_result(const std::optional<json::Value>& data, const crdt::ValueMap& attributes) {
  if (data && data->is_object()) {
    // Any value but null counts here, even one that holds no items; the field then falls back to
    // its display text.
    if (const json::Value* result = seeding::member(*data, "structuredResult"); result != nullptr && !result->is_null()) {
      return true;
    }
    if (non_empty_array(array_member(*data, "fieldResult"))) return true;
    if (has_type(*data, "simpleField") && non_empty_array(array_member(*data, "content"))) return true;
  } else if (!data) {
    const crdt::Value* flag = attributes.find("hasCachedResult");
    if (flag != nullptr && flag->is_bool() && flag->as_bool()) return true;
  }
  return present(attributes.find("resultProjection"));
}

// The span points into `data`, which must stay in place and unchanged while the items are used. No
// items is an empty span, not a failure.
std::span<const json::Value> result_items(const std::optional<json::Value>& data) {
  if (!data) return {};
  // An array here wins even when it is empty; the older places below are then not looked at.
  if (const json::Value* items = json::pointer_lookup(*data, "/structuredResult/inline"); items && items->is_array()) {
    return items->as_array();
  }
  if (!data->is_object()) return {};
  const json::Array* items = array_member(*data, has_type(*data, "simpleField") ? "content" : "fieldResult");
  return items != nullptr ? std::span<const json::Value>(*items) : std::span<const json::Value>();
}

// Every member is a text of its own with no tab: the display text says the same.
bool is_plain_text_run_content(const json::Array& content) {
  // Empty content passes as well, since `all_of` holds for an empty range.
  return std::all_of(content.begin(), content.end(), [](const json::Value& item) {
    if (!has_type(item, "text")) return false;
    const std::string* text = seeding::string_of(seeding::member(item, "text"));
    return text != nullptr && !text->empty() && text->find('\t') == std::string::npos;
  });
}

// True when the display text can stand for the items without a scratch walk: no items, or a single
// run of plain texts. Two runs, or one run whose text holds a tab, have to be walked.
bool displays_as_text(std::span<const json::Value> items) {
  if (items.empty()) return true;
  if (items.size() != 1 || !has_type(items[0], "run")) return false;
  const json::Array* content = array_member(items[0], "content");
  return content != nullptr && is_plain_text_run_content(*content);
}

bool charge_inline_bytes(WalkContext& ctx, uint64_t bytes) { return ctx.advance(0, bytes); }

// An override in force for the story wins over the anchor of the field itself.
Anchor result_anchor(const StoryState& state, const Anchor& anchor) {
  return state.current_anchor_override().value_or(anchor);
}

// Takes the block by value so that its inlines can be moved out. No block, or one that is not a
// paragraph, gives an empty list.
std::vector<Inline> inlines_of_result_block(std::optional<Block> block) {
  structured::ParagraphData* paragraph = block ? paragraph_of(*block) : nullptr;
  return paragraph != nullptr ? std::move(paragraph->inlines) : std::vector<Inline>{};
}

// One worklist over inlines and blocks, so a deep result costs no stack.
class AnchorSetter {
 public:
  explicit AnchorSetter(const Anchor& anchor) : anchor_(anchor) {}

  void inlines(std::vector<Inline>& list) {
    for (Inline& item : list) inlines_.push_back(&item);
  }
  void blocks(std::vector<Block>& list) {
    for (Block& block : list) blocks_.push_back(&block);
  }

  void run() {
    // Both lists have to run dry, as each can refill the other: a paragraph adds inlines, and a
    // field inline with a block result adds blocks. The order does not matter, since every item
    // gets the same anchor.
    while (!inlines_.empty() || !blocks_.empty()) {
      if (!inlines_.empty()) {
        Inline* item = inlines_.back();
        inlines_.pop_back();
        set(*item);
      } else {
        Block* block = blocks_.back();
        blocks_.pop_back();
        set(*block);
      }
    }
  }

 private:
  void set(Inline& item) {
    item.anchor = anchor_;
    if (auto* field = structured::alternative_if<structured::FieldInline>(item.content)) {
      if (auto* inner = std::get_if<structured::InlineResult>(&field->cached_result)) inlines(inner->inlines);
      if (auto* result = std::get_if<structured::BlocksResult>(&field->cached_result)) blocks(result->blocks);
    } else if (auto* control = structured::alternative_if<structured::ContentControlInline>(item.content)) {
      inlines(control->inlines);
    }
  }

  void set(Block& block) {
    block.anchor = anchor_;
    if (structured::ParagraphData* paragraph = paragraph_of(block)) {
      inlines(paragraph->inlines);
    } else if (auto* table = std::get_if<structured::TableBlock>(&block.body)) {
      for (structured::TableRow& row : table->table.rows) {
        for (structured::TableCell& cell : row.cells) {
          // A cell carries an anchor of its own besides those of its blocks.
          cell.anchor = anchor_;
          blocks(cell.blocks);
        }
      }
    } else if (auto* control = structured::alternative_if<structured::ContentControlBlock>(block.body)) {
      blocks(control->blocks);
    }
  }

  // Held by reference, so the anchor must outlive the setter.
  const Anchor& anchor_;
  // The pointers lead into the caller's vectors, which must not grow or move during the run.
  // Setting an anchor changes no vector in the tree, so the waiting pointers stay valid.
  std::vector<Inline*> inlines_;
  std::vector<Block*> blocks_;
};

void set_inline_anchors(std::vector<Inline>& inlines, const Anchor& anchor) {
  AnchorSetter setter(anchor);
  setter.inlines(inlines);
  setter.run();
}

// The text takes the marks and link of the field but no revisions. Missing or empty display text
// gives an empty list.
std::vector<Inline> display_text_result(WalkContext& ctx, const StoryState& state,
                                        std::optional<std::string_view> display_text, const InlineBase& base) {
  if (!display_text || display_text->empty()) return {};
  // Charged before the text is copied: 12 bytes of text cost 12 plus the fixed estimate for one
  // inline. When the charge is refused, the text is left out.
  if (!charge_inline_bytes(ctx, display_text->size() + kInlineEstimate)) return {};
  std::vector<Inline> out;
  out.push_back(Inline{{}, result_anchor(state, base.anchor), base.marks, base.link, {},
                       structured::TextInline{std::string(*display_text)}});
  return out;
}

void append(std::vector<Inline>& out, std::vector<Inline> more) {
  out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// The items seeded as runs of the field are walked in stretches; the inlines of the nested
// fields and hyperlinks stand between them, taken from the pieces the inline walk diverted.
std::vector<Inline> assemble_pieces(WalkContext& ctx, StoryState& state, std::vector<ResultPiece> pieces,
                                    std::span<const json::Value> items, const Anchor& field_anchor, uint64_t depth) {
  // Pieces with the same item index are joined in the order they came.
  std::map<int64_t, std::vector<Inline>> by_index;
  for (ResultPiece& piece : pieces) append(by_index[piece.index], std::move(piece.inlines));
  std::vector<Inline> out;
  size_t held_from = 0;
  // Walks the items from `held_from` up to but not including `end` as one inline result. An empty
  // stretch is skipped, so two neighbouring links seed no story between them. For a run, a link
  // and two runs, item 0 is walked, the pieces of item 1 follow, then items 2 and 3 are walked
  // together.
  const auto walk_held = [&](size_t end) {
    if (end > held_from) {
      append(out, inlines_of_result_block(walk_field_result_blocks(
                      ctx, state, items.subspan(held_from, end - held_from), field_anchor, depth, false)));
    }
  };
  for (size_t i = 0; i < items.size(); ++i) {
    if (!has_type(items[i], "simpleField") && !has_type(items[i], "hyperlink")) continue;
    walk_held(i);
    held_from = i + 1;
    const auto found = by_index.find(static_cast<int64_t>(i));
    // A nested field or link without a piece adds nothing, but it still ends the stretch before
    // it.
    if (found == by_index.end()) continue;
    // The pieces were made outside the walk of this result, so their anchors are replaced here at
    // every level to match the field.
    set_inline_anchors(found->second, field_anchor);
    append(out, std::move(found->second));
    by_index.erase(found);
  }
  walk_held(items.size());
  // Stretches and pieces were built separately, so texts that could be one may now stand side by
  // side at the seams.
  return merge_adjacent_text(std::move(out));
}

// An empty type gives "A field ...", a type of PAGE gives "PAGE field ...".
std::string field_message(const std::string& field_type, std::string_view rest) {
  return (field_type.empty() ? std::string("A") : field_type) + " field " + std::string(rest);
}

// A reused scratch document keeps every story seeded into it, and each new one makes the
// document's next read sweep its cached stories: past this many, a fresh document keeps a pass
// with many fields linear.
constexpr uint32_t kStoriesPerScratchDocument = 64;

// The scratch document at the current depth: made when the pool has none there, replaced when
// it already holds the story (ids restart with every pass) or is full. Nothing at this depth is being read while a story is
// seeded into it.
edit::EditingDoc& scratch_document(WalkContext& ctx, const std::string& story_id) {
  // One slot for each scratch depth: the document of an outer result is still being read while an
  // inner one is seeded, so the two must not share. Growing the pool moves only the owning
  // pointers, so a document reference held by an outer level stays good.
  if (ctx.scratch_pool.size() <= ctx.scratch_depth) ctx.scratch_pool.resize(ctx.scratch_depth + 1);
  std::unique_ptr<edit::EditingDoc>& doc = ctx.scratch_pool[ctx.scratch_depth];
  bool replace = doc == nullptr;
  if (!replace) {
    // The read transaction is confined to this block, so that it has ended before the document it
    // reads is replaced.
    const crdt::ReadTxn txn = doc->doc().read();
    const std::optional<crdt::Map> stories = txn.root_map(edit::kStoriesRoot);
    replace = stories && (stories->contains(txn, story_id) || stories->len(txn) >= kStoriesPerScratchDocument);
  }
  if (replace) doc = std::make_unique<edit::EditingDoc>();
  return *doc;
}

}  // namespace

// Expects `ctx.pending_result_pieces` to hold the pieces of this field and leaves it empty for the
// next. The branches go from the most specific to the most costly: a block result, no result,
// diverted pieces, plain display text, and last a scratch walk of the items.
structured::FieldInline export_field(WalkContext& ctx, StoryState& state, const crdt::ValueMap& attributes,
                                     const InlineBase& base, uint64_t depth) {
  structured::FieldInline field;
  field.field_type = attribute_text(attributes.find("fieldType")).value_or("");
  field.instruction = attribute_text(attributes.find("instruction")).value_or("");
  field.cached_result = structured::MissingResult{};
  const std::optional<std::string_view> display_text = string_attribute(attributes, "displayText");
  const std::optional<std::string_view> field_data = string_attribute(attributes, "fieldData");

  // Checked before the JSON is parsed. A text over the budget stops the export, and the field goes
  // back with its type and instruction, a missing result and no diagnostic.
  if ((display_text && !ctx.fits_read_budget(display_text->size())) ||
      (field_data && !ctx.fits_read_budget(field_data->size()))) {
    ctx.story_too_large = true;
    ctx.stop();
    return field;
  }

  std::optional<json::Value> data;
  if (field_data) {
    // Data that does not parse is treated like absent data, which lets the `hasCachedResult` flag
    // decide.
    if (auto parsed = json::parse_value(*field_data); parsed.ok()) data = std::move(parsed).value();
  }
  const bool has = has_cached_result(data, attributes);
  // The items are a view into `data`, which must not be reassigned from here on.
  const std::span<const json::Value> items = result_items(data);
  // Taken out before any walk below, so that a field nested in this result does not pick up the
  // pieces as its own.
  std::vector<ResultPiece> pieces = std::exchange(ctx.pending_result_pieces, {});

  // The type check has to come first: the dereference relies on the attribute being present and an
  // array. Only the items are walked here, for at most one opening paragraph; the later blocks are
  // added when the block walk places them.
  if (is_block_result_field(attributes) && !attributes.find("fieldResultBlocks")->as_array().empty()) {
    structured::BlocksResult result;
    if (!items.empty()) {
      if (auto block = walk_field_result_blocks(ctx, state, items, base.anchor, depth, true)) {
        result.blocks.push_back(std::move(*block));
      }
    }
    field.cached_result = std::move(result);
  } else if (!has) {
    field.cached_result = structured::MissingResult{};
  } else if (!pieces.empty()) {
    field.cached_result = structured::InlineResult{assemble_pieces(ctx, state, std::move(pieces), items, base.anchor, depth)};
  } else if (displays_as_text(items)) {
    // A result known to exist but without display text stays an empty inline result and is not
    // reported as missing.
    field.cached_result = structured::InlineResult{display_text_result(ctx, state, display_text, base)};
  } else {
    field.cached_result = structured::InlineResult{
        inlines_of_result_block(walk_field_result_blocks(ctx, state, items, base.anchor, depth, false))};
  }

  push_diagnostic(ctx, DiagnosticCode::field_cached_result, DiagnosticSeverity::info, base.anchor,
                  field_message(field.field_type, "is exported with its cached result and is not evaluated."));
  // Looks at the final kind of result, so a block result without any blocks raises no warning.
  if (std::holds_alternative<structured::MissingResult>(field.cached_result)) {
    push_diagnostic(ctx, DiagnosticCode::missing_field_result, DiagnosticSeverity::warning, base.anchor,
                    field_message(field.field_type, "has no cached result."));
  }
  field.dirty = attribute_is_on(attributes.find("dirty"));
  field.locked = attribute_is_on(attributes.find("fldLock"));
  return field;
}

// Wraps the items in one paragraph, seeds it as a story of its own and walks that story, giving
// back its first paragraph. None means the nesting bound, a failed seeding or no paragraph in the
// output. `blocks` tells whether that paragraph counts as a block of the export.
std::optional<Block> walk_field_result_blocks(WalkContext& ctx, StoryState& state, std::span<const json::Value> items,
                                              const Anchor& field_anchor, uint64_t depth, bool blocks) {
  // With a bound of 32, a field at depth 31 is still walked and one at depth 32 is refused.
  if (depth + 1 > kMaxNestingDepth) {
    push_diagnostic(ctx, DiagnosticCode::unsupported_content, DiagnosticSeverity::warning, field_anchor,
                    "A field result nested more than " + std::to_string(kMaxNestingDepth) +
                        " levels deep is not exported.");
    return std::nullopt;
  }
  const std::string story_id = "field:" + std::to_string(ctx.field_result_counter++);

  json::Object formatting;
  // The wrapper takes the style of the paragraph the field stands in, or null when there is none.
  formatting.put("styleId", state.current_paragraph_style ? json::Value(*state.current_paragraph_style) : json::Value());
  json::Object paragraph;
  paragraph.put("type", json::Value("paragraph"));
  paragraph.put("formatting", json::Value(std::move(formatting)));
  paragraph.put("content", json::Value(json::Array(items.begin(), items.end())));
  const json::Value block(std::move(paragraph));

  edit::EditingDoc& scratch = scratch_document(ctx, story_id);
  // Seeding writes to the document, so it comes before the read transaction below is opened.
  auto seeded = session::seed_scratch_story(scratch, ctx.session, story_id, std::span<const json::Value>(&block, 1));
  if (!seeded.ok()) {
    push_diagnostic(ctx, DiagnosticCode::unsupported_content, DiagnosticSeverity::warning, field_anchor,
                    "The field's cached result could not be read.");
    return std::nullopt;
  }

  // An inline result stands inside the field's own block, so its paragraph costs no block.
  const uint64_t pending_blocks = ctx.pending_blocks;
  if (!blocks) ++ctx.excused_blocks;
  // Raised only after this level has its document, so that a field inside the result takes the
  // next slot: slot 0 here, slot 1 there.
  ++ctx.scratch_depth;
  std::vector<EmittedBlock> emitted;
  {
    // The projections and the transaction end with this block, before a later field at this depth
    // can replace the document they read.
    ProjectionCache projections(scratch);
    const crdt::ReadTxn txn = scratch.doc().read();
    // Sharing the list markers lets numbering carry on from the enclosing story. As the walk is
    // not top level, its blocks come back here instead of being admitted into the export.
    emitted = walk_story_blocks(ctx, BlockWalk{{scratch, txn, projections},
                                               story_id,
                                               &seeded.value(),
                                               result_anchor(state, field_anchor),
                                               state.source_part,
                                               depth + 1,
                                               state.markers,
                                               false});
  }
  --ctx.scratch_depth;
  if (!blocks) {
    --ctx.excused_blocks;
    // Puts back the count from before the walk, so blocks pending from the enclosing story are
    // kept and those of the inline result are not added.
    ctx.pending_blocks = pending_blocks;
  }

  // Diagnostics of blocks passed over before the first paragraph are kept too; they join the
  // pending ones of the block the field stands in.
  for (EmittedBlock& e : emitted) {
    for (structured::Diagnostic& d : e.diagnostics) ctx.pending.push_back(std::move(d));
    if (paragraph_of(e.block) != nullptr) return std::move(e.block);
  }
  return std::nullopt;
}

}  // namespace qmd::structured_export
