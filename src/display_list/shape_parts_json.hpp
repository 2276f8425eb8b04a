// The JSON descriptions of the records in display_list/shape_parts.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "display_list/display_number_json.hpp"
#include "display_list/shape_parts.hpp"
#include "json/record.hpp"

namespace qmd::display {

// The alternatives are named as the command's kinds are named in refusals ("expected struct
// variant ShapePathCommand::Line with 2 elements").
template <std::same_as<json::type_tag<ShapeMove>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The name begins with "variant" because refusals put "struct" before it; dropping the word
  // would change the message text.
  return json::record<R>("variant ShapePathCommand::Move",
      json::field(&R::x, "x"), json::field(&R::y, "y"));
}
template <std::same_as<json::type_tag<ShapeLine>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Has the same keys as a move, so only the command's "type" tells the two apart.
  return json::record<R>("variant ShapePathCommand::Line",
      json::field(&R::x, "x"), json::field(&R::y, "y"));
}
template <std::same_as<json::type_tag<ShapeQuad>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The control point comes before the end point, matching the member order of ShapeQuad.
  return json::record<R>("variant ShapePathCommand::Quad",
      json::field(&R::cpx, "cpx"), json::field(&R::cpy, "cpy"),
      json::field(&R::x, "x"), json::field(&R::y, "y"));
}
template <std::same_as<json::type_tag<ShapeCubic>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Both control points come first, then the end point; x and y mean the end of the segment here
  // as in the other commands.
  return json::record<R>("variant ShapePathCommand::Cubic",
      json::field(&R::cp1x, "cp1x"), json::field(&R::cp1y, "cp1y"),
      json::field(&R::cp2x, "cp2x"), json::field(&R::cp2y, "cp2y"),
      json::field(&R::x, "x"), json::field(&R::y, "y"));
}
template <std::same_as<json::type_tag<ShapeClose>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // A record with no fields: closing a path needs nothing beyond its "type".
  return json::record<R>("variant ShapePathCommand::Close");
}
// A command inside a primitive (or any union's content) may name its kind by position, 0 to 4;
// one read straight from a value, as the inline shape a paragraph painter reads again, by name.
template <std::same_as<json::type_tag<ShapePathCommand>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // List order gives each kind its position: 0 is move, 1 line, 2 quad, 3 cubic and 4 close, the
  // same order as the alternatives of the std::variant. A kind inserted before quad would take
  // over position 2 and change what stored commands mean, so a new one belongs at the end of both
  // lists. The last call limits a command read directly to names.
  return json::tagged_union<R>("ShapePathCommand", "type",
      json::variant<ShapeMove>("move"), json::variant<ShapeLine>("line"), json::variant<ShapeQuad>("quad"),
      json::variant<ShapeCubic>("cubic"), json::variant<ShapeClose>("close")).tags_by_name_when_direct();
}

template <std::same_as<json::type_tag<ShapeStrokePrimitive>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Colour and width are plain members with no default given here; only the dash name is optional.
  return json::record<R>("ShapeStrokePrimitive",
      json::field(&R::color, "color"),
      json::field(&R::width, "width"),
      json::field(&R::dash, "dash").may_be_left_off());
}

template <std::same_as<json::type_tag<ShapeTransformPrimitive>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // A false flip writes no key and a missing key reads back as false, so the value survives the
  // round trip. Rotation is an optional number instead, which keeps an explicit 0 apart from no
  // rotation given.
  return json::record<R>("ShapeTransformPrimitive",
      json::field(&R::rotation, "rotation").may_be_left_off(),
      json::field(&R::flipH, "flipH").defaulted().left_out_when_false(),
      json::field(&R::flipV, "flipV").defaulted().left_out_when_false());
}

template <std::same_as<json::type_tag<Crop>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // All four sides are described without a default, so an uncropped side is stated as 0 rather
  // than left out. A top of 0.25 with the others 0 cuts away the upper quarter of the image.
  return json::record<R>("Crop",
      json::field(&R::top, "top"), json::field(&R::right, "right"),
      json::field(&R::bottom, "bottom"), json::field(&R::left, "left"));
}

template <std::same_as<json::type_tag<BorderLineStyle>> Tag>
constexpr auto describe_json(Tag) {
  using S = json::described_t<Tag>;
  // The enumerator double_ carries an underscore because double is a C++ keyword; its JSON name is
  // plain "double". The metadata's style key uses this enum, so a new line style needs its name
  // here as well as its enumerator.
  return json::string_enum<S>("BorderLineStyle",
      {{S::solid, "solid"}, {S::double_, "double"}, {S::dotted, "dotted"}, {S::dashed, "dashed"},
       {S::dashDot, "dashDot"}, {S::dashDotDot, "dashDotDot"}, {S::triple, "triple"},
       {S::thinThick, "thinThick"}, {S::thickThin, "thickThin"}, {S::wave, "wave"},
       {S::doubleWave, "doubleWave"}, {S::groove, "groove"}, {S::ridge, "ridge"}, {S::inset, "inset"},
       {S::outset, "outset"}}).empty_map_taken_as_unit_when_buffered();
}

template <std::same_as<json::type_tag<LineRole>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The JSON names use hyphens where the enumerators must use underscores, so table_border is
  // written "table-border" and the name cannot be derived from the enumerator.
  return json::string_enum<R>("LineRole",
      {{R::border, "border"}, {R::table_border, "table-border"},
       {R::table_cut, "table-cut"}, {R::separator, "separator"}}).empty_map_taken_as_unit_when_buffered();
}

template <std::same_as<json::type_tag<BorderOwner>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Here the names match the enumerators exactly, capital included: "textBox", not the hyphenated
  // style of the line roles.
  return json::string_enum<R>("BorderOwner",
      {{R::cell, "cell"}, {R::fragment, "fragment"}, {R::paragraph, "paragraph"},
       {R::textBox, "textBox"}}).empty_map_taken_as_unit_when_buffered();
}

}  // namespace qmd::display

// Their codecs are lowered once, in shape_parts_json.cpp.
#define QMD_SHAPE_PARTS_JSON_RECORDS(X)                                                     \
  X(::qmd::display::ShapeMove) X(::qmd::display::ShapeLine) X(::qmd::display::ShapeQuad)   \
  X(::qmd::display::ShapeCubic) X(::qmd::display::ShapeClose) X(::qmd::display::ShapePathCommand) \
  X(::qmd::display::ShapeStrokePrimitive) X(::qmd::display::ShapeTransformPrimitive)       \
  X(::qmd::display::Crop) X(::qmd::display::BorderLineStyle) X(::qmd::display::LineRole)   \
  X(::qmd::display::BorderOwner)
// Lists each path alternative beside the union that contains them, so a new command needs its own
// entry here as well as a place in the union's description. The source file expands the same list
// to define what is declared here.
QMD_SHAPE_PARTS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
