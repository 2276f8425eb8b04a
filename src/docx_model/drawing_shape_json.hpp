// The JSON descriptions of the records in docx_model/drawing_shape.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/boxed_json.hpp"
#include "docx_model/drawing_image_json.hpp"
#include "docx_model/drawing_paint_json.hpp"
#include "docx_model/drawing_shape.hpp"
#include "docx_model/run_formatting_colors_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

template <std::same_as<json::type_tag<PathMoveTo>> Tag>
auto describe_json(Tag) {
  return json::record<PathMoveTo>("variant GeometryPathCommand::Move",
      json::field(&PathMoveTo::x, "x"),
      json::field(&PathMoveTo::y, "y"));
}

template <std::same_as<json::type_tag<PathLineTo>> Tag>
auto describe_json(Tag) {
  return json::record<PathLineTo>("variant GeometryPathCommand::Line",
      json::field(&PathLineTo::x, "x"),
      json::field(&PathLineTo::y, "y"));
}

template <std::same_as<json::type_tag<PathQuadTo>> Tag>
auto describe_json(Tag) {
  return json::record<PathQuadTo>("variant GeometryPathCommand::Quad",
      json::field(&PathQuadTo::cpx, "cpx"),
      json::field(&PathQuadTo::cpy, "cpy"),
      json::field(&PathQuadTo::x, "x"),
      json::field(&PathQuadTo::y, "y"));
}

template <std::same_as<json::type_tag<PathCubicTo>> Tag>
auto describe_json(Tag) {
  return json::record<PathCubicTo>("variant GeometryPathCommand::Cubic",
      json::field(&PathCubicTo::cp1x, "cp1x"),
      json::field(&PathCubicTo::cp1y, "cp1y"),
      json::field(&PathCubicTo::cp2x, "cp2x"),
      json::field(&PathCubicTo::cp2y, "cp2y"),
      json::field(&PathCubicTo::x, "x"),
      json::field(&PathCubicTo::y, "y"));
}

template <std::same_as<json::type_tag<PathClose>> Tag>
auto describe_json(Tag) {
  return json::record<PathClose>("variant GeometryPathCommand::Close");
}

template <std::same_as<json::type_tag<GeometryPathCommand>> Tag>
auto describe_json(Tag) {
  return json::tagged_union<GeometryPathCommand>("GeometryPathCommand", "type",
      json::variant<PathMoveTo>("move"),
      json::variant<PathLineTo>("line"),
      json::variant<PathQuadTo>("quad"),
      json::variant<PathCubicTo>("cubic"),
      json::variant<PathClose>("close"));
}

template <std::same_as<json::type_tag<ShapeTextBody>> Tag>
auto describe_json(Tag) {
  using B = ShapeTextBody;
  return json::record<B>("ShapeTextBody",
      json::field(&B::vertical, "vertical"),
      json::field(&B::rotation, "rotation"),
      json::field(&B::anchor, "anchor"),
      json::field(&B::anchor_center, "anchorCenter"),
      json::field(&B::auto_fit, "autoFit"),
      json::field(&B::margins, "margins"),
      json::field(&B::content, "content"));
}

template <std::same_as<json::type_tag<ShapeTextBodyProperties>> Tag>
auto describe_json(Tag) {
  using B = ShapeTextBodyProperties;
  return json::record<B>("ShapeTextBodyProperties",
      json::field(&B::vertical, "vertical"),
      json::field(&B::rotation, "rotation"),
      json::field(&B::upright, "upright"),
      json::field(&B::anchor, "anchor"),
      json::field(&B::anchor_center, "anchorCenter"),
      json::field(&B::columns, "columns"),
      json::field(&B::column_spacing, "columnSpacing"),
      json::field(&B::wrap, "wrap"),
      json::field(&B::horizontal_overflow, "horizontalOverflow"),
      json::field(&B::vertical_overflow, "verticalOverflow"),
      json::field(&B::margins, "margins"),
      json::field(&B::auto_fit, "autoFit"),
      json::field(&B::font_scale, "fontScale"),
      json::field(&B::line_spacing_reduction, "lineSpacingReduction"),
      json::field(&B::from_word_art, "fromWordArt"),
      json::field(&B::preset_text_warp, "presetTextWarp"));
}

template <std::same_as<json::type_tag<ShapeEffect>> Tag>
auto describe_json(Tag) {
  return json::record<ShapeEffect>("ShapeEffect",
      json::field(&ShapeEffect::kind, "kind"),
      json::field(&ShapeEffect::color, "color"),
      json::field(&ShapeEffect::opacity, "opacity"),
      json::field(&ShapeEffect::blur_radius, "blurRadius"),
      json::field(&ShapeEffect::distance, "distance"),
      json::field(&ShapeEffect::direction, "direction"),
      json::field(&ShapeEffect::size, "size"),
      json::field(&ShapeEffect::raw_name, "rawName"));
}

template <std::same_as<json::type_tag<ShapeOffset>> Tag>
auto describe_json(Tag) {
  return json::record<ShapeOffset>("ShapeOffset",
      json::field(&ShapeOffset::x, "x"),
      json::field(&ShapeOffset::y, "y"));
}

template <std::same_as<json::type_tag<SceneTransform>> Tag>
auto describe_json(Tag) {
  using T = SceneTransform;
  return json::record<T>("SceneTransform",
      json::field(&T::offset_x, "offsetX"),
      json::field(&T::offset_y, "offsetY"),
      json::field(&T::width, "width"),
      json::field(&T::height, "height"),
      json::field(&T::child_offset_x, "childOffsetX"),
      json::field(&T::child_offset_y, "childOffsetY"),
      json::field(&T::child_width, "childWidth"),
      json::field(&T::child_height, "childHeight"),
      json::field(&T::rotation, "rotation"),
      json::field(&T::flip_h, "flipH"),
      json::field(&T::flip_v, "flipV"));
}

template <std::same_as<json::type_tag<DrawingSceneNode>> Tag>
auto describe_json(Tag) {
  using N = DrawingSceneNode;
  return json::record<N>("DrawingSceneNode",
      json::field(&N::kind, "kind"),
      json::field(&N::id, "id"),
      json::field(&N::name, "name"),
      json::field(&N::shape, "shape"),
      json::field(&N::children, "children"),
      json::field(&N::transform, "transform"),
      json::field(&N::fill, "fill"),
      json::field(&N::effects, "effects"),
      json::field(&N::relationship_id, "relationshipId"));
}

template <std::same_as<json::type_tag<DrawingScene>> Tag>
auto describe_json(Tag) {
  return json::record<DrawingScene>("DrawingScene",
      json::field(&DrawingScene::version, "version"),
      json::field(&DrawingScene::root, "root"),
      json::field(&DrawingScene::title, "title"),
      json::field(&DrawingScene::description, "description"),
      json::field(&DrawingScene::decorative, "decorative"),
      json::field(&DrawingScene::hidden, "hidden"));
}

template <std::same_as<json::type_tag<Shape>> Tag>
auto describe_json(Tag) {
  return json::record<Shape>("Shape",
      json::field(&Shape::type, "type"),
      json::field(&Shape::shape_type, "shapeType"),
      json::field(&Shape::text_box, "textBox"),
      json::field(&Shape::id, "id"),
      json::field(&Shape::name, "name"),
      json::field(&Shape::size, "size"),
      json::field(&Shape::offset, "offset"),
      json::field(&Shape::position, "position"),
      json::field(&Shape::wrap, "wrap"),
      json::field(&Shape::fill, "fill"),
      json::field(&Shape::outline, "outline"),
      json::field(&Shape::transform, "transform"),
      json::field(&Shape::text_body, "textBody"),
      json::field(&Shape::geometry_path, "geometryPath"),
      json::field(&Shape::children, "children"),
      json::field(&Shape::custom_geometry, "customGeometry"),
      json::field(&Shape::scene, "scene"),
      json::field(&Shape::fill_paint, "fillPaint"),
      json::field(&Shape::stroke_paint, "strokePaint"),
      json::field(&Shape::effects, "effects"),
      json::field(&Shape::effect_extent, "effectExtent"),
      json::field(&Shape::text_body_properties, "textBodyProperties"),
      json::field(&Shape::title, "title"),
      json::field(&Shape::description, "description"),
      json::field(&Shape::decorative, "decorative"),
      json::field(&Shape::hidden, "hidden"),
      json::field(&Shape::relative_height, "relativeHeight"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in drawing_shape_json.cpp.
#define QMD_DRAWING_SHAPE_JSON_RECORDS(X) \
  X(::qmd::docx::PathMoveTo) \
  X(::qmd::docx::PathLineTo) \
  X(::qmd::docx::PathQuadTo) \
  X(::qmd::docx::PathCubicTo) \
  X(::qmd::docx::PathClose) \
  X(::qmd::docx::GeometryPathCommand) \
  X(::qmd::docx::ShapeTextBody) \
  X(::qmd::docx::ShapeTextBodyProperties) \
  X(::qmd::docx::ShapeEffect) \
  X(::qmd::docx::ShapeOffset) \
  X(::qmd::docx::SceneTransform) \
  X(::qmd::docx::DrawingSceneNode) \
  X(::qmd::docx::DrawingScene) \
  X(::qmd::docx::Shape)
QMD_DRAWING_SHAPE_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
