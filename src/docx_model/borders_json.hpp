// The JSON descriptions of the records in docx_model/borders.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/borders.hpp"
#include "docx_model/run_formatting_colors_json.hpp"
#include "json/record.hpp"

namespace qmd::docx {

template <std::same_as<json::type_tag<BorderSpec>> Tag>
auto describe_json(Tag) {
  return json::record<BorderSpec>("BorderSpec",
      json::field(&BorderSpec::style, "style"),
      json::field(&BorderSpec::color, "color"),
      json::field(&BorderSpec::size, "size"),
      json::field(&BorderSpec::space, "space"),
      json::field(&BorderSpec::shadow, "shadow"),
      json::field(&BorderSpec::frame, "frame"));
}

template <std::same_as<json::type_tag<Borders>> Tag>
auto describe_json(Tag) {
  return json::record<Borders>("Borders",
      json::field(&Borders::top, "top"),
      json::field(&Borders::bottom, "bottom"),
      json::field(&Borders::left, "left"),
      json::field(&Borders::right, "right"),
      json::field(&Borders::inside_h, "insideH"),
      json::field(&Borders::inside_v, "insideV"),
      json::field(&Borders::between, "between"),
      json::field(&Borders::bar, "bar"),
      json::field(&Borders::start, "start"),
      json::field(&Borders::end, "end"),
      json::field(&Borders::tl2br, "tl2br"),
      json::field(&Borders::tr2bl, "tr2bl"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in formatting_json.cpp.
#define QMD_BORDERS_JSON_RECORDS(X) \
  X(::qmd::docx::BorderSpec) \
  X(::qmd::docx::Borders)
QMD_BORDERS_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
