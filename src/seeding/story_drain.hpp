// A long story made into its content for the editing document while it is seeded: its segments
// a batch of blocks at a time, and the stories seeded inside it whole once complete, so that the
// seeded segments of the whole story never stand beside its content.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docx_source/story_source_map.hpp"
#include "seeding/control_counts.hpp"
#include "seeding/seed_context.hpp"
#include "seeding/story_block_seeding.hpp"
#include "seeding/story_insertions.hpp"

namespace qmd::seeding {

// What a drain made: the content of the stories from `first` on, in seeding order, as
// build_fresh_story gives each once seeded; their entries in the context keep their ids, lengths
// and range groups, and no segments.
struct DrainedStories {
  size_t first = 0;
  std::vector<FreshStoryContent> built;
  // The first story, in seeding order, whose content fails, with its message: the stories
  // before it are built, and none after it.
  std::optional<std::pair<size_t, std::string>> failure;
  // The controls of the drained stories (count_story_controls), when counted.
  ControlOccurrenceCounts control_counts;
};

class StoryDrain {
 public:
  // The controls are counted with `sources` when given; their segments are gone afterwards.
  explicit StoryDrain(const source::StorySourceMap* sources) : sources_(sources) {}

  // What was seeded since the last call: the segments of the story at `story_index`, still
  // being seeded, and every story after it, each complete. `blocks_seeded` of the story's
  // `blocks` are seeded, when known: the story's pieces are then given room for the rest at the
  // rate of those before, so that the list is not moved again at every doubling.
  void drain(SeedContext& context, size_t story_index, size_t blocks_seeded = 0, size_t blocks = 0);
  // The story at `story_index` is complete; its range groups are set when `range_groups`.
  void finish(SeedContext& context, size_t story_index, bool range_groups);

  DrainedStories take() &&;

  // A paragraph of plain runs of the story at `story_index`, still being seeded, made into its
  // content without segments (seed_direct_paragraph): first what was seeded before it is made
  // so (take_own), then its texts (feed_text), then its pilcrow (fed_pilcrow filled, then
  // end_fed). The story's length and range groups come out as the same paragraph's segments
  // would make them.
  // Inline, as feed_text: they are called for every paragraph and every run, and mostly find
  // nothing to take or only a text to hand on.
  void take_own(SeedContext& context, size_t story_index) {
    if (started_ && context.stories[story_index].segments.empty()) return;
    take_own_segments(context, story_index);
  }
  [[gnu::always_inline]] void feed_text(std::string_view text, const std::shared_ptr<const AttributeShape>& shape,
                                        uint32_t units, bool measured) {
    fed_units_ += units;
    if (!builds(own_)) return;
    if (auto added = own_builder_.add_text(text, shape, units, measured); !added.ok())
      fail(own_, std::move(added).error());
  }
  // The pilcrow of the paragraph fed, emptied of the one before, with `shape`.
  ReadyPilcrow& fed_pilcrow(const std::shared_ptr<const PilcrowShape>& shape);
  // That pilcrow, as filled so far.
  ReadyPilcrow& fed() { return fed_; }
  // The paragraph fed ends in `pilcrow`: fed_pilcrow's, or one of its own filled elsewhere (a
  // paragraph seeded ahead on another core).
  void end_fed(SeedContext& context, size_t story_index, ReadyPilcrow& pilcrow);

 private:
  bool builds(size_t story_index) const { return !failure_ || story_index < failure_->first; }
  void fail(size_t story_index, std::string message);
  void count(const SeededStory& story);
  void start(size_t story_index);
  void take_own_segments(SeedContext& context, size_t story_index);

  const source::StorySourceMap* sources_;
  bool started_ = false;
  size_t own_ = 0;
  size_t next_nested_ = 0;
  // The drained stories are the exports' (seeding::BodyContent::pieces): their pilcrows keep the
  // run records as the exports read them.
  FreshStoryBuilder own_builder_{RunRecords::exported};
  RangeGroupGatherer own_groups_;
  std::optional<FreshStoryContent> own_content_;
  std::vector<FreshStoryContent> nested_;
  std::optional<FreshStoryBuilder> nested_builder_;
  std::optional<std::pair<size_t, std::string>> failure_;
  ControlOccurrenceCounts counts_;
  // The units fed since the last pilcrow, and the pilcrow every fed paragraph fills in turn.
  uint64_t fed_units_ = 0;
  ReadyPilcrow fed_;
};

}  // namespace qmd::seeding
