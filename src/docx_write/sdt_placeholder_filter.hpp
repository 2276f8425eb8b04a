// The placeholder flag of a stored content-control properties fragment. A control whose
// content was edited no longer shows its placeholder, so the w:showingPlcHdr children of its
// w:sdtPr must not be written back; everything else of the fragment is kept byte for byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "xml/xml_error.hpp"

namespace qmd::docx {

// The part name the reader gives in the filter's failures.
inline constexpr std::string_view kPlaceholderFilterPart = "sdt-properties-fragment";

// The fragment with every w:showingPlcHdr child of its top element cut out (written empty or
// with its content and end tag); nothing when there is none to cut; the reader's failure, its
// position counting the wrapper's start tag, when the wrapped fragment is not well formed.
Result<std::optional<std::string>, xml::XmlError> remove_showing_placeholder(std::string_view fragment);

}  // namespace qmd::docx
