/*
 * Places pictures on a page and appends one primitive, with its metadata, for each picture
 * painted. Image fragments arrive with a finished box, which is used as it is. For anchored runs
 * the box is worked out here, first relative to the content area, then moved by the page margins
 * and, for some wrap types, held within the page height. A paragraph's anchored runs are painted
 * one layer per call, so a caller that wants both layers calls once for each, and the order of
 * those calls is the order in the list.
 */
#include "display_builder/image_painting.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "display_builder/anchor_frames.hpp"
#include "display_builder/block_stamps.hpp"
#include "display_builder/display_values.hpp"
#include "display_builder/image_attributes.hpp"
#include "display_list/rounded_number.hpp"

namespace qmd::display_builder {
namespace {

// Both parts are taken by value and moved into the primitive, so callers hand them over and must
// not use them afterwards.
void append_picture(std::vector<display::Primitive>& primitives, display::ImagePrimitive image,
                    display::PrimitiveMetadata metadata) {
  display::Primitive primitive;
  primitive.kind = display::OutOfLine<display::ImagePrimitive>(std::move(image));
  primitive.metadata = display::HeldMetadata(std::move(metadata));
  primitives.push_back(std::move(primitive));
}

// The image box: the rotated picture's bounds where given, else its own size.
std::pair<double, double> image_box(const build_input::ImageRunIn& run) {
  // Width and height fall back separately: bounds that give only a width still take the height
  // from the run.
  const std::optional<build_input::RotationBoundsIn>& bounds = run.look.rotation_bounds;
  const double w = bounds && bounds->width ? *bounds->width : run.width;
  const double h = bounds && bounds->height ? *bounds->height : run.height;
  return {w, h};
}

// Along one axis: the aligned place in the frame, else the frame's start moved by the offset. An
// empty frame (a character or a line) cannot align: `unaligned` is used instead.
double place_on_axis(const build_input::AnchorAxisIn& axis, AnchorFrame frame, double size, std::string_view near,
                     std::string_view far, double unaligned) {
  // An absent alignment becomes an empty view, which matches no name below and so ends at the
  // offset, as an unknown name does.
  const std::string_view align = axis.align ? std::string_view(*axis.align) : std::string_view();
  // Needs no extent, so it also holds for an empty frame.
  if (align == near) return frame.start;
  // With a start of 0, an extent of 600 and a size of 200, the far side gives 400 and the centre
  // 200.
  if (align == far) return frame.extent == 0 ? unaligned : frame.start + frame.extent - size;
  if (align == "center") return frame.extent == 0 ? unaligned : frame.start + (frame.extent - size) / 2;
  return frame.start + (axis.pos_offset ? emu_to_px(*axis.pos_offset) : 0);
}

// Wrap types that keep the text off the picture also keep the picture on the page vertically.
bool keeps_on_page(const std::optional<std::string>& wrap_type) {
  // The wrap types "inFront" and "behind" are not held, so such pictures may hang over the page's
  // edge.
  if (!wrap_type) return false;
  const std::string_view w = *wrap_type;
  return w == "tight" || w == "square" || w == "through" || w == "topAndBottom";
}

}  // namespace

// The values must follow the member order of PageFrame. A page of 816 by 1056 with margins of 96
// gives a content area of 624 by 864.
PageFrame page_frame(const build_input::PageIn& page) {
  return {page.size.w,
          page.size.h,
          page.margins.left,
          page.margins.top,
          page.size.w - page.margins.left - page.margins.right,
          page.size.h - page.margins.top - page.margins.bottom};
}

// A run shown as a float without a wrap type is in front: comparing an absent optional with
// "behind" is false.
std::optional<AnchorLayer> anchored_image_layer(const build_input::ImageRunIn& run) {
  if (!is_floating_wrap(run.wrap_type) && run.display_mode != "float") return std::nullopt;
  return run.wrap_type == "behind" ? AnchorLayer::behind_text : AnchorLayer::in_front_of_text;
}

void paint_image_fragment(const build_input::ImageFragmentIn& fragment, const build_input::ImageBlockIn* block,
                          std::vector<display::Primitive>& primitives) {
  const build_input::FragmentBoxIn& box = fragment.box;
  display::PrimitiveMetadata metadata;
  metadata.docStart = fragment.pm_start;
  metadata.docEnd = fragment.pm_end;
  // Without a block there is no source, link, title or grouping to take, so only the box and the
  // fragment's own document range are written.
  if (!block) {
    display::ImagePrimitive image;
    image.x = display::rounded_display_number(box.x);
    image.y = display::rounded_display_number(box.y);
    image.w = display::rounded_display_number(box.width);
    image.h = display::rounded_display_number(box.height);
    append_picture(primitives, std::move(image), std::move(metadata));
    return;
  }
  // The fragment's own range wins, and each end falls back to the block by itself.
  if (!metadata.docStart) metadata.docStart = block->pm_start;
  if (!metadata.docEnd) metadata.docEnd = block->pm_end;
  set_sdt_groups(metadata, block->sdt_groups);
  image_block_attributes(metadata, *block, box.x, box.y);
  // The picture is drawn in the fragment's box, while the content frame set above takes its size
  // from the block.
  append_picture(primitives, image_block_picture(*block, box.x, box.y, box.width, box.height), std::move(metadata));
}

// Until the insets are added, x and y are relative to the content area. With an anchor at 300 and
// a top inset of 96, a run without a position starts at 204 and returns to 300 on the page.
void paint_anchored_image(std::vector<display::Primitive>& primitives, const build_input::ParagraphBlockIn& paragraph,
                          const build_input::ImageRunIn& run, const PageFrame& frame, double anchor_y) {
  const auto [w, h] = image_box(run);
  const double anchor_from_top = anchor_y - frame.top_inset;
  const build_input::AnchorPosIn* position = run.position ? &*run.position : nullptr;

  // Holds only without a horizontal position: a right float ends at the content's right edge,
  // other runs start at its left edge.
  double x = run.css_float == "right" ? frame.content_width - w : 0;
  if (position && position->horizontal) {
    const build_input::AnchorAxisIn& axis = *position->horizontal;
    x = place_on_axis(axis, horizontal_anchor_frame(axis.relative_to, frame), w, "left", "right", 0);
  }
  double y = anchor_from_top;
  if (position && position->vertical) {
    const build_input::AnchorAxisIn& axis = *position->vertical;
    // In an empty frame, bottom or centre alignment falls back to the anchor's top.
    y = place_on_axis(axis, vertical_anchor_frame(axis.relative_to, frame, anchor_from_top), h, "top", "bottom",
                      anchor_from_top);
  }
  x += frame.left_inset;
  y += frame.top_inset;
  // The lower limit is applied last, so a picture taller than the page starts at 0. On a page 1056
  // high, a picture of 200 at 1000 moves up to 856.
  if (keeps_on_page(run.wrap_type)) y = std::max(0.0, std::min(y, frame.page_height - h));

  display::PrimitiveMetadata metadata;
  set_block_identity(metadata, paragraph.id);
  set_sdt_groups(metadata, paragraph.sdt_groups);
  // Must follow the final placement, because the content frame is computed from this corner.
  transform_list(metadata, run, x, y);
  append_picture(primitives, image_run_picture(run, x, y, w, h), std::move(metadata));
}

void paint_paragraph_anchored_images(std::vector<display::Primitive>& primitives,
                                     const build_input::ParagraphBlockIn& paragraph, const PageFrame& frame,
                                     AnchorLayer layer, double anchor_y) {
  for (const build_input::RunIn& run : paragraph.runs) {
    const auto* image = std::get_if<build_input::ImageRunIn>(&run);
    // The layer is optional: for a run in the line it is empty, equals neither layer, and the run
    // is passed over.
    if (image && anchored_image_layer(*image) == layer) paint_anchored_image(primitives, paragraph, *image, frame, anchor_y);
  }
}

}  // namespace qmd::display_builder
