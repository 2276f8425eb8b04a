// The font table part, the embedded font parts under word/fonts/ and the text of the font
// table's relationships part.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "docx_read/embedded_font_part.hpp"
#include "docx_model/font_table.hpp"
#include "opc/package_entry.hpp"
#include "opc/package_error.hpp"
#include "opc/parse_budget.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

inline constexpr std::string_view kFontTablePart = "word/fontTable.xml";
inline constexpr std::string_view kFontTableRelationshipsPart = "word/_rels/fontTable.xml.rels";

// The fonts of "word/fontTable.xml" (found ignoring ASCII case). A missing part, and one that
// is blank, holds a NUL or is not UTF-8, gives an empty table; a part that does not parse fails.
Result<FontTable, opc::PackageError> read_font_table_part(const std::vector<opc::PackageEntry>& entries,
                                                     opc::ParseBudget& budget);

// Nothing when the font has no name.
std::optional<FontTableEntry> read_font_table_entry(const xml::XmlElement& font);

// Only the first child named `element` is looked at; nothing when it lacks an r:id.
std::optional<EmbeddedFontReference> read_font_embed(const xml::XmlChildren& children,
                                                     std::string_view element);

// Starts with "word/fonts/", ASCII case ignored.
bool is_embedded_font_part_name(std::string_view name);

std::vector<EmbeddedFontPart> collect_embedded_fonts(const std::vector<opc::PackageEntry>& entries);

// The whole relationships part as text, unparsed; nothing when it is missing, holds a NUL or is
// not UTF-8.
std::optional<std::string> read_font_table_relationships_text(
    const std::vector<opc::PackageEntry>& entries);

}  // namespace qmd::docx
