#include "structured_export/story_state.hpp"

namespace qmd::structured_export {

std::unique_ptr<StoryState> open_story(WalkContext&, StoryOpening) { return nullptr; }

}  // namespace qmd::structured_export
