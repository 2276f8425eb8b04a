// The record every story seeding step works in: the document-level inputs each step consults
// (styles, theme, field-order texts, compatibility mode) and where a story's source lies.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "json/value.hpp"
#include "seeding/break_records.hpp"
#include "seeding/paragraph_formatting.hpp"
#include "seeding/paragraph_seeding.hpp"
#include "seeding/seeded_segment.hpp"

namespace qmd::seeding {

class DirectForms;
class DirectLooks;
class TableCellLooks;

// The styles of a seeding context; its paragraph overlay is the current cell's conditional
// paragraph properties while a table cell's story is seeded.
using SeedStyles = StyleContext;

// From a record's compact text with sorted members to the same record's text in field order.
using FieldOrderTexts = FormattingKeyTable;

// One step of a story's source path.
namespace source_step {
struct Body {
  friend bool operator==(const Body&, const Body&) = default;
};
struct Comment {
  std::string id;
  friend bool operator==(const Comment&, const Comment&) = default;
};
struct Note {
  std::string id;
  std::string kind;  // "footnote" or "endnote"
  friend bool operator==(const Note&, const Note&) = default;
};
struct Block {
  uint64_t index = 0;
  friend bool operator==(const Block&, const Block&) = default;
};
struct Row {
  uint64_t index = 0;
  friend bool operator==(const Row&, const Row&) = default;
};
struct Cell {
  uint64_t index = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};
struct Sdt {
  friend bool operator==(const Sdt&, const Sdt&) = default;
};
}  // namespace source_step

using SourceStep = std::variant<source_step::Body, source_step::Comment, source_step::Note, source_step::Block,
                                source_step::Row, source_step::Cell, source_step::Sdt>;

// A stretch of a story in UTF-16 units, an embed counting one.
struct StoryRange {
  uint32_t start = 0;
  uint32_t end = 0;
  friend bool operator==(const StoryRange&, const StoryRange&) = default;
};

// The stretches of a story that the segments of one comment cover.
struct RangeGroup {
  std::string key;
  std::vector<StoryRange> ranges;
  friend bool operator==(const RangeGroup&, const RangeGroup&) = default;
};

// One story as seeding leaves it: its segments in order and, once computed, its range groups.
struct SeededStory {
  std::string story_id;
  std::vector<SeededSegment> segments;
  std::vector<RangeGroup> range_groups;
  // How many leading segments `length` covers: the length is brought up to date incrementally.
  uint64_t counted_segments = 0;
  uint32_t length = 0;
};

// A raw XML block of a story whose source is known; it has no segment in the story.
struct RawBlockRecord {
  std::string story_id;
  std::vector<SourceStep> source_path;  // the story's own path, then the block
  std::string xml;
  // Its entry in the story's list of raw element names.
  uint64_t name_position = 0;
  friend bool operator==(const RawBlockRecord&, const RawBlockRecord&) = default;
};

// Who a paragraph is and where it came from.
struct ParagraphRecord {
  std::string top_story_id;  // the top-level story, also for paragraphs of cells and controls
  std::string key;
  std::optional<std::string> source_para_id;
  std::optional<uint32_t> source_ordinal;
  bool given_blocks = true;
  friend bool operator==(const ParagraphRecord&, const ParagraphRecord&) = default;
};

// A page or column break embed of a story.
struct BreakEmbedRecord {
  std::optional<std::string> note;  // not set by story seeding
  std::string story_id;
  uint32_t offset = 0;
  std::string paragraph_key;
  friend bool operator==(const BreakEmbedRecord&, const BreakEmbedRecord&) = default;
};

// Where an anchored element or a break stands in its story.
namespace anchor_placement {
struct None {
  friend bool operator==(const None&, const None&) = default;
};
// The paragraph's own leading page break, which has no embed.
struct LeadingPageBreak {
  friend bool operator==(const LeadingPageBreak&, const LeadingPageBreak&) = default;
};
// The break embed at this index of the working block's break-embed records.
struct BreakEmbed {
  uint64_t index = 0;
  friend bool operator==(const BreakEmbed&, const BreakEmbed&) = default;
};
}  // namespace anchor_placement
using AnchorPlacement =
    std::variant<anchor_placement::None, anchor_placement::LeadingPageBreak, anchor_placement::BreakEmbed>;

struct AnchorRecord {
  AnchorPlacement placement;
  std::optional<std::string> note;  // not set by story seeding
  std::string story_id;             // the story seeded, nested or not
  uint32_t offset = 0;
  std::string paragraph_key;
  // An element no segment shows, or a page or column break outside any field.
  std::variant<ElementAnchor, BreakRecord> origin;
  friend bool operator==(const AnchorRecord&, const AnchorRecord&) = default;
};

enum class VerticalMerge : uint8_t { none, restart, continuation };

// A table's cell geometry, for placing cells, spans and merges without the model.
struct TableStructureCell {
  std::optional<std::string> story_id;  // none for a cell that continues a vertical merge
  uint32_t start_column = 0;            // counted from the row's start, its gridBefore included
  uint32_t span = 1;
  bool visible = false;
  VerticalMerge vertical_merge = VerticalMerge::none;
  friend bool operator==(const TableStructureCell&, const TableStructureCell&) = default;
};

struct TableStructureRow {
  std::vector<TableStructureCell> cells;
  uint32_t grid_before = 0;
  uint32_t grid_after = 0;
  friend bool operator==(const TableStructureRow&, const TableStructureRow&) = default;
};

struct TableStructure {
  std::vector<TableStructureRow> rows;
  uint32_t column_count = 0;
  friend bool operator==(const TableStructure&, const TableStructure&) = default;
};

// One block of a story holding raw XML: a raw block, a paragraph with its own id, or neither.
namespace block_identity {
struct Raw {
  friend bool operator==(const Raw&, const Raw&) = default;
};
struct None {
  friend bool operator==(const None&, const None&) = default;
};
}  // namespace block_identity
using BlockIdentity = std::variant<block_identity::Raw, block_identity::None, std::string>;

// Whether a paragraph stood in the story's blocks, and at which index.
struct BlockOrigin {
  bool real = false;
  uint64_t index = 0;
  friend bool operator==(const BlockOrigin&, const BlockOrigin&) = default;
};

// What story seeding leaves for the exports and the source locator; moved out whole once the
// top-level stories are seeded.
struct SeedWorkingBlock {
  std::vector<AnchorRecord> anchors;
  std::vector<RawBlockRecord> raw_blocks;
  std::vector<BreakEmbedRecord> break_embeds;
  std::map<std::string, std::vector<std::string>, std::less<>> raw_element_names;
  // The key of every block, none for a raw one; only for stories holding raw XML.
  std::map<std::string, std::vector<std::optional<std::string>>, std::less<>> block_keys;
  std::map<std::string, TableStructure, std::less<>> table_layouts;
  std::set<std::string, std::less<>> move_keys;
  std::map<std::string, json::Value, std::less<>> reserved_first;
  std::map<std::string, json::Value, std::less<>> reserved_second;
  std::map<std::string, std::vector<BlockOrigin>, std::less<>> block_origins;
};

// What "no compatibility mode" is stored as: the mode a document without settings runs in.
inline constexpr uint8_t kDefaultCompatibilityMode = 12;

struct SeedContext {
  // Every story seeded, nested cell and control stories after the story that holds them.
  std::vector<SeededStory> stories;
  // The top-level story being seeded; paragraphs in cells and content controls carry it too.
  std::string current_story_id;
  SeedStyles styles;
  std::optional<json::Value> theme;
  // Shared read-only between the body's context and the comments' context.
  std::shared_ptr<const FieldOrderTexts> field_order_texts;
  std::map<std::string, std::vector<SourceStep>, std::less<>> source_paths;
  uint8_t compatibility_mode = kDefaultCompatibilityMode;
  std::vector<ParagraphRecord> paragraphs;
  SeedWorkingBlock working;
  // The identity of every block, only for stories holding raw XML.
  std::map<std::string, std::vector<BlockIdentity>, std::less<>> paragraph_ids;
  // (story id, paragraph key) of the paragraphs holding a run with tracked property changes.
  std::set<std::pair<std::string, std::string>, std::less<>> tracked_run_formatting;
  // Whether a long story's paragraphs are seeded ahead, in pieces on several threads; without,
  // each is seeded as it is met. The stories are the same either way.
  bool paragraphs_ahead = true;
  // What the road from the model reads of the paragraphs inside the tables of the window being
  // seeded; set only while a story whose source has them is seeded.
  const DirectForms* direct_forms = nullptr;
  // The run looks and pilcrows of the paragraphs this context seeds one at a time, shared by
  // every story: its keys hold whatever differs between stories under one style table.
  std::shared_ptr<DirectLooks> direct_looks;
  // The attribute maps of the table cells met last, shared by every table this context seeds from
  // the model (table_block_seeding.cpp).
  std::shared_ptr<TableCellLooks> table_cell_looks;
  // Set while a story with a drain (story_drain.hpp) is seeded: the cell and control stories
  // seeded inside it are made into their content by that drain once complete, and nothing else
  // reads their segments, so their paragraphs are seeded as the drained story's own are.
  bool inside_drain = false;
  // Whether each paragraph's record (`paragraphs`) and each block's origin
  // (SeedWorkingBlock::block_origins) are made: a session opened on a body made into its content
  // as it is seeded reads neither, and they were a record and a look-up of the story's list for
  // every paragraph of the document.
  bool block_records = true;
};

// A context with nothing seeded yet, no theme, no field-order texts and mode 12.
SeedContext new_seed_context(SeedStyles styles);

// The id of the first style, in ascending id order, whose "type" is `type_name` exactly and
// whose "default" is set.
std::optional<std::string> find_default_style(const SeedStyles& styles, std::string_view type_name);

}  // namespace qmd::seeding
