// The three document-wide parts the opener reads before any story: settings, styles and
// numbering. An absent part, or one its acceptance rule refuses, gives the defaults; a used part
// that does not parse fails the open with the XML reader's error.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "docx_model/document_settings.hpp"
#include "docx_model/numbering.hpp"
#include "docx_model/style_sheet.hpp"
#include "opc/package_entry.hpp"
#include "opc/package_error.hpp"
#include "opc/parse_budget.hpp"
#include "docx_model/theme.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

inline constexpr std::string_view kSettingsPart = "word/settings.xml";
inline constexpr std::string_view kStylesPart = "word/styles.xml";
inline constexpr std::string_view kNumberingPart = "word/numbering.xml";

// The compatibility settings namespace that a w:compatSetting must name.
inline constexpr std::string_view kWordCompatibilityUri = "http://schemas.microsoft.com/office/word";

Result<DocumentSettings, opc::PackageError> read_settings_part(const std::vector<opc::PackageEntry>& entries,
                                                          opc::ParseBudget& budget);
DocumentSettings read_settings_element(const xml::XmlElement& root);

// Absent when the package has no usable styles part.
Result<std::optional<StyleSheet>, opc::PackageError> read_styles_part(const std::vector<opc::PackageEntry>& entries,
                                                                 const Theme* theme, opc::ParseBudget& budget);
Result<StyleSheet, opc::PackageError> read_styles_element(const xml::XmlElement& root, const Theme* theme,
                                                     std::string_view part, opc::ParseBudget& budget);

// Every w:abstractNum, w:lvl inside one, w:num and w:lvlOverride charges one leaf value, the
// skipped ones included.
Result<NumberingDefinitions, opc::PackageError> read_numbering_part(const std::vector<opc::PackageEntry>& entries,
                                                               opc::ParseBudget& budget);
Result<NumberingDefinitions, opc::PackageError> read_numbering_element(const xml::XmlElement& root,
                                                                  std::string_view part,
                                                                  opc::ParseBudget& budget);

}  // namespace qmd::docx
