// What a paragraph of a story becomes under the export's revision view: an unsupported "w:p"
// block when a tracked change stands in the way, otherwise its style id, heading data and list
// data, which make it a paragraph, a heading or a list item.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "crdt/value.hpp"
#include "structured/content.hpp"
#include "structured_export/list_marker.hpp"
#include "structured_export/story_projection.hpp"
#include "structured_export/walk_context.hpp"

namespace qmd::session {
class SessionData;
}  // namespace qmd::session

namespace qmd::structured_export {

struct MarkChanges {
  bool inserted = false;
  bool deleted = false;
};

// One paragraph as the story walk sees it: its projections under both views (the original one
// only outside the accepted view) and the tracked changes of its mark and of the mark before it.
struct ParagraphInput {
  std::string_view story_id;
  const ParagraphProjection& accepted;
  const ParagraphProjection* accepted_previous = nullptr;
  const ParagraphProjection* original = nullptr;
  MarkChanges mark;
  std::optional<MarkChanges> previous_mark;  // none for the story's first paragraph
};

struct ParagraphClass {
  std::optional<std::string> style_id;
  std::optional<structured::HeadingInfo> heading;
  std::optional<structured::ListInfo> list;
};

using Classification = std::variant<ParagraphClass, structured::Block>;

// Counts list items in `markers` and queues the paragraph's diagnostics in the walk context.
Classification classify_paragraph(WalkContext& ctx, const ParagraphInput& paragraph, const structured::Anchor& anchor,
                                  ListMarkerState& markers);

// Reports the message as an "unsupported-revision" warning and gives the element's block.
structured::Block unsupported_paragraph_block(WalkContext& ctx, const structured::Anchor& anchor, std::string element,
                                              std::string message);

// Null, undefined, a missing key and a missing current map all count as no value.
bool formatting_value_differs(const crdt::ValueMap& earlier, const crdt::ValueMap* current, std::string_view key);

struct HeadingInputs {
  std::optional<double> direct;
  std::optional<double> recorded;
};
// Levels given as numbers only: a text "outlineLevel" does not count here.
HeadingInputs heading_inputs(AttributeLookup mark);

std::optional<structured::HeadingInfo> resolve_heading(std::optional<double> direct, std::optional<double> recorded,
                                                       const std::optional<std::string>& style_id,
                                                       const session::SessionData* session);

}  // namespace qmd::structured_export
