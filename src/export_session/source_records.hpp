// What a story held in the package that the editing document does not show: its blocks with
// the raw XML ones as gaps, the inline items seeding left out of its paragraphs, and its page
// and column break embeds, each with a position that follows edits.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "export_session/moving_position.hpp"
#include "seeding/seed_context.hpp"
#include "structured/content.hpp"

namespace qmd::session {

// A block kept only as raw XML.
struct SourceGap {
  std::string element_kind;  // the qualified name of its first element, or "rawXml"
  std::optional<structured::Anchor> anchor;
  friend bool operator==(const SourceGap&, const SourceGap&) = default;
};

// A paragraph id, table key or block-control story id of a block the editing document holds,
// or a gap.
using SourceBlock = std::variant<std::string, SourceGap>;

// When a package-only break is placed.
namespace placement {
struct Always {
  friend bool operator==(const Always&, const Always&) = default;
};
// Only while the paragraph's end keeps a truthy "pageBreakBeforeRun".
struct WhilePageBreakBeforeRun {
  friend bool operator==(const WhilePageBreakBeforeRun&, const WhilePageBreakBeforeRun&) = default;
};
// Only while a break embed still stands where this break record's embed was written.
struct WhileBreakEmbed {
  uint64_t break_record = 0;  // in the story's break records
  MovingPosition position;
  friend bool operator==(const WhileBreakEmbed&, const WhileBreakEmbed&) = default;
};
}  // namespace placement
using PlacementRule = std::variant<placement::Always, placement::WhilePageBreakBeforeRun, placement::WhileBreakEmbed>;

struct UnsupportedElement {
  std::string name;
  friend bool operator==(const UnsupportedElement&, const UnsupportedElement&) = default;
};

struct PackageBreak {
  seeding::BreakKind kind = seeding::BreakKind::page;
  std::optional<seeding::RevisionMark> revision;
  PlacementRule placement;
  friend bool operator==(const PackageBreak&, const PackageBreak&) = default;
};

struct PackageOnlyItem {
  std::variant<UnsupportedElement, PackageBreak> item;
  MovingPosition position;
  // The item lies inside the embed (an inline content control) at its position, at `path`
  // when the path is known.
  bool inside_embed = false;
  std::optional<std::vector<uint32_t>> path;
  friend bool operator==(const PackageOnlyItem&, const PackageOnlyItem&) = default;
};

// A page or column break embed seeding wrote between paragraphs' content.
struct BreakEmbedSource {
  MovingPosition position;
  std::string paragraph_id;
  friend bool operator==(const BreakEmbedSource&, const BreakEmbedSource&) = default;
};

struct StorySourceRecords {
  // Empty for a story without raw XML: its blocks are then exactly those it holds.
  std::vector<SourceBlock> blocks;
  // By paragraph id; each paragraph's items in seeding order.
  std::map<std::string, std::vector<PackageOnlyItem>, std::less<>> package_only_items;
  std::vector<BreakEmbedSource> break_records;
  // Break records placed only through an item's rule, never on their own.
  std::set<uint64_t> leave_aside;
  friend bool operator==(const StorySourceRecords&, const StorySourceRecords&) = default;
};

using SourceRecordsByStory = std::map<std::string, StorySourceRecords, std::less<>>;

// Each position seeding recorded, anchored: one per anchor record and one per break-embed
// record of the working block, in its order, and the same positions by story id.
struct SeededPositions {
  std::vector<MovingPosition> anchors;
  std::vector<MovingPosition> break_embeds;
  std::map<std::string, std::vector<MovingPosition>, std::less<>> by_story;
};

// In one read transaction of `doc`, after the stories were written.
SeededPositions anchor_seeded_positions(const edit::EditingDoc& doc, const seeding::SeedWorkingBlock& working);

// The records of every story the working block says anything of. `raw_block_anchors` answers
// each gap by its ordinal among its story's raw blocks; none gives gaps without anchors.
SourceRecordsByStory build_source_records(
    const seeding::SeedWorkingBlock& working, const SeededPositions& positions,
    const std::map<std::string, std::vector<std::optional<structured::Anchor>>, std::less<>>* raw_block_anchors);

}  // namespace qmd::session
