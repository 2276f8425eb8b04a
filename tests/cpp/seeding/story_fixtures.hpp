// Stories seeded in the tests: a context whose top-level story is the one seeded, with a source
// path, so that every record that needs one is made.
#pragma once

#include <string>
#include <string_view>

#include "seeding/story_block_seeding.hpp"
#include "json_values.hpp"

namespace qmd::seeding::testing {

inline SeedContext seed_blocks(std::string_view blocks, StoryBlockOptions options, SeedStyles styles = {},
                               const std::string& story_id = "body") {
  SeedContext context = new_seed_context(std::move(styles));
  context.current_story_id = story_id;
  context.source_paths[story_id] = {source_step::Body{}};
  const json::Value v = parsed(blocks);
  seed_story_blocks(context, story_id, v.as_array(), options);
  return context;
}

}  // namespace qmd::seeding::testing
