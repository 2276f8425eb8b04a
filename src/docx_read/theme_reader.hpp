// Reading the package's theme part into the document theme.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "docx_model/document_settings.hpp"  // ThemeFontLanguages
#include "docx_model/theme.hpp"
#include "opc/package_entry.hpp"
#include "opc/package_error.hpp"
#include "opc/parse_budget.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

inline constexpr std::string_view kThemePartName = "word/theme/theme1.xml";

// The typefaces of one a:majorFont or a:minorFont element.
ThemeFonts read_font_collection(const xml::XmlElement& collection);

// Script codes for a language tag ("ja-JP" gives "Jpan", "ar-SA" gives "Arab"), or nothing.
std::optional<std::string_view> east_asian_script_for_language(std::string_view tag);
std::optional<std::string_view> complex_script_for_language(std::string_view tag);

// Fills the empty East Asian and complex-script typefaces of both collections from their
// per-script fonts.
void fill_theme_script_fonts(Theme& theme, std::optional<std::string_view> east_asian_script,
                             std::optional<std::string_view> complex_script);

// The theme of a parsed theme element (the root, whatever its name), before the language fill.
Theme read_theme_element(const xml::XmlElement& root);

// The package's theme: the fixed part "word/theme/theme1.xml" when it is usable, else the
// default theme; then the per-script typefaces from the settings' language tags. Fails only
// when a usable part does not parse.
Result<Theme, opc::PackageError> read_theme_part(const std::vector<opc::PackageEntry>& entries,
                                            opc::ParseBudget& budget,
                                            const std::optional<ThemeFontLanguages>& languages);

}  // namespace qmd::docx
