// Where hard page and column breaks stand among the content that shows: one scan of paragraph
// content, so the paragraph attributes, the break records and the story's break blocks count
// the same breaks.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "json/value.hpp"

namespace qmd::seeding {

enum class ContentMarker : uint8_t { visible, page_break, column_break };

// "visible", "pageBreak", "columnBreak".
std::string_view content_marker_text(ContentMarker marker);

// Appends one marker per piece of content of `items` (paragraph content, or the content of a
// container inside it), in document order.
void collect_content_markers(std::span<const json::Value> items, std::vector<ContentMarker>& markers);

// Appends the markers of one run's content.
void collect_run_markers(const json::Value& run, std::vector<ContentMarker>& markers);

}  // namespace qmd::seeding
