// The failure of pagination: input that cannot be laid out, or a kind the engine does not lay
// out. Message texts live here, in one table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qmd::pagination {

enum class LayoutFailureKind : uint8_t { invalid, unsupported };

struct LayoutFailure {
  LayoutFailureKind kind = LayoutFailureKind::invalid;
  std::string message;
  friend bool operator==(const LayoutFailure&, const LayoutFailure&) = default;
};

namespace messages {
inline constexpr std::string_view kDocumentNoContentArea =
    "layoutDocument: page size and margins yield no content area";
inline constexpr std::string_view kNoContentArea = "Paginator: page size and margins yield no content area";
inline constexpr std::string_view kSectionNoContentArea =
    "Paginator: section page size and margins yield no content area";
inline constexpr std::string_view kFloatingTableWithoutRows = "floating table without measurable rows";
// Only a table with a floating position is handed to the floating hook.
inline constexpr std::string_view kFloatingTableWithoutPosition = "floating table hook requires tblpPr";
inline constexpr std::string_view kUnknownBlockKind = "unknown block kind";
inline constexpr std::string_view kUnknownRunKind = "unknown run kind";
// A block handed a measure of another kind.
inline constexpr std::string_view kExpectedParagraphMeasure = "layoutParagraph: expected paragraph measure";
inline constexpr std::string_view kExpectedTableMeasure = "layoutTable: expected table measure";
inline constexpr std::string_view kExpectedImageMeasure = "layoutImage: expected image measure";
inline constexpr std::string_view kExpectedShapeMeasure = "layoutShape: expected shape measure";
inline constexpr std::string_view kExpectedChartMeasure = "layoutChart: expected chart measure";
inline constexpr std::string_view kExpectedTextBoxMeasure = "layoutTextBox: expected textBox measure";
}  // namespace messages

inline LayoutFailure invalid_input(std::string_view message) {
  return {LayoutFailureKind::invalid, std::string(message)};
}

inline LayoutFailure unsupported_input(std::string_view message) {
  return {LayoutFailureKind::unsupported, std::string(message)};
}

}  // namespace qmd::pagination
