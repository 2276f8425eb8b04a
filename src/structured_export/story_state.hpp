// A story opened for the block walk: its projections in both views, its items, and the lookups
// the block and inline walks consult as they go, all built once when the story is opened. Also
// where the package content the editing document does not hold is put back: the blocks seeding
// left out, under the block that followed them, and the inline items, under their paragraph
// with the position they now stand at.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "crdt/doc.hpp"
#include "docx_edit/editing_doc.hpp"
#include "docx_edit/story_content.hpp"
#include "structured/content.hpp"
#include "structured_export/list_marker.hpp"
#include "structured_export/paragraph_classification.hpp"
#include "structured_export/revisions.hpp"
#include "structured_export/story_projection.hpp"
#include "structured_export/walk_context.hpp"

namespace qmd::session {
struct PackageOnlyItem;
struct ScratchStory;
}  // namespace qmd::session

namespace qmd::structured_export {

// The editing document a story is read from, the read transaction held for the whole walk and
// that document's projection cache: the session's document, or a scratch one.
struct DocumentHandle {
  edit::EditingDoc& doc;
  const crdt::Txn& txn;
  ProjectionCache& projections;
};

// The paragraph that opens a field result spanning several blocks, and the field's ordinal
// among that paragraph's block-result fields.
struct FieldRoute {
  uint64_t paragraph_index = 0;
  uint64_t ordinal = 0;
  friend bool operator==(const FieldRoute&, const FieldRoute&) = default;
};

// A package block the editing document does not hold.
struct OmittedBlock {
  std::string element_kind;
  std::optional<structured::Anchor> anchor;
};

// A package-only inline item with the position it resolved to. `item` points into the source
// records of the session or of the scratch story, which outlive every walk of the export.
struct PackageOnlyInline {
  uint32_t position = 0;
  bool nested = false;  // inside the embed at `position`
  // Where it stands inside that embed's content (an inline content control), first step first;
  // none or empty: not placed by path.
  std::optional<std::vector<uint32_t>> path;
  const session::PackageOnlyItem* item = nullptr;
};

struct StoryState {
  DocumentHandle document;
  std::string story_id;
  std::shared_ptr<const std::string> source_part;  // the package part, none when unknown
  // The style id the block walk set for the paragraph it walks; read by the field export.
  std::optional<std::string> current_paragraph_style;
  std::optional<structured::Anchor> anchor_override;
  // Set by the block walk for one paragraph or block embed at a time.
  std::optional<structured::Anchor> paragraph_override;

  std::shared_ptr<const StoryProjection> accepted;
  // The accepted projection itself in the accepted view.
  std::shared_ptr<const StoryProjection> original;
  // None when `streamed` holds the story: its walk reads the items a window at a time.
  std::shared_ptr<const edit::StoryContent> items;
  // The story's text when no read holds its items whole: the projections were made from the items
  // as the document handed them out, and the walk reads them again a window of paragraphs at a
  // time, so that a long story's items never stand whole beside its projection.
  std::optional<crdt::Text> streamed;
  // The items when read for this walk alone (no read kept them): the walk lets each segment's
  // text go once it is behind every reader.
  edit::StoryContent* own_items = nullptr;
  // The projections when they were made for this walk alone (the cache held neither): the walk
  // lets each paragraph's detail go once it is behind it. The original only when it is not the
  // accepted one.
  StoryProjection* own_accepted = nullptr;
  StoryProjection* own_original = nullptr;

  // By paragraph id (or, for a block embed, its "blockId", else its "story").
  std::unordered_map<std::string, FieldRoute> field_result_membership;
  // The paragraphs that open them, with their ids: the walk of a long story has let go of an
  // opener's projection by the time the last paragraphs of its result are walked.
  std::unordered_map<uint64_t, std::string> field_result_openers;
  std::map<std::pair<uint64_t, uint64_t>, structured::Anchor> field_result_anchors;  // filled by the inline walk

  // Under the id of the block that followed them; `omitted_order` keeps the keys in the order
  // the source block list records them, so what is left at the end is reported in that order.
  std::unordered_map<std::string, std::vector<OmittedBlock>> omitted_source_blocks;
  std::vector<std::string> omitted_order;
  // By paragraph id, in source-record order; the inline walk takes its paragraph's list out.
  std::unordered_map<std::string, std::vector<PackageOnlyInline>> package_only_items;
  // Break embeds a package-only item or their paragraph already stands for.
  std::unordered_set<uint32_t> placed_embeds;
  std::unordered_set<std::string> duplicate_paragraph_ids;

  // A story of a scratch editing document: its package grids and source records.
  const session::ScratchStory* scratch = nullptr;
  // The move set of `read_revision`: the scratch seeding's, else the session's, else none.
  const MoveKeys* move_keys = nullptr;
  // The list-marker counters of the top-level story, shared by its nested walks.
  ListMarkerState* markers = nullptr;

  // Set only when reading stopped at the position limit.
  std::unordered_set<std::string> unread_ids;
  uint32_t read_end = kNoPositionLimit;

  // The paragraph override when set, else the caller's anchor override.
  const std::optional<structured::Anchor>& current_anchor_override() const {
    return paragraph_override ? paragraph_override : anchor_override;
  }
};

// A story its caller has found, and may have read and projected in the accepted view already
// (a table cell's, whose anchor needs its paragraphs): handed on, none of it is looked up,
// read or projected again.
struct FoundStory {
  std::optional<crdt::Text> text;
  // Both or neither; the projection is the whole story's.
  std::shared_ptr<const edit::StoryContent> items;
  std::shared_ptr<const StoryProjection> accepted;
  // The items when read for the one walk of the story (no read kept them), which it may thin.
  edit::StoryContent* own_items = nullptr;
  // The caller found the text within the read budget, which nothing has counted against since,
  // and within the positions: a nested walk need not measure it again.
  bool fits_read_budget = false;
};

struct StoryOpening {
  DocumentHandle document;
  std::string story_id;
  const session::ScratchStory* scratch = nullptr;
  std::optional<structured::Anchor> anchor_override;
  std::shared_ptr<const std::string> source_part;
  ListMarkerState* markers = nullptr;
  uint32_t position_limit = kNoPositionLimit;
  // What the caller has found of the story already; the rest is looked up here.
  FoundStory found;
  // A top-level story is walked once per pass: a view the cache does not hold yet is projected
  // for this walk alone rather than kept in the cache for the whole export.
  bool walked_once = false;
};

// None when the story does not exist (the block walk reports it). Held by pointer so that a
// chain of nested walks keeps its large state off the stack. The opening's id, part and anchor
// override are taken only by a state made: a caller's opening refused still holds them.
std::unique_ptr<StoryState> open_story(WalkContext& ctx, StoryOpening&& opening);

// open_story into `room`: a state it holds already, of the same document and done with, is set
// again in its place rather than made anew (a table's cells are opened one after another). None,
// and `room` as it was, when the story does not exist.
StoryState* open_story_in(WalkContext& ctx, StoryOpening&& opening, std::unique_ptr<StoryState>& room);

}  // namespace qmd::structured_export
