// The JSON descriptions of the records in docx_model/font_table.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/font_table.hpp"
#include "json/record.hpp"

namespace qmd::docx {

// Maps the font table to JSON in three levels: the table holds a list of entries, and an entry
// holds up to four embedded faces. Each level has its own description, joined to the others by
// member types.
template <std::same_as<json::type_tag<EmbeddedFontReference>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("EmbeddedFontReference",
      json::field(&R::rel_id, "relId"),
      json::field(&R::font_key, "fontKey"),
      json::field(&R::subsetted, "subsetted"));
}

// Only the name is a plain member. Each embedded face is optional on its own, so a font may embed
// bold without regular.
template <std::same_as<json::type_tag<FontTableEntry>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("FontTableEntry",
      json::field(&R::name, "name"),
      json::field(&R::alt_name, "altName"),
      json::field(&R::panose1, "panose1"),
      json::field(&R::charset, "charset"),
      json::field(&R::family, "family"),
      json::field(&R::pitch, "pitch"),
      json::field(&R::embed_regular, "embedRegular"),
      json::field(&R::embed_bold, "embedBold"),
      json::field(&R::embed_italic, "embedItalic"),
      json::field(&R::embed_bold_italic, "embedBoldItalic"));
}

template <std::same_as<json::type_tag<FontTable>> Tag>
constexpr auto describe_json(Tag) {
  using R = json::described_t<Tag>;
  return json::record<R>("FontTable", json::field(&R::fonts, "fonts"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in style_numbering_json.cpp.
#define QMD_FONT_TABLE_JSON_RECORDS(X) \
  X(::qmd::docx::EmbeddedFontReference) \
  X(::qmd::docx::FontTableEntry) \
  X(::qmd::docx::FontTable)
// Declares the codecs for the listed records; a record added above must join the list to be
// declared here.
QMD_FONT_TABLE_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
