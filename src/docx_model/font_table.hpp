// The font table (the fonts a document names, with their embedded faces); its JSON forms
// are in font_table_json.hpp.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/special_members.hpp"

namespace qmd::docx {

// One embedded face of a font (w:embedRegular and its three siblings).
struct EmbeddedFontReference {
  std::string rel_id;  // in the font table's relationships
  std::optional<std::string> font_key;
  std::optional<bool> subsetted;  // the reader gives true or absent, never false
  friend bool operator==(const EmbeddedFontReference&, const EmbeddedFontReference&) = default;
};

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
  QMD_RECORD_MEMBERS_DECLARED(FontTableEntry);
};

struct FontTable {
  std::vector<FontTableEntry> fonts;  // in the order of the part
  friend bool operator==(const FontTable&, const FontTable&) = default;
};

}  // namespace qmd::docx
