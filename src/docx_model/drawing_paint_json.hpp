// The JSON descriptions of the records in docx_model/drawing_paint.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/boxed_json.hpp"
#include "docx_model/drawing_image_json.hpp"
#include "docx_model/drawing_paint.hpp"
#include "docx_model/run_formatting_colors_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

// Used by focusRect, srcRect and stretchRect of a fill. The JSON carries no unit, so the holder
// decides how to read the numbers: in a DrawingML rectangle 25000 is 25 percent.
template <std::same_as<json::type_tag<RelativeRect>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("RelativeRect",
      json::field(&R::left, "left"),
      json::field(&R::top, "top"),
      json::field(&R::right, "right"),
      json::field(&R::bottom, "bottom"));
}

template <std::same_as<json::type_tag<PaintStop>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Both keys are optional, so a stop can lack its position or its color; code that reads stops
  // has to test each.
  return json::record<R>("PaintStop",
      json::field(&R::position, "position"),
      json::field(&R::color, "color"));
}

template <std::same_as<json::type_tag<PictureTile>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Units differ within one object: the offsets are pixels while the scales are factors, so half
  // size is 0.5 and not 50.
  return json::record<R>("PictureTile",
      json::field(&R::offset_x, "offsetX"),
      json::field(&R::offset_y, "offsetY"),
      json::field(&R::scale_x, "scaleX"),
      json::field(&R::scale_y, "scaleY"),
      json::field(&R::alignment, "alignment"),
      json::field(&R::flip, "flip"));
}

template <std::same_as<json::type_tag<ShapeFillPaint>> Tag>
constexpr auto describe_json(Tag) {
  using P = json::described_t<Tag>;
  // One flat record covers every kind of fill, and kind does not restrict which other keys may
  // appear. The gradient keys stand directly in it, with gradientType where GradientFill has type.
  // The picture key nests a whole Image, which is why the picture descriptions are included above.
  return json::record<P>("ShapeFillPaint",
      json::field(&P::kind, "kind"),
      json::field(&P::color, "color"),
      json::field(&P::theme_color, "themeColor"),
      json::field(&P::gradient_type, "gradientType"),
      json::field(&P::angle, "angle"),
      json::field(&P::stops, "stops"),
      json::field(&P::path_shape, "pathShape"),
      json::field(&P::focus_rect, "focusRect"),
      json::field(&P::rotate_with_shape, "rotateWithShape"),
      json::field(&P::pattern_preset, "patternPreset"),
      json::field(&P::foreground_color, "foregroundColor"),
      json::field(&P::background_color, "backgroundColor"),
      json::field(&P::picture, "picture"),
      json::field(&P::theme_ref_index, "themeRefIndex"),
      json::field(&P::src_rect, "srcRect"),
      json::field(&P::fill_mode, "fillMode"),
      json::field(&P::tile, "tile"),
      json::field(&P::stretch_rect, "stretchRect"),
      json::field(&P::picture_opacity, "pictureOpacity"));
}

template <std::same_as<json::type_tag<StrokeEnd>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Without null_when_absent(), an end with only the type "oval" is written as that one key, where
  // LineEnd would add two nulls.
  return json::record<R>("StrokeEnd",
      json::field(&R::type, "type"),
      json::field(&R::width, "width"),
      json::field(&R::length, "length"));
}

template <std::same_as<json::type_tag<ShapeStrokePaint>> Tag>
constexpr auto describe_json(Tag) {
  using S = json::described_t<Tag>;
  // The fill nests a complete ShapeFillPaint, so a stroke can be painted in any way a shape can;
  // its themeRefIndex is separate from the one inside fill. customDash is a flat list taken in
  // pairs: 4, 2, 1, 2 means dash 4, space 2, dash 1, space 2.
  return json::record<S>("ShapeStrokePaint",
      json::field(&S::fill, "fill"),
      json::field(&S::width, "width"),
      json::field(&S::dash, "dash"),
      json::field(&S::custom_dash, "customDash"),
      json::field(&S::compound, "compound"),
      json::field(&S::alignment, "alignment"),
      json::field(&S::cap, "cap"),
      json::field(&S::join, "join"),
      json::field(&S::miter_limit, "miterLimit"),
      json::field(&S::head_end, "headEnd"),
      json::field(&S::tail_end, "tailEnd"),
      json::field(&S::theme_ref_index, "themeRefIndex"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in drawing_shape_json.cpp.
#define QMD_DRAWING_PAINT_JSON_RECORDS(X) \
  X(::qmd::docx::RelativeRect) \
  X(::qmd::docx::PaintStop) \
  X(::qmd::docx::PictureTile) \
  X(::qmd::docx::ShapeFillPaint) \
  X(::qmd::docx::StrokeEnd) \
  X(::qmd::docx::ShapeStrokePaint)
// Declares the codecs for every includer. The list stays defined so that the source file named
// above can expand it again into definitions; a new paint record has to join it.
QMD_DRAWING_PAINT_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
