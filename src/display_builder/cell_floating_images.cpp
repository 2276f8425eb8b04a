// The pictures that float in a table cell's paragraphs, placed against the cell's content box.
#include <algorithm>
#include <string_view>
#include <utility>
#include <variant>

#include "display_builder/block_stamps.hpp"
#include "display_builder/cell_clipping.hpp"
#include "display_builder/cell_content.hpp"
#include "display_builder/display_values.hpp"
#include "display_builder/image_attributes.hpp"
#include "display_builder/image_painting.hpp"

namespace qmd::display_builder {

namespace {

using build_input::MeasureKind;

// The horizontal place inside the content box, before it is kept inside it.
double horizontal_offset(const build_input::ImageRunIn& run, double content_width, double w) {
  const build_input::AnchorPosIn* position = run.position ? &*run.position : nullptr;
  // With no horizontal anchor only a right float moves the picture off the left edge.
  if (!position || !position->horizontal) return run.css_float == "right" ? content_width - w : 0;
  const build_input::AnchorAxisIn& axis = *position->horizontal;
  const std::string_view align = axis.align ? std::string_view(*axis.align) : std::string_view();
  if (align == "left") return 0;
  if (align == "right") return content_width - w;
  if (align == "center") return (content_width - w) * 0.5;
  // Reached when no alignment is given or its name is not one of the three above, so a known
  // alignment wins over an offset.
  return axis.pos_offset ? emu_to_px(*axis.pos_offset) : 0;
}

// From the content top: the top of the run's own paragraph, moved by its offset, or the content
// top itself for a picture aligned there.
double vertical_offset(const build_input::ImageRunIn& run, double block_offset) {
  const build_input::AnchorPosIn* position = run.position ? &*run.position : nullptr;
  if (!position || !position->vertical) return block_offset;
  const build_input::AnchorAxisIn& axis = *position->vertical;
  // Here the offset wins over the alignment, the reverse of the horizontal rule.
  if (axis.pos_offset) return block_offset + emu_to_px(*axis.pos_offset);
  // An alignment other than "top" keeps the picture at its paragraph's top.
  return axis.align == "top" ? 0 : block_offset;
}

// One walk's fixed surroundings, so that each run needs only its paragraph's offset. The
// references belong to the caller of paint_cell_floating_images and must stay valid for the whole
// pass.
struct FloatingImagePass {
  std::vector<display::Primitive>& primitives;
  const json::Value& table_id;
  const CellContentBox& box;
  const Band& band;
  const display::TableCellRef& cell;
  bool keep_document_positions;
  AnchorLayer layer;

  void paint_runs(const build_input::ParagraphBlockIn& paragraph, double block_offset) const {
    for (const build_input::RunIn& r : paragraph.runs) {
      const auto* run = std::get_if<build_input::ImageRunIn>(&r);
      // Each run has one layer value, so the behind and front passes never both draw the same
      // picture.
      if (run && anchored_image_layer(*run) == layer) paint_run(*run, block_offset);
    }
  }

  void paint_run(const build_input::ImageRunIn& run, double block_offset) const {
    const std::optional<build_input::RotationBoundsIn>& bounds = run.look.rotation_bounds;
    // The bounds of a rotated picture replace its own size, each side separately, and serve for
    // both the placing and the picture itself.
    const double w = bounds && bounds->width ? *bounds->width : run.width;
    const double h = bounds && bounds->height ? *bounds->height : run.height;
    // Kept inside the box: in a width of 100 a picture 30 wide with an offset of 90 lands at 70.
    // The outer max comes last, so one 120 wide starts at 0 rather than at -20.
    const double x = box.x + std::max(0.0, std::min(horizontal_offset(run, box.width, w), box.width - w));
    // Not clamped like x, so a picture may stand above or below the content; only the band test
    // below can drop it.
    const double y = box.y + vertical_offset(run, block_offset);

    display::PrimitiveMetadata metadata;
    if (keep_document_positions) {
      metadata.docStart = run.pm_start;
      metadata.docEnd = run.pm_end;
    }
    // The picture is identified by the table's block, not by the paragraph that holds its run.
    set_block_identity(metadata, table_id);
    metadata.cell = cell;
    transform_list(metadata, run, x, y);
    display::Primitive primitive{display::OutOfLine<display::ImagePrimitive>(image_run_picture(run, x, y, w, h)),
                                 display::HeldMetadata(std::move(metadata))};
    const VerticalExtent extent = primitive_vertical_extent(primitive);
    // Tested before the picture joins the list, by the same rule as clip_cell_primitives: touching
    // the band keeps it. The mark and positions are set here because that clip never runs over
    // these pictures.
    if (extent.bottom < band.top || extent.top > band.bottom) return;
    primitives.push_back(std::move(primitive));
  }
};

// What a block other than a paragraph moves the next block's top by. Pictures and text boxes
// are left out, as the cell's stacking of floating pictures has always done.
double non_paragraph_height(const build_input::MeasureIn& measure) {
  switch (measure.kind()) {
    case MeasureKind::table: return std::get<build_input::TableExtentIn>(measure).total_height;
    case MeasureKind::shape: return std::get<static_cast<size_t>(MeasureKind::shape)>(measure).height;
    case MeasureKind::chart: return std::get<static_cast<size_t>(MeasureKind::chart)>(measure).height;
    default: return 0;
  }
}

}  // namespace

// Walks the blocks once for one layer, keeping a running top and painting the matching pictures of
// each paragraph against it. The caller runs it twice, before and after painting the blocks, with
// the same box and band.
void paint_cell_floating_images(std::vector<display::Primitive>& primitives,
                                std::span<const build_input::BlockIn> blocks,
                                std::span<const build_input::MeasureIn> measures, const json::Value& table_id,
                                const CellContentBox& box, const Band& band, const display::TableCellRef& cell,
                                bool keep_document_positions, CellImageLayer layer) {
  const FloatingImagePass pass{primitives, table_id, box, band, cell, keep_document_positions,
                               layer == CellImageLayer::behind ? AnchorLayer::behind_text
                                                               : AnchorLayer::in_front_of_text};
  double offset = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    // Null when the measures run out before the blocks do; such a block adds nothing to the
    // offset.
    const build_input::MeasureIn* measure = i < measures.size() ? &measures[i] : nullptr;
    const auto* paragraph = std::get_if<json::Boxed<build_input::ParagraphBlockIn>>(&blocks[i]);
    if (!paragraph) {
      // Added by the measure's own kind, without comparing it to the block's.
      if (measure) offset += non_paragraph_height(*measure);
      continue;
    }
    // Painted before the paragraph's height is added, so pictures are placed from its top. A
    // paragraph without a measure still shows its pictures.
    if (paragraph->has_value()) pass.paint_runs(**paragraph, offset);
    if (measure && measure->kind() == MeasureKind::paragraph) {
      // Measured heights of 40 and 30 put the third block's top at 70.
      offset += std::get<build_input::ParagraphExtentIn>(*measure).total_height;
    }
  }
}

}  // namespace qmd::display_builder
