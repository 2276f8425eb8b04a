// The JSON descriptions of the records in layout_input/image_block.hpp: included only where their
// JSON forms are written or read. The build input reads the position records' descriptions.
#pragma once

#include "json/record.hpp"
#include "layout_input/block_parts_json.hpp"
#include "layout_input/image_block.hpp"
#include "layout_input/table_borders_json.hpp"

namespace qmd::layout {

template <std::same_as<json::type_tag<AxisPosition>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("AxisPosition",
      json::field(&R::align, "align"),
      json::field(&R::pos_offset, "posOffset"),
      json::field(&R::relative_to, "relativeTo"));
}

// The array form needs the two axes; the rest may be left off its end.
template <std::same_as<json::type_tag<ImageRunPosition>> Tag>
constexpr auto describe_json(Tag) {
  using P = json::described_t<Tag>;
  return json::record<P>("ImageRunPosition",
      json::field(&P::horizontal, "horizontal"),
      json::field(&P::vertical, "vertical"),
      json::field(&P::use_simple_pos, "useSimplePos").may_be_left_off(),
      json::field(&P::simple_pos, "simplePos").may_be_left_off(),
      json::field(&P::relative_height, "relativeHeight").may_be_left_off(),
      json::field(&P::behind_doc, "behindDoc").may_be_left_off());
}

// The array form needs its first four values.
template <std::same_as<json::type_tag<ImageAnchor>> Tag>
constexpr auto describe_json(Tag) {
  using A = json::described_t<Tag>;
  return json::record<A>("ImageAnchor",
      json::field(&A::is_anchored, "isAnchored"),
      json::field(&A::offset_h, "offsetH"),
      json::field(&A::offset_v, "offsetV"),
      json::field(&A::behind_doc, "behindDoc"),
      json::field(&A::position, "position").may_be_left_off(),
      json::field(&A::relative_height, "relativeHeight").may_be_left_off(),
      json::field(&A::allow_overlap, "allowOverlap").may_be_left_off(),
      json::field(&A::layout_in_cell, "layoutInCell").may_be_left_off(),
      json::field(&A::wrap_type, "wrapType").may_be_left_off(),
      json::field(&A::wrap_text, "wrapText").may_be_left_off(),
      json::field(&A::wrap_polygon, "wrapPolygon").may_be_left_off());
}

// Its last value is not defaulted, so the array form needs all 22; a short array names the first
// missing field that is not defaulted.
template <std::same_as<json::type_tag<ImageBlock>> Tag>
constexpr auto describe_json(Tag) {
  using B = json::described_t<Tag>;
  return json::record<B>("ImageBlock",
      json::field(&B::sdt_groups, "sdtGroups"),
      json::field(&B::id, "id"),
      json::field(&B::src, "src"),
      json::field(&B::width, "width"),
      json::field(&B::height, "height"),
      json::field(&B::alt, "alt"),
      json::field(&B::shape_type, "shapeType").may_be_left_off(),
      json::field(&B::transform, "transform"),
      json::field(&B::opacity, "opacity").may_be_left_off(),
      json::field(&B::rotation_deg, "rotationDeg").may_be_left_off(),
      json::field(&B::flip_h, "flipH").may_be_left_off(),
      json::field(&B::flip_v, "flipV").may_be_left_off(),
      json::field(&B::rotation_bounds, "rotationBounds").may_be_left_off(),
      json::field(&B::anchor, "anchor"),
      json::field(&B::hlink_href, "hlinkHref"),
      json::field(&B::hlink_title, "hlinkTitle").may_be_left_off(),
      json::field(&B::decorative, "decorative").may_be_left_off(),
      json::field(&B::crop, "crop").may_be_left_off(),
      json::field(&B::effects, "effects").may_be_left_off(),
      json::field(&B::outline, "outline").may_be_left_off(),
      json::field(&B::pm_start, "pmStart"),
      json::field(&B::pm_end, "pmEnd"));
}

// No field is defaulted: the array form needs all fourteen values.
template <std::same_as<json::type_tag<ChartBlock>> Tag>
constexpr auto describe_json(Tag) {
  using C = json::described_t<Tag>;
  return json::record<C>("ChartBlock",
      json::field(&C::sdt_groups, "sdtGroups"),
      json::field(&C::id, "id"),
      json::field(&C::chart, "chart"),
      json::field(&C::width, "width"),
      json::field(&C::height, "height"),
      json::field(&C::position, "position"),
      json::field(&C::wrap_type, "wrapType"),
      json::field(&C::wrap_text, "wrapText"),
      json::field(&C::relative_height, "relativeHeight"),
      json::field(&C::behind_doc, "behindDoc"),
      json::field(&C::doc_start, "docStart"),
      json::field(&C::doc_end, "docEnd"),
      json::field(&C::pm_start, "pmStart"),
      json::field(&C::pm_end, "pmEnd"));
}

}  // namespace qmd::layout

// Their codecs are lowered once, in image_block_json.cpp.
#define QMD_IMAGE_BLOCK_JSON_RECORDS(X) \
  X(::qmd::layout::AxisPosition)        \
  X(::qmd::layout::ImageRunPosition)    \
  X(::qmd::layout::ImageAnchor)         \
  X(::qmd::layout::ImageBlock)          \
  X(::qmd::layout::ChartBlock)
QMD_IMAGE_BLOCK_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
