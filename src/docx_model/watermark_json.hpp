// The JSON descriptions of the records in docx_model/watermark.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/watermark.hpp"
#include "json/record.hpp"

namespace qmd::docx {

// Each describe_json here is constrained to a single tag type, so the same-named templates in this
// namespace never compete: a tag for TextWatermark satisfies this one alone.
template <std::same_as<json::type_tag<TextWatermark>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("TextWatermark",
      json::field(&R::text, "text"),
      json::field(&R::font, "font"),
      json::field(&R::color, "color"),
      json::field(&R::semitransparent, "semitransparent"),
      json::field(&R::layout, "layout"),
      json::field(&R::font_size, "fontSize"));
}

// The JSON names are camel case while the fields are not, rel_id being "relId" for example, so
// renaming a field leaves stored JSON readable as long as the string stays.
template <std::same_as<json::type_tag<PictureWatermark>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("PictureWatermark",
      json::field(&R::rel_id, "relId"),
      json::field(&R::media_path, "mediaPath"),
      json::field(&R::content_type, "contentType"),
      json::field(&R::data_url, "dataUrl"),
      json::field(&R::scale, "scale"),
      json::field(&R::washout, "washout"),
      json::field(&R::width_emu, "widthEmu"),
      json::field(&R::height_emu, "heightEmu"));
}

template <std::same_as<json::type_tag<Watermark>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  // The "kind" text selects the record, and both record types must be described above. The two
  // strings are part of the stored form.
  return json::tagged_union<R>("Watermark", "kind",
      json::variant<TextWatermark>("text"),
      json::variant<PictureWatermark>("picture"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in document_json.cpp.
#define QMD_WATERMARK_JSON_RECORDS(X) \
  X(::qmd::docx::TextWatermark) \
  X(::qmd::docx::PictureWatermark) \
  X(::qmd::docx::Watermark)
// Passes the declaring macro in as X, giving one declaration for each name in the list; a record
// described above but left out of the list gets none here.
QMD_WATERMARK_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
