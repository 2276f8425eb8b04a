// What a picture's primitive takes from its image run or image block besides its box: the angle
// and mirroring its CSS transform text gives, its link, the frame of the unrotated picture, its
// shape, effects, outline and tracked change, and its crop. Every painter of pictures (inline,
// anchored, in table cells, as blocks) shares these rules.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "build_input/drawing_blocks.hpp"
#include "build_input/run_records.hpp"
#include "build_input/shared_parts.hpp"
#include "display_list/primitive.hpp"
#include "display_list/primitive_metadata.hpp"
#include "display_list/shape_parts.hpp"
#include "display_list/table_records.hpp"

namespace qmd::display_builder {

// The value of a decimal number text (an optional sign, digits with an optional fraction, an
// optional exponent, nothing else); none for other text and for a value past the finite range.
std::optional<double> decimal_number(std::string_view text);

// Degrees in [0, 360) from the number between the first "rotate(" and the next "deg"; 0 without
// them, or when that text (trimmed) is not a finite decimal number.
double rotation_from_transform(const std::optional<std::string>& transform);

enum class FlipAxis { x, y };

// Whether the text, its spaces removed, holds "scaleX(-1)" (or "scaleY(-1)"), case as written.
bool transform_has_flip(const std::optional<std::string>& transform, FlipAxis axis);

// True for the wrap types of a picture that floats beside the text.
bool is_floating_wrap(const std::optional<std::string>& wrap_type);

// `href` from the hyperlink's address, else the fallback, when the link rule accepts it; with a
// hyperlink also its tooltip (as `tooltip` and `linkTitle`), target, history and location.
void apply_image_hyperlink(display::PrimitiveMetadata& metadata, const std::optional<build_input::HyperlinkIn>& hyperlink,
                           const std::optional<std::string>& fallback_target);

// The unrotated picture (width by height) inside the bounding box of a rotated one whose corner
// is (x, y); none without bounds.
std::optional<display::ContentFrame> content_frame_box(const std::optional<build_input::RotationBoundsIn>& bounds,
                                                       double x, double y, double width, double height);

// The run's link, mirroring, frame box, shape type, effects, outline and tracked change, for a
// primitive whose bounding box has its corner at (x, y), unrounded. Other keys are left alone.
void transform_list(display::PrimitiveMetadata& metadata, const build_input::ImageRunIn& run, double x, double y);

// The run's tracked change: inserted before deleted, the number of the change as plain decimal
// text; none when the run is neither.
std::optional<display::Revision> image_run_revision(const build_input::ImageRunIn& run);

// The run's crop; none when its four sides are all 0 or absent.
std::optional<display::Crop> image_run_crop(const build_input::ImageRunIn& run);

// The block's link and title, mirroring, frame box, shape type, effects and outline, replacing
// what the metadata held under those keys; (x, y) is the picture's corner on the page.
void image_block_attributes(display::PrimitiveMetadata& metadata, const build_input::ImageBlockIn& block, double x,
                            double y);

// The block's crop with absent sides 0; none only when the block has no crop.
std::optional<display::Crop> image_block_crop(const build_input::ImageBlockIn& block);

// A picture's drawing fields on the box (x, y, w, h): its source, the box, the rotation (the
// given angle, else the transform text's; left out when it rounds to 0), opacity, decorative,
// crop and the alternative text cut to its first characters. The metadata is the caller's.
display::ImagePrimitive image_run_picture(const build_input::ImageRunIn& run, double x, double y, double w, double h);
display::ImagePrimitive image_block_picture(const build_input::ImageBlockIn& block, double x, double y, double w,
                                            double h);

}  // namespace qmd::display_builder
