// Where an anchored object sits: its position relative to the page, the margins, the column or
// the paragraph, turned into page coordinates of its top-left corner. Names of `relativeTo` and
// `align` are compared exactly, case included.
#pragma once

#include <optional>

#include "layout_input/image_block.hpp"
#include "pagination/paginator.hpp"

namespace qmd::pagination {

using layout::AxisPosition;
using layout::ImageRunPosition;

// The page and the current place in the flow.
struct AnchorFrame {
  double page_width = 0;
  double page_height = 0;
  double left_margin = 0;
  double right_margin = 0;
  double top_margin = 0;
  double bottom_margin = 0;
  double column_x = 0;
  double cursor_y = 0;
  double column_width = 0;
  double available_height = 0;  // the region's bottom less its y
  bool odd_page = true;
};

struct AnchorPoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const AnchorPoint&, const AnchorPoint&) = default;
};

AnchorPoint resolve_anchor_frame(const std::optional<ImageRunPosition>& position, const AnchorFrame& frame,
                                 double width, double height);
// One axis: `size` is the object's width on the horizontal axis, its height on the vertical one.
double anchor_axis_offset(const AnchorFrame& frame, const std::optional<AxisPosition>& axis, bool horizontal,
                          double size);

// The frame of the Paginator's current region and page (opening the first page when there is
// none); it changes nothing else.
AnchorFrame anchor_frame_of(Paginator& paginator);
AnchorPoint place_anchored_object(const std::optional<ImageRunPosition>& position, Paginator& paginator, double width,
                                  double height);
// Appends the fragment as its creator placed it to the current page; the text flow does not move.
void push_floating_fragment(Paginator& paginator, layout::LayoutFragment fragment);

}  // namespace qmd::pagination
