// A story's blocks, in the model's JSON form, seeded into one story of segments: paragraphs end
// in pilcrow embeds, tables and block content controls stand as one embed each and get stories
// of their own, raw XML blocks stay out of the text and are only recorded.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "json/value.hpp"
#include "seeding/seed_context.hpp"

namespace qmd::seeding {

struct DirectParagraph;
class DirectForms;
class DirectLooks;

class StoryDrain;

struct StoryBlockOptions {
  // Page and column breaks of paragraphs become embeds of their own around the paragraph.
  bool break_embeds = false;
  // A synthetic paragraph closes a story whose last block is a table or a block control.
  bool trailing_paragraph = false;
  // The comment ranges of the story are gathered once its blocks are seeded.
  bool range_groups = false;
  // The story's segments, and the stories seeded inside it, are made into their content for the
  // editing document as its blocks are seeded, a batch at a time (story_drain.hpp).
  StoryDrain* drain = nullptr;
};

// The running numbers of a story's block keys.
struct BlockCounters {
  uint64_t paragraphs = 0;
  uint64_t tables = 0;
  uint64_t others = 0;
};

// Block index of a table in its story to the key of the field whose result covers it.
using FieldResultBlockMap = std::map<uint64_t, std::string>;

// A story's blocks as seeding reads them: in order, a window of values at a time, each value
// seeded once and then no longer needed; a block past the window is asked for only for its key.
class StoryBlockSource {
 public:
  virtual ~StoryBlockSource() = default;
  virtual size_t size() const = 0;
  // The values of the blocks from `first` on, at least one, valid until the next window; the
  // previous window's values are no longer read. Fails only as making the values does.
  virtual Result<std::span<const json::Value>, std::string> window(size_t first) = 0;
  // The value of block `index`, past the current window or inside it, for its key and type;
  // valid until the next call of either.
  virtual const json::Value& ahead(size_t index) = 0;
  // What the road from the model reads of block `index` of the current window, when that block
  // is a paragraph it covers; its value is then its form without runs, or null for a paragraph
  // without a form of its own (DirectParagraph::formless). Valid until the next window.
  virtual const DirectParagraph* direct(size_t /*index*/) const { return nullptr; }
  // What the road from the model reads of the paragraphs inside the current window's tables.
  virtual const DirectForms* direct_forms() const { return nullptr; }
};

// Blocks already in their JSON form, all in one window.
class HeldBlocks final : public StoryBlockSource {
 public:
  explicit HeldBlocks(std::span<const json::Value> blocks) : blocks_(blocks) {}
  size_t size() const override { return blocks_.size(); }
  Result<std::span<const json::Value>, std::string> window(size_t first) override { return blocks_.subspan(first); }
  const json::Value& ahead(size_t index) override { return blocks_[index]; }

 private:
  std::span<const json::Value> blocks_;
};

// Appends the story and every cell and control story inside it to `context.stories`. An empty
// block list seeds one synthetic paragraph. Never fails.
void seed_story_blocks(SeedContext& context, std::string story_id, std::span<const json::Value> blocks,
                       StoryBlockOptions options);

// The same from a source whose windows are made as they are reached; fails only as the source
// does, leaving the context part-seeded.
Status<std::string> seed_story_blocks(SeedContext& context, std::string story_id, StoryBlockSource& blocks,
                                      StoryBlockOptions options);

// The block's key (a paragraph's own "paraId" or "{story}:p{n}", "{story}:t{n}", "{story}:sdt{n}";
// none for raw XML), advancing the counters.
std::optional<std::string> block_key(BlockCounters& counters, std::string_view story_id, const json::Value& block);

// The comment groups of a story (SeededStory::range_groups), gathered from its segments in order:
// one group per comment, holding the stretches its segments cover.
class RangeGroupGatherer {
 public:
  void add(const SeededSegment& segment);
  // Past `units` of the story that no comment covers.
  void skip(uint64_t units) { position_ = saturating_units(uint64_t{position_} + units); }
  std::vector<RangeGroup> take() && { return std::move(groups_); }

 private:
  std::map<std::string, size_t, std::less<>> group_of_;
  std::vector<RangeGroup> groups_;
  uint32_t position_ = 0;
};

// The story units a segment takes: a text's UTF-16 units, one for any embed.
uint32_t segment_units(const SeededSegment& segment);

// The story's length in UTF-16 units, an embed counting one; counts only the segments appended
// since the last call.
uint32_t story_length(SeededStory& story);

}  // namespace qmd::seeding
