#include "structured_export/story_walk.hpp"

namespace qmd::structured_export {

void walk_story(WalkContext& ctx, const StoryWalk& walk) {
  (void)walk;
  if (!ctx.pending.empty() && !ctx.stopped) flush_diagnostics(ctx);
}

}  // namespace qmd::structured_export
