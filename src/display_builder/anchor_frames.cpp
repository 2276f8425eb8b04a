/*
 * Turns the name of what a drawing is placed against into a start and extent on one axis, one
 * function per axis, using only the arguments given.
 */
#include "display_builder/anchor_frames.hpp"

#include <string_view>

namespace qmd::display_builder {

AnchorFrame horizontal_anchor_frame(const std::optional<std::string>& relative_to, const PageFrame& frame) {
  const std::string_view to = relative_to ? std::string_view(*relative_to) : std::string_view();
  // The origin is the content corner, so the page begins at minus the inset: left_inset 96 and
  // page_width 816 give -96 to 720.
  if (to == "page") return {-frame.left_inset, frame.page_width};
  if (to == "leftMargin") return {-frame.left_inset, frame.left_inset};
  if (to == "rightMargin") return {frame.content_width, frame.left_inset};
  if (to == "character") return {0, 0};
  // An absent name became an empty view, so it lands here with every unlisted name.
  return {0, frame.content_width};
}

AnchorFrame vertical_anchor_frame(const std::optional<std::string>& relative_to, const PageFrame& frame,
                                  double anchor_from_top) {
  const std::string_view to = relative_to ? std::string_view(*relative_to) : std::string_view();
  if (to == "page") return {-frame.top_inset, frame.page_height};
  if (to == "topMargin") return {-frame.top_inset, frame.top_inset};
  if (to == "bottomMargin") return {frame.content_height, frame.top_inset};
  // Extent 0 makes this a point.
  if (to == "line" || to == "paragraph") return {anchor_from_top, 0};
  return {0, frame.content_height};
}

}  // namespace qmd::display_builder
