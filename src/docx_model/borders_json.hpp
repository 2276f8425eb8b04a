// The JSON descriptions of the records in docx_model/borders.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/borders.hpp"
#include "docx_model/run_formatting_colors_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

// Ties border lines and sets of border sides to their JSON keys, one member pointer to each key.
// The overload is picked by the type tag, and the template constraint accepts only that exact tag
// type, so a tag never reaches another record's description through a conversion. A set's sides
// are boxes of the line record, so converting a set rests on the line's description too.
template <std::same_as<json::type_tag<BorderSpec>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("BorderSpec",
      json::field(&R::style, "style"),
      json::field(&R::color, "color"),
      json::field(&R::size, "size"),
      json::field(&R::space, "space"),
      json::field(&R::shadow, "shadow"),
      json::field(&R::frame, "frame"));
}

template <std::same_as<json::type_tag<Borders>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // Only the two inside sides change spelling, inside_h to insideH and inside_v to insideV; the
  // other sides use their member names as keys.
  return json::record<R>("Borders",
      json::field(&R::top, "top"),
      json::field(&R::bottom, "bottom"),
      json::field(&R::left, "left"),
      json::field(&R::right, "right"),
      json::field(&R::inside_h, "insideH"),
      json::field(&R::inside_v, "insideV"),
      json::field(&R::between, "between"),
      json::field(&R::bar, "bar"),
      json::field(&R::start, "start"),
      json::field(&R::end, "end"),
      json::field(&R::tl2br, "tl2br"),
      json::field(&R::tr2bl, "tr2bl"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in formatting_json.cpp.
#define QMD_BORDERS_JSON_RECORDS(X) \
  X(::qmd::docx::BorderSpec) \
  X(::qmd::docx::Borders)
QMD_BORDERS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
