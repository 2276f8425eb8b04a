// The JSON descriptions of the records in docx_model/watermark.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/watermark.hpp"
#include "json/record.hpp"

namespace qmd::docx {

template <std::same_as<json::type_tag<TextWatermark>> Tag>
auto describe_json(Tag) {
  return json::record<TextWatermark>("TextWatermark",
      json::field(&TextWatermark::text, "text"),
      json::field(&TextWatermark::font, "font"),
      json::field(&TextWatermark::color, "color"),
      json::field(&TextWatermark::semitransparent, "semitransparent"),
      json::field(&TextWatermark::layout, "layout"),
      json::field(&TextWatermark::font_size, "fontSize"));
}

template <std::same_as<json::type_tag<PictureWatermark>> Tag>
auto describe_json(Tag) {
  return json::record<PictureWatermark>("PictureWatermark",
      json::field(&PictureWatermark::rel_id, "relId"),
      json::field(&PictureWatermark::media_path, "mediaPath"),
      json::field(&PictureWatermark::content_type, "contentType"),
      json::field(&PictureWatermark::data_url, "dataUrl"),
      json::field(&PictureWatermark::scale, "scale"),
      json::field(&PictureWatermark::washout, "washout"),
      json::field(&PictureWatermark::width_emu, "widthEmu"),
      json::field(&PictureWatermark::height_emu, "heightEmu"));
}

template <std::same_as<json::type_tag<Watermark>> Tag>
auto describe_json(Tag) {
  return json::tagged_union<Watermark>("Watermark", "kind",
      json::variant<TextWatermark>("text"),
      json::variant<PictureWatermark>("picture"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in document_json.cpp.
#define QMD_WATERMARK_JSON_RECORDS(X) \
  X(::qmd::docx::TextWatermark) \
  X(::qmd::docx::PictureWatermark) \
  X(::qmd::docx::Watermark)
QMD_WATERMARK_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
