// The style definitions of the styles part, read and resolved: every style ends up holding its
// own formatting merged over that of the styles it is based on. Table styles also carry their
// conditional regions, merged by region type.
#pragma once

#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.hpp"
#include "docx_model/style_sheet.hpp"
#include "opc/package_error.hpp"
#include "opc/parse_budget.hpp"
#include "docx_model/theme.hpp"
#include "base/unicode.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// The w:style children of the styles part's root, resolved, in the order of their first
// definition (a later definition with the same id replaces the content in place). Every w:style
// and w:tblStylePr charges one leaf value; a based-on walk longer than the nesting-depth limit
// fails. Nothing else fails: unusable values leave their fields absent.
Result<std::vector<Style>, opc::PackageError> read_styles(const xml::XmlChildren& children, const Theme* theme,
                                                     std::string_view part, opc::ParseBudget& budget);

// The w:tblStylePr children of one w:style: absent when there is none, otherwise the regions
// with a non-empty type, in document order.
Result<std::optional<std::vector<TableStyleConditionalFormatting>>, opc::PackageError>
read_table_style_regions(const xml::XmlElement& style, const Theme* theme, std::string_view part,
                         opc::ParseBudget& budget);

// The base's regions in their order, each with the overlay's regions of the same type merged
// over it, then the overlay's regions of types the base lacks. A region appended during the
// merge takes later overlay regions of its type.
std::optional<std::vector<TableStyleConditionalFormatting>> merge_table_style_regions(
    std::optional<std::vector<TableStyleConditionalFormatting>> base,
    const std::optional<std::vector<TableStyleConditionalFormatting>>& overlay);

// Lookups over a style table, built once per open so that each run and paragraph costs one hash
// probe whatever the number of styles. The styles must outlive the index and stay unchanged
// while it is used.
class StyleIndex {
 public:
  explicit StyleIndex(const std::vector<Style>& styles);

  // The style with this exact id (the first, should the table hold two).
  const Style* find(std::string_view style_id) const;
  // The first style, in table order, of type "character" flagged default.
  const Style* default_character_style() const { return default_character_; }

 private:
  std::unordered_map<std::string_view, const Style*, NameHash> by_id_;
  const Style* default_character_ = nullptr;
};

}  // namespace qmd::docx
