// Where an element lies in XML text, found lexically: the text is split into markup tokens
// without being parsed, and a path of element-child indexes is walked from the root. Names are
// never compared and entities never decoded, so the span found is exactly the bytes a patch may
// replace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qmd::xml {

enum class MarkupKind { kStartTag, kEmptyElementTag, kEndTag, kOther };

struct MarkupToken {
  size_t start = 0;  // its "<"
  size_t end = 0;    // just after its last byte
  MarkupKind kind = MarkupKind::kOther;
};

struct ElementSpan {
  size_t start = 0;
  size_t end = 0;
  friend bool operator==(const ElementSpan&, const ElementSpan&) = default;
};

// The first complete token whose "<" lies at or after `from`. An unterminated comment, CDATA
// section, processing instruction or tag gives nothing: the stream ends there. A "<![CDATA["
// too short to hold its terminator is read as a declaration.
std::optional<MarkupToken> next_markup_token(std::string_view text, size_t from);

// The text from `start` through `close`, both included.
std::string_view token_text(std::string_view text, size_t start, size_t close);

// The span of the element `path` reaches from the root (an empty path: the root itself);
// nothing when the path leaves the elements or the text ends before the element closes.
std::optional<ElementSpan> locate_element_span(std::string_view text, std::span<const uint32_t> path);

}  // namespace qmd::xml
