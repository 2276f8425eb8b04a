// The JSON descriptions of the records in docx_model/drawing_placement.hpp: included only where
// their JSON forms are written or read.
#pragma once

#include "docx_model/drawing_placement.hpp"
#include "json/record.hpp"

namespace qmd::docx {

// The tag parameter is unnamed because only its type matters: it selects the overload. As an
// ordinary function in a header it must be inline, or several including source files would each
// define it.
inline auto describe_json(json::type_tag<ImageSize>) {
  return json::record<ImageSize>("ImageSize",
      json::field(&ImageSize::width, "width"),
      json::field(&ImageSize::height, "height"));
}

inline auto describe_json(json::type_tag<OptionalPoint>) {
  return json::record<OptionalPoint>("OptionalPoint",
      json::field(&OptionalPoint::x, "x"),
      json::field(&OptionalPoint::y, "y"));
}

inline auto describe_json(json::type_tag<PositionAxis>) {
  // The alignment, posOffset and offset keys are independent optionals; nothing here makes one
  // exclude another.
  return json::record<PositionAxis>("PositionAxis",
      json::field(&PositionAxis::relative_to, "relativeTo"),
      json::field(&PositionAxis::alignment, "alignment"),
      json::field(&PositionAxis::pos_offset, "posOffset"),
      json::field(&PositionAxis::offset, "offset"));
}

inline auto describe_json(json::type_tag<ImagePosition>) {
  using P = ImagePosition;
  // The nested simplePos and both axes use the descriptions above, so a changed PositionAxis key
  // shows up twice in each position.
  return json::record<P>("ImagePosition",
      json::field(&P::use_simple_pos, "useSimplePos"),
      json::field(&P::simple_pos, "simplePos"),
      json::field(&P::relative_height, "relativeHeight"),
      json::field(&P::behind_doc, "behindDoc"),
      json::field(&P::hidden, "hidden"),
      json::field(&P::locked, "locked"),
      json::field(&P::horizontal, "horizontal"),
      json::field(&P::vertical, "vertical"));
}

inline auto describe_json(json::type_tag<ImageWrapPoint>) {
  return json::record<ImageWrapPoint>("ImageWrapPoint",
      json::field(&ImageWrapPoint::x, "x"),
      json::field(&ImageWrapPoint::y, "y"));
}

inline auto describe_json(json::type_tag<ImageWrap>) {
  using W = ImageWrap;
  // The type is a plain text and the rest are optional. The polygon's elements follow the
  // ImageWrapPoint description, where x and y may each be absent.
  return json::record<W>("ImageWrap",
      json::field(&W::type, "type"),
      json::field(&W::wrap_text, "wrapText"),
      json::field(&W::dist_t, "distT"),
      json::field(&W::dist_b, "distB"),
      json::field(&W::dist_l, "distL"),
      json::field(&W::dist_r, "distR"),
      json::field(&W::polygon, "polygon"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in chart_json.cpp.
#define QMD_DRAWING_PLACEMENT_JSON_RECORDS(X) \
  X(::qmd::docx::ImageSize) \
  X(::qmd::docx::OptionalPoint) \
  X(::qmd::docx::PositionAxis) \
  X(::qmd::docx::ImagePosition) \
  X(::qmd::docx::ImageWrapPoint) \
  X(::qmd::docx::ImageWrap)
// Declares a codec for each of the six records described above. A record added to this header
// needs both a description and a line in the list, which is expanded again where the codecs are
// defined.
QMD_DRAWING_PLACEMENT_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
