// The JSON descriptions of the records in docx_model/drawing_image.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/boxed_json.hpp"
#include "docx_model/drawing_image.hpp"
#include "docx_model/run_formatting_colors_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

// The constraint accepts the tag of ImageSize and no other type, so the overloads of this name
// never compete for a tag. Being a template, the body is instantiated only where a description is
// asked for, not in each source file that includes the header.
template <std::same_as<json::type_tag<ImageSize>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Each field ties a member pointer to its JSON key. The key is a separate string: renaming the
  // C++ member leaves stored JSON readable, while changing the string changes the format.
  return json::record<R>("ImageSize",
      json::field(&R::width, "width"),
      json::field(&R::height, "height"));
}

// Serves both padding and effectExtent of Image, so a key changed here changes both objects.
template <std::same_as<json::type_tag<ImagePadding>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("ImagePadding",
      json::field(&R::top, "top"),
      json::field(&R::bottom, "bottom"),
      json::field(&R::left, "left"),
      json::field(&R::right, "right"));
}

template <std::same_as<json::type_tag<ImageCrop>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The sides are bound by member and key, not by position, so the different side order of
  // ImagePadding cannot swap values. No scaling is attached: a left of 0.25 stands in the JSON as
  // 0.25, a quarter of the picture.
  return json::record<R>("ImageCrop",
      json::field(&R::left, "left"),
      json::field(&R::top, "top"),
      json::field(&R::right, "right"),
      json::field(&R::bottom, "bottom"));
}

template <std::same_as<json::type_tag<ImageEffect>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // One shape holds every kind of effect. Nothing here ties the other keys to kind, so code that
  // uses an effect has to test each optional it needs.
  return json::record<R>("ImageEffect",
      json::field(&R::kind, "kind"),
      json::field(&R::amount, "amount"),
      json::field(&R::threshold, "threshold"),
      json::field(&R::colors, "colors"),
      json::field(&R::raw_name, "rawName"));
}

template <std::same_as<json::type_tag<ImageEffects>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The three plain numbers and the ordered list are independent keys; neither is derived from the
  // other here. The elements of ordered use the ImageEffect description, so that record needs its
  // own overload as well.
  return json::record<R>("ImageEffects",
      json::field(&R::brightness, "brightness"),
      json::field(&R::contrast, "contrast"),
      json::field(&R::saturation, "saturation"),
      json::field(&R::ordered, "ordered"));
}

// These are plain stored numbers, though they come from size and transform through
// rotation_bounds(). Code that changes either of those has to call it again, or the JSON keeps the
// old box. Offsets can be negative: a wide picture turned upright grows past its top edge.
template <std::same_as<json::type_tag<ImageRotationBounds>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("ImageRotationBounds",
      json::field(&R::width, "width"),
      json::field(&R::height, "height"),
      json::field(&R::offset_x, "offsetX"),
      json::field(&R::offset_y, "offsetY"));
}

template <std::same_as<json::type_tag<ImageHyperlink>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("ImageHyperlink",
      json::field(&R::href, "href"),
      json::field(&R::tooltip, "tooltip"),
      json::field(&R::target, "target"),
      json::field(&R::history, "history"),
      // The one snake_case key of the model, read under this spelling only.
      json::field(&R::doc_location, "doc_location"));
}

// Has the same keys as ImageWrapPoint, but a type of its own needs an overload of its own, since
// the tag is matched exactly.
template <std::same_as<json::type_tag<OptionalPoint>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("OptionalPoint",
      json::field(&R::x, "x"),
      json::field(&R::y, "y"));
}

template <std::same_as<json::type_tag<PositionAxis>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Two distances with separate keys: posOffset and offset are not alternatives for one member,
  // and a value under one never fills the other.
  return json::record<R>("PositionAxis",
      json::field(&R::relative_to, "relativeTo"),
      json::field(&R::alignment, "alignment"),
      json::field(&R::pos_offset, "posOffset"),
      json::field(&R::offset, "offset"));
}

template <std::same_as<json::type_tag<ImagePosition>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Both axes go through the PositionAxis description, so a key changed there changes horizontal
  // and vertical alike. They are plain members, unlike the optional ones before them, so an
  // ImagePosition in memory holds both axes even when nothing was set.
  return json::record<R>("ImagePosition",
      json::field(&R::use_simple_pos, "useSimplePos"),
      json::field(&R::simple_pos, "simplePos"),
      json::field(&R::relative_height, "relativeHeight"),
      json::field(&R::behind_doc, "behindDoc"),
      json::field(&R::hidden, "hidden"),
      json::field(&R::locked, "locked"),
      json::field(&R::horizontal, "horizontal"),
      json::field(&R::vertical, "vertical"));
}

template <std::same_as<json::type_tag<ImageWrapPoint>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("ImageWrapPoint",
      json::field(&R::x, "x"),
      json::field(&R::y, "y"));
}

template <std::same_as<json::type_tag<ImageWrap>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The four distances keep one-letter sides in their keys, unlike the spelled-out sides of
  // ImagePadding. An absent polygon and an empty one are different values of the member, and
  // operator== tells them apart.
  return json::record<R>("ImageWrap",
      json::field(&R::type, "type"),
      json::field(&R::wrap_text, "wrapText"),
      json::field(&R::dist_t, "distT"),
      json::field(&R::dist_b, "distB"),
      json::field(&R::dist_l, "distL"),
      json::field(&R::dist_r, "distR"),
      json::field(&R::polygon, "polygon"));
}

template <std::same_as<json::type_tag<Transform2D>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // An absent rotation and a rotation of 0 are different values in this record, though
  // rotation_bounds() treats both as not turned.
  return json::record<R>("Transform2D",
      json::field(&R::rotation, "rotation"),
      json::field(&R::flip_h, "flipH"),
      json::field(&R::flip_v, "flipV"));
}

template <std::same_as<json::type_tag<GradientStop>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The position passes through unscaled, in thousandths of a percent: a stop halfway along is
  // 50000, not 0.5 or 50. Both members are plain, whereas PaintStop has them optional.
  return json::record<R>("GradientStop",
      json::field(&R::position, "position"),
      json::field(&R::color, "color"));
}

template <std::same_as<json::type_tag<GradientFill>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The list of stops is a plain vector, so a gradient without stops holds an empty list and not
  // an absent one.
  return json::record<R>("GradientFill",
      json::field(&R::type, "type"),
      json::field(&R::angle, "angle"),
      json::field(&R::stops, "stops"));
}

template <std::same_as<json::type_tag<ShapeFill>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The type does not restrict the other keys here: color and gradient are described
  // independently, and it is up to the code that fills the record to keep them in step with type.
  return json::record<R>("ShapeFill",
      json::field(&R::type, "type"),
      json::field(&R::color, "color"),
      json::field(&R::gradient, "gradient"));
}

template <std::same_as<json::type_tag<LineEnd>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // null_when_absent() writes the key with null where an absent optional would otherwise be left
  // out. An end with only the type "oval" becomes type "oval", width null, length null. Dropping
  // the call would change the JSON shape.
  return json::record<R>("LineEnd",
      json::field(&R::type, "type"),
      json::field(&R::width, "width").null_when_absent(),
      json::field(&R::length, "length").null_when_absent());
}

template <std::same_as<json::type_tag<ShapeOutline>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The outline's own optionals lack null_when_absent(), but a head or tail end that is present
  // follows the LineEnd description and so brings its width and length keys, null or not.
  return json::record<R>("ShapeOutline",
      json::field(&R::width, "width"),
      json::field(&R::color, "color"),
      json::field(&R::gradient, "gradient"),
      json::field(&R::style, "style"),
      json::field(&R::cap, "cap"),
      json::field(&R::join, "join"),
      json::field(&R::head_end, "headEnd"),
      json::field(&R::tail_end, "tailEnd"));
}

template <std::same_as<json::type_tag<Image>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // A member of Image reaches the JSON only through an entry in this list, so a new member needs
  // one too. The members kept in an OptionalBox are listed just like the std::optional ones:
  // boxing is a matter of storage and leaves no mark in the keys. The key src stands for the
  // shared data URL, while rId and hlinkHref are plain texts beside it.
  return json::record<R>("Image",
      json::field(&R::type, "type"),
      json::field(&R::id, "id"),
      json::field(&R::name, "name"),
      json::field(&R::r_id, "rId"),
      json::field(&R::src, "src"),
      json::field(&R::mime_type, "mimeType"),
      json::field(&R::filename, "filename"),
      json::field(&R::alt, "alt"),
      json::field(&R::title, "title"),
      json::field(&R::size, "size"),
      json::field(&R::original_size, "originalSize"),
      json::field(&R::wrap, "wrap"),
      json::field(&R::position, "position"),
      json::field(&R::transform, "transform"),
      json::field(&R::padding, "padding"),
      json::field(&R::crop, "crop"),
      json::field(&R::shape_type, "shapeType"),
      json::field(&R::opacity, "opacity"),
      json::field(&R::decorative, "decorative"),
      json::field(&R::layout_in_cell, "layoutInCell"),
      json::field(&R::allow_overlap, "allowOverlap"),
      json::field(&R::hlink_href, "hlinkHref"),
      json::field(&R::outline, "outline"),
      json::field(&R::effects, "effects"),
      json::field(&R::rotation_bounds, "rotationBounds"),
      json::field(&R::hyperlink, "hyperlink"),
      json::field(&R::effect_extent, "effectExtent"));
}

template <std::same_as<json::type_tag<HorizontalRule>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Both widths are nullable and separate: a rule with only a width_percent of 50 is written with
  // width null and widthPercent 50. The remaining members are plain values with no absent state.
  return json::record<R>("HorizontalRule",
      json::field(&R::width, "width").null_when_absent(),
      json::field(&R::width_percent, "widthPercent").null_when_absent(),
      json::field(&R::height, "height"),
      json::field(&R::alignment, "alignment"),
      json::field(&R::no_shade, "noShade"),
      json::field(&R::color, "color"),
      json::field(&R::xml, "xml"));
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
// Expands the list into codec declarations for every includer; drawing_image_json.cpp expands the
// same list into the definitions, so the two cannot drift apart. A new record needs a description
// above and a line in the list. The names are fully qualified because the expansion stands outside
// the namespace, and the macro stays defined because that source file uses it.
QMD_DRAWING_IMAGE_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
