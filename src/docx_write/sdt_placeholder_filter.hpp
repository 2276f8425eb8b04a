// The placeholder flag of a stored content-control properties fragment. A control whose
// content was edited no longer shows its placeholder, so the w:showingPlcHdr children of its
// w:sdtPr must not be written back; everything else of the fragment is kept byte for byte.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "xml/xml_error.hpp"

namespace qmd::docx {

// The local name of the flag; a fragment whose bytes never spell it has nothing to cut.
inline constexpr std::string_view kShowingPlaceholderName = "showingPlcHdr";

// The part name the reader gives in the filter's failures.
inline constexpr std::string_view kPlaceholderFilterPart = "sdt-properties-fragment";

// A span of the fragment's bytes, [begin, end).
struct FragmentSpan {
  size_t begin = 0;
  size_t end = 0;
  friend bool operator==(const FragmentSpan&, const FragmentSpan&) = default;
};

// The spans of the w:showingPlcHdr children of the fragment's top element, in order, each from
// the start of its start tag to the end of its end tag (or its empty-element tag).
Result<std::vector<FragmentSpan>, xml::XmlError> showing_placeholder_spans(std::string_view fragment);

// The fragment with every w:showingPlcHdr child of its top element cut out (written empty or
// with its content and end tag); nothing when there is none to cut; the reader's failure, its
// position counting the wrapper's start tag, when the wrapped fragment is not well formed.
Result<std::optional<std::string>, xml::XmlError> remove_showing_placeholder(std::string_view fragment);

}  // namespace qmd::docx
