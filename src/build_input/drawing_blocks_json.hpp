// The JSON descriptions of the records in build_input/drawing_blocks.hpp. A block's `id` is its
// only required member, so its array form needs the first two values; every other member takes
// its default or none when absent, null refused for the defaulted ones.
#pragma once

#include "build_input/drawing_blocks.hpp"
#include "build_input/drawing_parts_json.hpp"
#include "build_input/paragraph_block_json.hpp"
#include "build_input/paragraph_parts_json.hpp"
#include "build_input/run_records_json.hpp"
#include "build_input/shared_parts_json.hpp"
#include "build_input/typeset_lines_json.hpp"
#include "display_list/shape_parts_json.hpp"
#include "json/record.hpp"
#include "layout_input/image_block_json.hpp"

namespace qmd::build_input {

// Keys the encoder writes beside these (`wrapText`, `wrapDistances`, and `kind` in an inline
// shape) are skipped like any other.
template <std::same_as<json::type_tag<ShapeBlockIn>> Tag>
constexpr auto describe_json(Tag) {
  using S = json::described_t<Tag>;
  return json::record_of<S>("ShapeBlockIn",
      json::field(&S::sdt_groups, "sdtGroups").defaulted(),
      json::field(&S::id, "id"),
      json::field(&S::shape_type, "shapeType").may_be_left_off(),
      json::field(&S::geometry_path, "geometryPath").defaulted(),
      json::field(&S::fill, "fill").may_be_left_off(),
      json::field(&S::stroke, "stroke").may_be_left_off(),
      json::field(&S::transform, "transform").may_be_left_off(),
      json::field(&S::width, "width").defaulted(),
      json::field(&S::height, "height").defaulted(),
      json::field(&S::x, "x").may_be_left_off(),
      json::field(&S::y, "y").may_be_left_off(),
      json::field(&S::inner_text, "innerText").defaulted(),
      json::field(&S::inner_measures, "innerMeasures").defaulted(),
      json::field(&S::children, "children").defaulted(),
      json::field(&S::scene, "scene").may_be_left_off(),
      json::field(&S::effects, "effects").defaulted(),
      json::field(&S::effect_extent, "effectExtent").may_be_left_off(),
      json::field(&S::text_body_properties, "textBodyProperties").may_be_left_off(),
      json::field(&S::relative_height, "relativeHeight").may_be_left_off(),
      json::field(&S::decorative, "decorative").may_be_left_off(),
      json::field(&S::title, "title").may_be_left_off(),
      json::field(&S::description, "description").may_be_left_off(),
      json::field(&S::hidden, "hidden").may_be_left_off(),
      doc_range_fields(&S::range),
      json::field(&S::position, "position").may_be_left_off(),
      json::field(&S::behind_doc, "behindDoc").may_be_left_off(),
      json::field(&S::wrap_type, "wrapType").may_be_left_off());
}

// The layout input's `anchor` has no member here and is skipped.
template <std::same_as<json::type_tag<ImageBlockIn>> Tag>
constexpr auto describe_json(Tag) {
  using I = json::described_t<Tag>;
  return json::record_of<I>("ImageBlockIn",
      json::field(&I::sdt_groups, "sdtGroups").defaulted(),
      json::field(&I::id, "id"),
      json::field(&I::src, "src").defaulted(),
      json::field(&I::width, "width").defaulted(),
      json::field(&I::height, "height").defaulted(),
      json::field(&I::alt, "alt").may_be_left_off(),
      json::field(&I::shape_type, "shapeType").may_be_left_off(),
      json::field(&I::transform, "transform").may_be_left_off(),
      picture_look_fields(&I::look),
      json::field(&I::hlink_href, "hlinkHref").may_be_left_off(),
      json::field(&I::hlink_title, "hlinkTitle").may_be_left_off(),
      json::field(&I::decorative, "decorative").may_be_left_off(),
      json::field(&I::crop, "crop").may_be_left_off(),
      json::field(&I::effects, "effects").defaulted(),
      json::field(&I::outline, "outline").may_be_left_off(),
      json::field(&I::pm_start, "pmStart").may_be_left_off(),
      json::field(&I::pm_end, "pmEnd").may_be_left_off());
}

// The encoder also writes the box's size, wrap text, anchor target and wrap distances, which the
// painter takes from the fragment and the measure instead: skipped.
template <std::same_as<json::type_tag<TextBoxBlockIn>> Tag>
constexpr auto describe_json(Tag) {
  using T = json::described_t<Tag>;
  return json::record<T>("TextBoxBlockIn",
      json::field(&T::sdt_groups, "sdtGroups").defaulted(),
      json::field(&T::id, "id"),
      json::field(&T::fill_color, "fillColor").may_be_left_off(),
      json::field(&T::outline_width, "outlineWidth").may_be_left_off(),
      json::field(&T::outline_color, "outlineColor").may_be_left_off(),
      json::field(&T::outline_style, "outlineStyle").may_be_left_off(),
      json::field(&T::margins, "margins").may_be_left_off(),
      json::field(&T::content, "content").defaulted(),
      json::field(&T::display_mode, "displayMode").may_be_left_off(),
      json::field(&T::css_float, "cssFloat").may_be_left_off(),
      json::field(&T::wrap_type, "wrapType").may_be_left_off(),
      json::field(&T::position, "position").may_be_left_off(),
      json::field(&T::pm_start, "pmStart").may_be_left_off(),
      json::field(&T::pm_end, "pmEnd").may_be_left_off());
}

template <std::same_as<json::type_tag<TextBoxExtentIn>> Tag>
constexpr auto describe_json(Tag) {
  using E = json::described_t<Tag>;
  return json::record<E>("TextBoxExtentIn",
      json::field(&E::width, "width").defaulted(),
      json::field(&E::height, "height").defaulted(),
      json::field(&E::inner_measures, "innerMeasures").defaulted());
}

// A shape's measure may carry the layout input's `innerMeasures`: skipped, the shape's own
// paragraphs carry theirs.
template <std::same_as<json::type_tag<BoxExtentIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("BoxExtentIn",
      json::field(&R::width, "width").defaulted(),
      json::field(&R::height, "height").defaulted());
}

template <std::same_as<json::type_tag<ImageExtentIn>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("ImageExtentIn",
      json::field(&R::width, "width").defaulted(),
      json::field(&R::height, "height").defaulted());
}

}  // namespace qmd::build_input

// Their codecs are lowered once, in drawing_blocks_json.cpp.
#define QMD_BUILD_DRAWING_BLOCKS_JSON_RECORDS(X)                                              \
  X(::qmd::build_input::ShapeBlockIn) X(::qmd::build_input::ImageBlockIn)                    \
  X(::qmd::build_input::TextBoxBlockIn) X(::qmd::build_input::TextBoxExtentIn)              \
  X(::qmd::build_input::BoxExtentIn) X(::qmd::build_input::ImageExtentIn)
QMD_BUILD_DRAWING_BLOCKS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
