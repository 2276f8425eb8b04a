// The JSON descriptions of the records in docx_model/drawing_image.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/boxed_json.hpp"
#include "docx_model/drawing_image.hpp"
#include "docx_model/run_formatting_colors_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

template <std::same_as<json::type_tag<ImageSize>> Tag>
auto describe_json(Tag) {
  return json::record<ImageSize>("ImageSize",
      json::field(&ImageSize::width, "width"),
      json::field(&ImageSize::height, "height"));
}

template <std::same_as<json::type_tag<ImagePadding>> Tag>
auto describe_json(Tag) {
  return json::record<ImagePadding>("ImagePadding",
      json::field(&ImagePadding::top, "top"),
      json::field(&ImagePadding::bottom, "bottom"),
      json::field(&ImagePadding::left, "left"),
      json::field(&ImagePadding::right, "right"));
}

template <std::same_as<json::type_tag<ImageCrop>> Tag>
auto describe_json(Tag) {
  return json::record<ImageCrop>("ImageCrop",
      json::field(&ImageCrop::left, "left"),
      json::field(&ImageCrop::top, "top"),
      json::field(&ImageCrop::right, "right"),
      json::field(&ImageCrop::bottom, "bottom"));
}

template <std::same_as<json::type_tag<ImageEffect>> Tag>
auto describe_json(Tag) {
  return json::record<ImageEffect>("ImageEffect",
      json::field(&ImageEffect::kind, "kind"),
      json::field(&ImageEffect::amount, "amount"),
      json::field(&ImageEffect::threshold, "threshold"),
      json::field(&ImageEffect::colors, "colors"),
      json::field(&ImageEffect::raw_name, "rawName"));
}

template <std::same_as<json::type_tag<ImageEffects>> Tag>
auto describe_json(Tag) {
  return json::record<ImageEffects>("ImageEffects",
      json::field(&ImageEffects::brightness, "brightness"),
      json::field(&ImageEffects::contrast, "contrast"),
      json::field(&ImageEffects::saturation, "saturation"),
      json::field(&ImageEffects::ordered, "ordered"));
}

template <std::same_as<json::type_tag<ImageRotationBounds>> Tag>
auto describe_json(Tag) {
  return json::record<ImageRotationBounds>("ImageRotationBounds",
      json::field(&ImageRotationBounds::width, "width"),
      json::field(&ImageRotationBounds::height, "height"),
      json::field(&ImageRotationBounds::offset_x, "offsetX"),
      json::field(&ImageRotationBounds::offset_y, "offsetY"));
}

template <std::same_as<json::type_tag<ImageHyperlink>> Tag>
auto describe_json(Tag) {
  return json::record<ImageHyperlink>("ImageHyperlink",
      json::field(&ImageHyperlink::href, "href"),
      json::field(&ImageHyperlink::tooltip, "tooltip"),
      json::field(&ImageHyperlink::target, "target"),
      json::field(&ImageHyperlink::history, "history"),
      // The one snake_case key of the model, read under this spelling only.
      json::field(&ImageHyperlink::doc_location, "doc_location"));
}

template <std::same_as<json::type_tag<OptionalPoint>> Tag>
auto describe_json(Tag) {
  return json::record<OptionalPoint>("OptionalPoint",
      json::field(&OptionalPoint::x, "x"),
      json::field(&OptionalPoint::y, "y"));
}

template <std::same_as<json::type_tag<PositionAxis>> Tag>
auto describe_json(Tag) {
  return json::record<PositionAxis>("PositionAxis",
      json::field(&PositionAxis::relative_to, "relativeTo"),
      json::field(&PositionAxis::alignment, "alignment"),
      json::field(&PositionAxis::pos_offset, "posOffset"),
      json::field(&PositionAxis::offset, "offset"));
}

template <std::same_as<json::type_tag<ImagePosition>> Tag>
auto describe_json(Tag) {
  return json::record<ImagePosition>("ImagePosition",
      json::field(&ImagePosition::use_simple_pos, "useSimplePos"),
      json::field(&ImagePosition::simple_pos, "simplePos"),
      json::field(&ImagePosition::relative_height, "relativeHeight"),
      json::field(&ImagePosition::behind_doc, "behindDoc"),
      json::field(&ImagePosition::hidden, "hidden"),
      json::field(&ImagePosition::locked, "locked"),
      json::field(&ImagePosition::horizontal, "horizontal"),
      json::field(&ImagePosition::vertical, "vertical"));
}

template <std::same_as<json::type_tag<ImageWrapPoint>> Tag>
auto describe_json(Tag) {
  return json::record<ImageWrapPoint>("ImageWrapPoint",
      json::field(&ImageWrapPoint::x, "x"),
      json::field(&ImageWrapPoint::y, "y"));
}

template <std::same_as<json::type_tag<ImageWrap>> Tag>
auto describe_json(Tag) {
  return json::record<ImageWrap>("ImageWrap",
      json::field(&ImageWrap::type, "type"),
      json::field(&ImageWrap::wrap_text, "wrapText"),
      json::field(&ImageWrap::dist_t, "distT"),
      json::field(&ImageWrap::dist_b, "distB"),
      json::field(&ImageWrap::dist_l, "distL"),
      json::field(&ImageWrap::dist_r, "distR"),
      json::field(&ImageWrap::polygon, "polygon"));
}

template <std::same_as<json::type_tag<Transform2D>> Tag>
auto describe_json(Tag) {
  return json::record<Transform2D>("Transform2D",
      json::field(&Transform2D::rotation, "rotation"),
      json::field(&Transform2D::flip_h, "flipH"),
      json::field(&Transform2D::flip_v, "flipV"));
}

template <std::same_as<json::type_tag<GradientStop>> Tag>
auto describe_json(Tag) {
  return json::record<GradientStop>("GradientStop",
      json::field(&GradientStop::position, "position"),
      json::field(&GradientStop::color, "color"));
}

template <std::same_as<json::type_tag<GradientFill>> Tag>
auto describe_json(Tag) {
  return json::record<GradientFill>("GradientFill",
      json::field(&GradientFill::type, "type"),
      json::field(&GradientFill::angle, "angle"),
      json::field(&GradientFill::stops, "stops"));
}

template <std::same_as<json::type_tag<ShapeFill>> Tag>
auto describe_json(Tag) {
  return json::record<ShapeFill>("ShapeFill",
      json::field(&ShapeFill::type, "type"),
      json::field(&ShapeFill::color, "color"),
      json::field(&ShapeFill::gradient, "gradient"));
}

template <std::same_as<json::type_tag<LineEnd>> Tag>
auto describe_json(Tag) {
  return json::record<LineEnd>("LineEnd",
      json::field(&LineEnd::type, "type"),
      json::field(&LineEnd::width, "width").null_when_absent(),
      json::field(&LineEnd::length, "length").null_when_absent());
}

template <std::same_as<json::type_tag<ShapeOutline>> Tag>
auto describe_json(Tag) {
  return json::record<ShapeOutline>("ShapeOutline",
      json::field(&ShapeOutline::width, "width"),
      json::field(&ShapeOutline::color, "color"),
      json::field(&ShapeOutline::gradient, "gradient"),
      json::field(&ShapeOutline::style, "style"),
      json::field(&ShapeOutline::cap, "cap"),
      json::field(&ShapeOutline::join, "join"),
      json::field(&ShapeOutline::head_end, "headEnd"),
      json::field(&ShapeOutline::tail_end, "tailEnd"));
}

template <std::same_as<json::type_tag<Image>> Tag>
auto describe_json(Tag) {
  return json::record<Image>("Image",
      json::field(&Image::type, "type"),
      json::field(&Image::id, "id"),
      json::field(&Image::name, "name"),
      json::field(&Image::r_id, "rId"),
      json::field(&Image::src, "src"),
      json::field(&Image::mime_type, "mimeType"),
      json::field(&Image::filename, "filename"),
      json::field(&Image::alt, "alt"),
      json::field(&Image::title, "title"),
      json::field(&Image::size, "size"),
      json::field(&Image::original_size, "originalSize"),
      json::field(&Image::wrap, "wrap"),
      json::field(&Image::position, "position"),
      json::field(&Image::transform, "transform"),
      json::field(&Image::padding, "padding"),
      json::field(&Image::crop, "crop"),
      json::field(&Image::shape_type, "shapeType"),
      json::field(&Image::opacity, "opacity"),
      json::field(&Image::decorative, "decorative"),
      json::field(&Image::layout_in_cell, "layoutInCell"),
      json::field(&Image::allow_overlap, "allowOverlap"),
      json::field(&Image::hlink_href, "hlinkHref"),
      json::field(&Image::outline, "outline"),
      json::field(&Image::effects, "effects"),
      json::field(&Image::rotation_bounds, "rotationBounds"),
      json::field(&Image::hyperlink, "hyperlink"),
      json::field(&Image::effect_extent, "effectExtent"));
}

template <std::same_as<json::type_tag<HorizontalRule>> Tag>
auto describe_json(Tag) {
  return json::record<HorizontalRule>("HorizontalRule",
      json::field(&HorizontalRule::width, "width").null_when_absent(),
      json::field(&HorizontalRule::width_percent, "widthPercent").null_when_absent(),
      json::field(&HorizontalRule::height, "height"),
      json::field(&HorizontalRule::alignment, "alignment"),
      json::field(&HorizontalRule::no_shade, "noShade"),
      json::field(&HorizontalRule::color, "color"),
      json::field(&HorizontalRule::xml, "xml"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in drawing_image_json.cpp.
#define QMD_DRAWING_IMAGE_JSON_RECORDS(X) \
  X(::qmd::docx::ImageSize) \
  X(::qmd::docx::ImagePadding) \
  X(::qmd::docx::ImageCrop) \
  X(::qmd::docx::ImageEffect) \
  X(::qmd::docx::ImageEffects) \
  X(::qmd::docx::ImageRotationBounds) \
  X(::qmd::docx::ImageHyperlink) \
  X(::qmd::docx::OptionalPoint) \
  X(::qmd::docx::PositionAxis) \
  X(::qmd::docx::ImagePosition) \
  X(::qmd::docx::ImageWrapPoint) \
  X(::qmd::docx::ImageWrap) \
  X(::qmd::docx::Transform2D) \
  X(::qmd::docx::GradientStop) \
  X(::qmd::docx::GradientFill) \
  X(::qmd::docx::ShapeFill) \
  X(::qmd::docx::LineEnd) \
  X(::qmd::docx::ShapeOutline) \
  X(::qmd::docx::Image) \
  X(::qmd::docx::HorizontalRule)
QMD_DRAWING_IMAGE_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
