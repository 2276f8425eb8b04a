// Pictures on a display page: image fragments placed by pagination, and a paragraph's anchored
// image runs placed against the page, its margins, the paragraph or the line.
#pragma once

#include <optional>
#include <vector>

#include "build_input/drawing_blocks.hpp"
#include "build_input/page_records.hpp"
#include "build_input/paragraph_block.hpp"
#include "build_input/run_records.hpp"
#include "display_list/primitive.hpp"

namespace qmd::display_builder {

// The page being painted, in px, unrounded; anchored objects are positioned against it.
struct PageFrame {
  double page_width = 0;
  double page_height = 0;
  double left_inset = 0;    // margins.left: the content area's left edge
  double top_inset = 0;     // margins.top: the content area's top edge
  double content_width = 0;   // page width less the left and right margins
  double content_height = 0;  // page height less the top and bottom margins
};

PageFrame page_frame(const build_input::PageIn& page);

// One image primitive on the fragment's box. `block` is the fragment's block when that block is an
// image, else null: the picture is still painted, with an empty source.
void paint_image_fragment(const build_input::ImageFragmentIn& fragment, const build_input::ImageBlockIn* block,
                          std::vector<display::Primitive>& primitives);

// One image primitive for an anchored image run of `paragraph`; `anchor_y` is the top, in page
// coordinates, of the fragment or story line that holds the run.
void paint_anchored_image(std::vector<display::Primitive>& primitives, const build_input::ParagraphBlockIn& paragraph,
                          const build_input::ImageRunIn& run, const PageFrame& frame, double anchor_y);

enum class AnchorLayer { behind_text, in_front_of_text };

// The layer of an image run that floats (a floating wrap type, or shown as a float): behind the
// text for the wrap type "behind", else in front; none for a run in the line.
std::optional<AnchorLayer> anchored_image_layer(const build_input::ImageRunIn& run);

// The paragraph's anchored image runs of one layer, in run order.
void paint_paragraph_anchored_images(std::vector<display::Primitive>& primitives,
                                     const build_input::ParagraphBlockIn& paragraph, const PageFrame& frame,
                                     AnchorLayer layer, double anchor_y);

}  // namespace qmd::display_builder
