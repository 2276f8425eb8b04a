// An embedded font part as the open hands it on: apart from the font table's reader, so that what
// holds an open's result does not parse the XML tree.
#pragma once

#include <string>

namespace qmd::docx {

// One embedded font part: its entry name and its bytes as standard Base64, as stored (an
// obfuscated face stays obfuscated).
struct EmbeddedFontPart {
  std::string name;
  std::string data;
  friend bool operator==(const EmbeddedFontPart&, const EmbeddedFontPart&) = default;
};

}  // namespace qmd::docx
