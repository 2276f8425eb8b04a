// The font table (the fonts a document names, with their embedded faces), with its JSON forms.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"

namespace qmd::docx {

namespace json = qmd::json;

// One embedded face of a font (w:embedRegular and its three siblings).
struct EmbeddedFontReference {
  std::string rel_id;  // in the font table's relationships
  std::optional<std::string> font_key;
  std::optional<bool> subsetted;  // the reader gives true or absent, never false
  friend bool operator==(const EmbeddedFontReference&, const EmbeddedFontReference&) = default;
};

inline auto describe_json(json::type_tag<EmbeddedFontReference>) {
  return json::record<EmbeddedFontReference>("EmbeddedFontReference",
      json::field(&EmbeddedFontReference::rel_id, "relId"),
      json::field(&EmbeddedFontReference::font_key, "fontKey"),
      json::field(&EmbeddedFontReference::subsetted, "subsetted"));
}

// One w:font.
struct FontTableEntry {
  std::string name;  // never empty
  std::optional<std::string> alt_name;
  std::optional<std::string> panose1;
  std::optional<std::string> charset;
  std::optional<std::string> family;  // auto, roman, swiss, modern, script or decorative
  std::optional<std::string> pitch;   // fixed, variable or default
  std::optional<EmbeddedFontReference> embed_regular;
  std::optional<EmbeddedFontReference> embed_bold;
  std::optional<EmbeddedFontReference> embed_italic;
  std::optional<EmbeddedFontReference> embed_bold_italic;
  friend bool operator==(const FontTableEntry&, const FontTableEntry&) = default;
};

inline auto describe_json(json::type_tag<FontTableEntry>) {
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

struct FontTable {
  std::vector<FontTableEntry> fonts;  // in the order of the part
  friend bool operator==(const FontTable&, const FontTable&) = default;
};

inline auto describe_json(json::type_tag<FontTable>) {
  return json::record<FontTable>("FontTable", json::field(&FontTable::fonts, "fonts"));
}

}  // namespace qmd::docx
