#include "seeding/story_drain.hpp"

#include <algorithm>
#include <span>
#include <string_view>

namespace qmd::seeding {

void StoryDrain::fail(size_t story_index, std::string message) {
  if (builds(story_index)) failure_.emplace(story_index, std::move(message));
}

namespace {

// Whether any segment is a control's embed, the only segments add_story_controls counts.
bool holds_control(const SeededStory& story) {
  return std::any_of(story.segments.begin(), story.segments.end(), [](const SeededSegment& segment) {
    if (segment.is_text()) return false;
    const std::string_view kind = segment.embed().kind;
    return kind == "sdt" || kind == "blockSdt";
  });
}

}  // namespace

void StoryDrain::count(const SeededStory& story) {
  // A batch or a cell without a control counts nothing: the story's part is not looked up for it.
  if (sources_ == nullptr || !holds_control(story)) return;
  // The drained stories are one top-level story and those inside it: no two claim one part.
  add_story_controls(std::span<const SeededStory>(&story, 1), *sources_, counts_);
}

namespace {

// Room for the pieces the blocks left would make at the rate of those seeded, at most this many a
// block: a hostile story's first blocks may hold far more runs than its later ones.
constexpr size_t kMostPiecesPerBlock = 8;

size_t projected_pieces(size_t pieces, size_t blocks_seeded, size_t blocks) {
  if (blocks_seeded == 0 || blocks <= blocks_seeded) return 0;
  const size_t left = blocks - blocks_seeded;
  // A sixteenth more, so that a story a little denser later on still fits.
  const double at_rate = static_cast<double>(pieces) / static_cast<double>(blocks_seeded) *
                         static_cast<double>(left) * (17.0 / 16.0);
  const double most = static_cast<double>(kMostPiecesPerBlock) * static_cast<double>(left);
  return pieces + static_cast<size_t>(std::min(at_rate, most));
}

}  // namespace

void StoryDrain::start(size_t story_index) {
  if (started_) return;
  started_ = true;
  own_ = story_index;
  next_nested_ = story_index + 1;
}

void StoryDrain::take_own_segments(SeedContext& context, size_t story_index) {
  start(story_index);
  SeededStory& story = context.stories[story_index];
  if (story.segments.empty()) return;
  // The length stays what the segments gave; those appended later count from nothing.
  (void)story_length(story);
  story.counted_segments = 0;
  for (const SeededSegment& segment : story.segments) own_groups_.add(segment);
  count(story);
  if (builds(story_index)) {
    if (auto added = own_builder_.add(story.segments); !added.ok()) fail(story_index, std::move(added).error());
  }
  // The room stays for the next batch, which is of the same size: the batch's segments are
  // then made where the last ones stood, still in cache, and never moved as the list grows.
  story.segments.clear();
}

ReadyPilcrow& StoryDrain::fed_pilcrow(const std::shared_ptr<const PilcrowShape>& shape) {
  // Most paragraphs share their shape with the one before: no count is taken and given back.
  if (fed_.shape != shape) fed_.shape = shape;
  fed_.runs = false;
  fed_.named.clear();
  fed_.failed.reset();
  fed_.para_id.clear();
  fed_.source_para_id.reset();
  return fed_;
}

void StoryDrain::end_fed(SeedContext& context, size_t story_index, ReadyPilcrow& pilcrow) {
  // The pilcrow's unit after the texts'.
  const uint64_t units = fed_units_ + 1;
  fed_units_ = 0;
  SeededStory& story = context.stories[story_index];
  story.length = saturating_units(uint64_t{story.length} + units);
  own_groups_.skip(units);
  if (!builds(story_index)) return;
  if (auto added = own_builder_.add_pilcrow(pilcrow); !added.ok()) fail(story_index, std::move(added).error());
}

void StoryDrain::drain(SeedContext& context, size_t story_index, size_t blocks_seeded, size_t blocks) {
  take_own(context, story_index);
  if (builds(story_index)) own_builder_.reserve_pieces(projected_pieces(own_builder_.pieces(), blocks_seeded, blocks));
  // Room for every story completed since the last call at once, still doubling past it: a list
  // grown one story at a time moved each story's content several times, a table's cells being
  // most of a document's stories.
  if (const size_t needed = nested_.size() + (context.stories.size() - std::min(next_nested_, context.stories.size()));
      needed > nested_.capacity())
    nested_.reserve(std::max(needed, 2 * nested_.capacity()));
  for (; next_nested_ < context.stories.size(); ++next_nested_) {
    SeededStory& nested = context.stories[next_nested_];
    (void)story_length(nested);
    nested.counted_segments = 0;
    count(nested);
    if (builds(next_nested_)) {
      // What build_fresh_story gives the story, its segments read where they stand, by one builder
      // made again for each story.
      if (nested_builder_) {
        nested_builder_->renew();
      } else {
        nested_builder_.emplace(RunRecords::exported);
      }
      FreshStoryBuilder& builder = *nested_builder_;
      auto built = [&]() -> Result<FreshStoryContent, std::string> {
        QMD_TRY(builder.add(nested.segments));
        return builder.finish(nested.story_id, nested.range_groups);
      }();
      if (built.ok()) {
        nested_.push_back(std::move(built).value());
      } else {
        fail(next_nested_, std::move(built).error());
      }
    }
    std::vector<SeededSegment>().swap(nested.segments);
  }
}

void StoryDrain::finish(SeedContext& context, size_t story_index, bool range_groups) {
  drain(context, story_index);
  SeededStory& story = context.stories[story_index];
  std::vector<SeededSegment>().swap(story.segments);
  if (range_groups) story.range_groups = std::move(own_groups_).take();
  if (!builds(story_index)) return;
  auto content = own_builder_.finish(story.story_id, story.range_groups);
  if (content.ok()) {
    own_content_ = std::move(content).value();
  } else {
    fail(story_index, std::move(content).error());
  }
}

DrainedStories StoryDrain::take() && {
  DrainedStories out;
  out.first = own_;
  out.failure = std::move(failure_);
  out.control_counts = std::move(counts_);
  if (!started_ || !own_content_) return out;
  const size_t built = out.failure ? out.failure->first - own_ : 1 + nested_.size();
  out.built.reserve(built);
  out.built.push_back(std::move(*own_content_));
  for (size_t i = 0; i + 1 < built; ++i) out.built.push_back(std::move(nested_[i]));
  return out;
}

}  // namespace qmd::seeding
