// Story seeding on arbitrary JSON read through the order-keeping reader: {"blocks", "breaks",
// "trailing", "groups"} with the style members the seeding inputs share. Every story id must be
// new, every range lie inside its story, and every break embed record point at a break embed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "seeding/json_lookup.hpp"
#include "seeding/story_block_seeding.hpp"
#include "seeding_input.hpp"
#include "registry.hpp"

namespace qmd::fuzz::seeding_stories_fuzz {
namespace {

namespace seeding = qmd::seeding;

// Walks the segments adding up their widths and matches only where one begins: with widths 3 and
// 1, offsets 0 and 3 find a segment, while 2 (inside the first) and 4 (the end) give null.
const seeding::SeededSegment* segment_at(const seeding::SeededStory& story, uint32_t offset) {
  // Wider than the 32-bit offset, so that a long sum cannot wrap round and match a small offset by
  // accident.
  uint64_t position = 0;
  for (const seeding::SeededSegment& s : story.segments) {
    if (position == offset) return &s;
    position += seeding::segment_units(s);
  }
  return nullptr;
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  auto in = qmd::fuzzing::read_seeding_input(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!in) return 0;
  const qmd::json::Value& v = in->value;
  seeding::SeedContext context = seeding::new_seed_context(in->context);
  context.field_order_texts = std::make_shared<const seeding::FieldOrderTexts>(in->table);
  context.source_paths["body"] = {seeding::source_step::Body{}};
  const seeding::StoryBlockOptions options{.break_embeds = seeding::is_truthy(seeding::member(v, "breaks")),
                                           .trailing_paragraph = seeding::is_truthy(seeding::member(v, "trailing")),
                                           .range_groups = seeding::is_truthy(seeding::member(v, "groups"))};
  const qmd::json::Value* blocks = seeding::member(v, "blocks");
  // Without a "blocks" member the whole value stands in as the block list, so a bare JSON array is
  // a useful input too.
  seeding::seed_story_blocks(context, "body", seeding::elements_of(blocks != nullptr ? blocks : &v), options);

  std::set<std::string, std::less<>> ids;
  for (seeding::SeededStory& story : context.stories) {
    // A set insert reports false for an id already held, which is how a repeated story id is
    // caught.
    if (!ids.insert(story.story_id).second) std::abort();
    const uint32_t length = seeding::story_length(story);
    for (const seeding::RangeGroup& group : story.range_groups) {
      for (const seeding::StoryRange& r : group.ranges) {
        // Empty ranges and ranges that reach exactly to the story's end both pass.
        if (r.start > r.end || r.end > length) std::abort();
      }
    }
  }
  for (const seeding::BreakEmbedRecord& record : context.working.break_embeds) {
    const seeding::SeededStory* story = nullptr;
    for (const seeding::SeededStory& s : context.stories) {
      // The loop above has already aborted on repeated ids, so at most one story can match here.
      if (s.story_id == record.story_id) story = &s;
    }
    const seeding::SeededSegment* s = story != nullptr ? segment_at(*story, record.offset) : nullptr;
    // The null and text tests must come first, since only a segment that is not text is asked for
    // its embed. A record naming no known story arrives here as null and aborts as well.
    if (s == nullptr || s->is_text() || (s->embed().kind != "pageBreak" && s->embed().kind != "columnBreak")) std::abort();
  }
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::seeding_stories_fuzz
