#include "seeding/story_drain.hpp"

#include <span>
namespace qmd::seeding {

void StoryDrain::fail(size_t story_index, std::string message) {
  if (builds(story_index)) failure_.emplace(story_index, std::move(message));
}

void StoryDrain::count(const SeededStory& story) {
  if (sources_ == nullptr) return;
  // The drained stories are one top-level story and those inside it: no two claim one part.
  add_story_controls(std::span<const SeededStory>(&story, 1), *sources_, counts_);
}

void StoryDrain::drain(SeedContext& context, size_t story_index) {
  if (!started_) {
    started_ = true;
    own_ = story_index;
    next_nested_ = story_index + 1;
  }
  {
    SeededStory& story = context.stories[story_index];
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
  for (; next_nested_ < context.stories.size(); ++next_nested_) {
    SeededStory& nested = context.stories[next_nested_];
    (void)story_length(nested);
    nested.counted_segments = 0;
    count(nested);
    if (builds(next_nested_)) {
      // What build_fresh_story gives the story, its segments read where they stand.
      FreshStoryBuilder builder;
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
