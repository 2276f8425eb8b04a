#pragma once
// The export request of the structured-export benchmarks: every story, with room for the largest
// generated document's content.
#include <vector>

#include "structured_export/structured_export.hpp"

inline qmd::structured_export::ExportRequest every_story_request() {
  using qmd::structured::StoryCategory;
  qmd::structured_export::ExportRequest request;
  request.stories = std::vector<StoryCategory>{StoryCategory::body,      StoryCategory::headers,
                                               StoryCategory::footers,   StoryCategory::footnotes,
                                               StoryCategory::endnotes,  StoryCategory::comments};
  request.max_bytes = 67108864;
  return request;
}
