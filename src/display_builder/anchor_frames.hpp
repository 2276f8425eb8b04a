// The reference frames an anchored drawing is positioned against: the page, a margin, the
// content area, the paragraph or the line, each as a start and an extent along one axis,
// measured from the content area's top-left corner.
#pragma once

#include <optional>
#include <string>

#include "display_builder/image_painting.hpp"

namespace qmd::display_builder {

struct AnchorFrame {
  double start = 0;
  double extent = 0;
  friend bool operator==(const AnchorFrame&, const AnchorFrame&) = default;
};

// "rightMargin" is as wide as the left margin: the frame takes only the left and top insets.
AnchorFrame horizontal_anchor_frame(const std::optional<std::string>& relative_to, const PageFrame& frame);

// `anchor_from_top` is the anchor's y less the top inset: the start of "line" and "paragraph".
AnchorFrame vertical_anchor_frame(const std::optional<std::string>& relative_to, const PageFrame& frame,
                                  double anchor_from_top);

}  // namespace qmd::display_builder
