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

// Pairs each member of the path, text body, effect, scene and shape records with its JSON key,
// mostly the member name in camelCase. Each describe_json overload is constrained to the type tag
// of one record, and argument-dependent lookup can find it because that record lives in qmd::docx.
// The descriptions meet through member types: a shape may hold a scene, a scene a tree of nodes,
// and a node a shape again. A record described here also needs its entry in the list at the end,
// from which the codec declarations and definitions are both expanded.
template <std::same_as<json::type_tag<PathMoveTo>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("variant GeometryPathCommand::Move",
      json::field(&R::x, "x"),
      json::field(&R::y, "y"));
}

// Has the same two keys as a move, so the fields cannot tell the two commands apart; only the
// "type" key of the GeometryPathCommand union does.
template <std::same_as<json::type_tag<PathLineTo>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("variant GeometryPathCommand::Line",
      json::field(&R::x, "x"),
      json::field(&R::y, "y"));
}

// The control point comes apart from the end point: cpx 0.5, cpy 0, x 1, y 1 draws a curve to the
// bottom right corner of the geometry box, pulled toward the middle of its top edge.
template <std::same_as<json::type_tag<PathQuadTo>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("variant GeometryPathCommand::Quad",
      json::field(&R::cpx, "cpx"),
      json::field(&R::cpy, "cpy"),
      json::field(&R::x, "x"),
      json::field(&R::y, "y"));
}

// cp1 shapes the curve where it leaves the current point and cp2 where it arrives at x, y. All six
// members are doubles, so a swapped pair would still compile and bend the curve differently.
template <std::same_as<json::type_tag<PathCubicTo>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("variant GeometryPathCommand::Cubic",
      json::field(&R::cp1x, "cp1x"),
      json::field(&R::cp1y, "cp1y"),
      json::field(&R::cp2x, "cp2x"),
      json::field(&R::cp2y, "cp2y"),
      json::field(&R::x, "x"),
      json::field(&R::y, "y"));
}

// Closing a path needs no coordinates, so the record has no fields and the union's "type" key
// alone carries the command.
template <std::same_as<json::type_tag<PathClose>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("variant GeometryPathCommand::Close");
}

template <std::same_as<json::type_tag<GeometryPathCommand>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The key "type" selects the alternative: "line" with x 1 and y 0 is a PathLineTo to the top
  // right corner. These words are part of the stored form, so renaming one changes what existing
  // JSON means, and a new alternative of the variant needs its own word here.
  return json::tagged_union<R>("GeometryPathCommand", "type",
      json::variant<PathMoveTo>("move"),
      json::variant<PathLineTo>("line"),
      json::variant<PathQuadTo>("quad"),
      json::variant<PathCubicTo>("cubic"),
      json::variant<PathClose>("close"));
}

// The blocks under "content" are already json::Value, so this description needs no knowledge of
// the block records.
template <std::same_as<json::type_tag<ShapeTextBody>> Tag>
constexpr auto describe_json(Tag) {
  using B = json::described_t<Tag>;
  return json::record<B>("ShapeTextBody",
      json::field(&B::vertical, "vertical"),
      json::field(&B::rotation, "rotation"),
      json::field(&B::anchor, "anchor"),
      json::field(&B::anchor_center, "anchorCenter"),
      json::field(&B::auto_fit, "autoFit"),
      json::field(&B::margins, "margins"),
      json::field(&B::content, "content"));
}

// Shares key names with ShapeTextBody but not always their types: "vertical" is text here and a
// boolean there, and "margins" is a plain member here but optional there. The two descriptions are
// therefore not interchangeable.
template <std::same_as<json::type_tag<ShapeTextBodyProperties>> Tag>
constexpr auto describe_json(Tag) {
  using B = json::described_t<Tag>;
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

// Every member is optional, so one flat record serves all effect kinds and a glow need not carry a
// distance or direction. The kind is plain text rather than an enum.
template <std::same_as<json::type_tag<ShapeEffect>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("ShapeEffect",
      json::field(&R::kind, "kind"),
      json::field(&R::color, "color"),
      json::field(&R::opacity, "opacity"),
      json::field(&R::blur_radius, "blurRadius"),
      json::field(&R::distance, "distance"),
      json::field(&R::direction, "direction"),
      json::field(&R::size, "size"),
      json::field(&R::raw_name, "rawName"));
}

// Both coordinates are plain doubles; a missing offset is expressed by the optional around this
// record in Shape, not by a zero in it.
template <std::same_as<json::type_tag<ShapeOffset>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("ShapeOffset",
      json::field(&R::x, "x"),
      json::field(&R::y, "y"));
}

// Each value is optional, so an absent offset stays distinct from an offset of 0. The child keys
// describe the coordinate space of the node's children, apart from the node's own box.
template <std::same_as<json::type_tag<SceneTransform>> Tag>
constexpr auto describe_json(Tag) {
  using T = json::described_t<Tag>;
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

// The type recurses in two ways: directly through "children", and through "shape", whose Shape may
// hold a scene with nodes of its own. Code that walks a node has to follow both.
template <std::same_as<json::type_tag<DrawingSceneNode>> Tag>
constexpr auto describe_json(Tag) {
  using N = json::described_t<Tag>;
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

// The root is optional, so a scene can carry a title or description without any node.
template <std::same_as<json::type_tag<DrawingScene>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("DrawingScene",
      json::field(&R::version, "version"),
      json::field(&R::root, "root"),
      json::field(&R::title, "title"),
      json::field(&R::description, "description"),
      json::field(&R::decorative, "decorative"),
      json::field(&R::hidden, "hidden"));
}

// Only type, shape_type and size are held without an optional or a box. "fill" and "fillPaint" are
// separate members of different types, as are "outline" and "strokePaint", so changing one leaves
// the other as it was. Nested shapes can sit under "children" or inside "scene".
template <std::same_as<json::type_tag<Shape>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("Shape",
      json::field(&R::type, "type"),
      json::field(&R::shape_type, "shapeType"),
      json::field(&R::text_box, "textBox"),
      json::field(&R::id, "id"),
      json::field(&R::name, "name"),
      json::field(&R::size, "size"),
      json::field(&R::offset, "offset"),
      json::field(&R::position, "position"),
      json::field(&R::wrap, "wrap"),
      json::field(&R::fill, "fill"),
      json::field(&R::outline, "outline"),
      json::field(&R::transform, "transform"),
      json::field(&R::text_body, "textBody"),
      json::field(&R::geometry_path, "geometryPath"),
      json::field(&R::children, "children"),
      json::field(&R::custom_geometry, "customGeometry"),
      json::field(&R::scene, "scene"),
      json::field(&R::fill_paint, "fillPaint"),
      json::field(&R::stroke_paint, "strokePaint"),
      json::field(&R::effects, "effects"),
      json::field(&R::effect_extent, "effectExtent"),
      json::field(&R::text_body_properties, "textBodyProperties"),
      json::field(&R::title, "title"),
      json::field(&R::description, "description"),
      json::field(&R::decorative, "decorative"),
      json::field(&R::hidden, "hidden"),
      json::field(&R::relative_height, "relativeHeight"));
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
// Expands to one codec declaration per listed record; drawing_shape_json.cpp expands the same list
// with the defining macro, which keeps the two in step. The expansion stands outside the
// namespace, hence the fully qualified names.
QMD_DRAWING_SHAPE_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
