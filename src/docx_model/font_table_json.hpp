// The JSON descriptions of the records in docx_model/font_table.hpp: included only where their
// JSON forms are written or read.
#pragma once

#include "docx_model/font_table.hpp"
#include "json/record.hpp"

namespace qmd::docx {

template <std::same_as<json::type_tag<EmbeddedFontReference>> Tag>
auto describe_json(Tag) {
  return json::record<EmbeddedFontReference>("EmbeddedFontReference",
      json::field(&EmbeddedFontReference::rel_id, "relId"),
      json::field(&EmbeddedFontReference::font_key, "fontKey"),
      json::field(&EmbeddedFontReference::subsetted, "subsetted"));
}

template <std::same_as<json::type_tag<FontTableEntry>> Tag>
auto describe_json(Tag) {
  return json::record<FontTableEntry>("FontTableEntry",
      json::field(&FontTableEntry::name, "name"),
      json::field(&FontTableEntry::alt_name, "altName"),
      json::field(&FontTableEntry::panose1, "panose1"),
      json::field(&FontTableEntry::charset, "charset"),
      json::field(&FontTableEntry::family, "family"),
      json::field(&FontTableEntry::pitch, "pitch"),
      json::field(&FontTableEntry::embed_regular, "embedRegular"),
      json::field(&FontTableEntry::embed_bold, "embedBold"),
      json::field(&FontTableEntry::embed_italic, "embedItalic"),
      json::field(&FontTableEntry::embed_bold_italic, "embedBoldItalic"));
}

template <std::same_as<json::type_tag<FontTable>> Tag>
auto describe_json(Tag) {
  return json::record<FontTable>("FontTable", json::field(&FontTable::fonts, "fonts"));
}

}  // namespace qmd::docx

// Their codecs are lowered once, in style_numbering_json.cpp.
#define QMD_FONT_TABLE_JSON_RECORDS(X) \
  X(::qmd::docx::EmbeddedFontReference) \
  X(::qmd::docx::FontTableEntry) \
  X(::qmd::docx::FontTable)
QMD_FONT_TABLE_JSON_RECORDS(QMD_DECLARE_JSON_CODEC)
