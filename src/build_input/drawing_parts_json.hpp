// The JSON descriptions of the records in build_input/drawing_parts.hpp. No member is required
// and every one may be left off the end of the array form.
#pragma once

#include "build_input/drawing_parts.hpp"
#include "json/record.hpp"

namespace qmd::build_input {

// The constraint admits only this record's tag, so the overloads in this header cannot be taken
// for one another, and the members are looked up through `Tag` when the description is
// instantiated. The order of the fields is the order of the array form: [90, true] gives rotation
// 90, flip_h true and no flip_v.
template <std::same_as<json::type_tag<ShapeTransformIn>> Tag>
constexpr auto describe_json(Tag) {
  using T = json::described_t<Tag>;
  return json::record<T>("ShapeTransformIn",
      json::field(&T::rotation, "rotation").may_be_left_off(),
      json::field(&T::flip_h, "flipH").may_be_left_off(),
      json::field(&T::flip_v, "flipV").may_be_left_off());
}

// The stops are a plain list, not an optional, so they are `defaulted()`: a fill without
// `gradientStops` reads with an empty list. Names such as `type` stay free text and the picture
// rectangles stay raw JSON, so an unknown fill type still reads and is left to the painter.
template <std::same_as<json::type_tag<ShapeFillIn>> Tag>
constexpr auto describe_json(Tag) {
  using F = json::described_t<Tag>;
  return json::record<F>("ShapeFillIn",
      json::field(&F::type, "type").may_be_left_off(),
      json::field(&F::color, "color").may_be_left_off(),
      json::field(&F::gradient_type, "gradientType").may_be_left_off(),
      json::field(&F::gradient_angle, "gradientAngle").may_be_left_off(),
      json::field(&F::gradient_stops, "gradientStops").defaulted(),
      json::field(&F::pattern_preset, "patternPreset").may_be_left_off(),
      json::field(&F::foreground_color, "foregroundColor").may_be_left_off(),
      json::field(&F::background_color, "backgroundColor").may_be_left_off(),
      json::field(&F::picture_rel_id, "pictureRelId").may_be_left_off(),
      json::field(&F::picture_src, "pictureSrc").may_be_left_off(),
      json::field(&F::picture_src_rect, "pictureSrcRect").may_be_left_off(),
      json::field(&F::picture_fill_mode, "pictureFillMode").may_be_left_off(),
      json::field(&F::picture_tile, "pictureTile").may_be_left_off(),
      json::field(&F::picture_stretch_rect, "pictureStretchRect").may_be_left_off(),
      json::field(&F::picture_opacity, "pictureOpacity").may_be_left_off(),
      json::field(&F::theme_ref_index, "themeRefIndex").may_be_left_off());
}

// A missing `customDash` leaves the list empty, just as [] does, and `dash` then decides the
// pattern. It stands ninth in the array form, so an array that gives it must also fill the eight
// places before it.
template <std::same_as<json::type_tag<ShapeStrokeIn>> Tag>
constexpr auto describe_json(Tag) {
  using S = json::described_t<Tag>;
  return json::record<S>("ShapeStrokeIn",
      json::field(&S::color, "color").may_be_left_off(),
      json::field(&S::width, "width").may_be_left_off(),
      json::field(&S::dash, "dash").may_be_left_off(),
      json::field(&S::compound, "compound").may_be_left_off(),
      json::field(&S::alignment, "alignment").may_be_left_off(),
      json::field(&S::cap, "cap").may_be_left_off(),
      json::field(&S::join, "join").may_be_left_off(),
      json::field(&S::miter_limit, "miterLimit").may_be_left_off(),
      json::field(&S::custom_dash, "customDash").defaulted(),
      json::field(&S::head_end, "headEnd").may_be_left_off(),
      json::field(&S::tail_end, "tailEnd").may_be_left_off());
}

// The order runs clockwise from the top, unlike the margins below: [1, 2, 3, 4] cuts 2 from the
// right and 4 from the left.
template <std::same_as<json::type_tag<CropIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("CropIn",
      json::field(&R::top, "top").may_be_left_off(),
      json::field(&R::right, "right").may_be_left_off(),
      json::field(&R::bottom, "bottom").may_be_left_off(),
      json::field(&R::left, "left").may_be_left_off());
}

// The margins are plain numbers, so one left off is 0 and cannot be told from a written 0. By
// position, [1, 2, 3, 4] means top 1, bottom 2, left 3, right 4; reordering these fields would
// silently swap edges in the array form.
template <std::same_as<json::type_tag<TextBoxMarginsIn>> Tag>
constexpr auto describe_json(Tag) {
  using M = json::described_t<Tag>;
  return json::record<M>("TextBoxMarginsIn",
      json::field(&M::top, "top").defaulted(),
      json::field(&M::bottom, "bottom").defaulted(),
      json::field(&M::left, "left").defaulted(),
      json::field(&M::right, "right").defaulted());
}

}  // namespace qmd::build_input

// Their codecs are lowered once, in drawing_parts_json.cpp.
#define QMD_BUILD_DRAWING_PARTS_JSON_RECORDS(X)                                             \
  X(::qmd::build_input::ShapeTransformIn) X(::qmd::build_input::ShapeFillIn)               \
  X(::qmd::build_input::ShapeStrokeIn) X(::qmd::build_input::CropIn)                       \
  X(::qmd::build_input::TextBoxMarginsIn)
// Declares a codec for each record of the list that the .cpp file defines from, so a record added
// to the list gets both.
QMD_BUILD_DRAWING_PARTS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
