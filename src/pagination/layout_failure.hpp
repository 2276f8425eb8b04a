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
inline constexpr std::string_view kNoContentArea = "Paginator: page size and margins yield no content area";
inline constexpr std::string_view kSectionNoContentArea =
    "Paginator: section page size and margins yield no content area";
inline constexpr std::string_view kFloatingTableWithoutRows = "floating table without measurable rows";
// Only a table with a floating position is handed to the floating hook.
inline constexpr std::string_view kFloatingTableWithoutPosition = "floating table hook requires tblpPr";
}  // namespace messages

inline LayoutFailure invalid_input(std::string_view message) {
  return {LayoutFailureKind::invalid, std::string(message)};
}

}  // namespace qmd::pagination
