// Markdown with HTML islands from structured content, under a byte limit.
//
// Every block written starts with an HTML comment carrying a marker "docx-export:{n}" whose
// anchor the result lists, so any place in the text maps back to the structured content. A
// top-level block is kept whole or dropped whole: the first one that does not fit ends the
// rendering and marks the result truncated. Tables that pipe syntax cannot carry become HTML.
// What Markdown cannot carry exactly is rendered in its nearest form and reported once per
// rendering as a "markdown-lossy" note.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "structured/content.hpp"
#include "structured/export_failure.hpp"

namespace qmd::markdown {

inline constexpr uint32_t kMinMaxBytes = 1024;
inline constexpr uint32_t kMaxMaxBytes = 67108864;
inline constexpr uint32_t kDefaultMaxBytes = 8388608;

// Blocks and inlines nested deeper than this are not rendered. The structured reader's own
// bound keeps any content it reads well inside it; the bound is for records built in code.
inline constexpr int kMaxRenderDepth = 127;

struct MarkdownResult {
  std::string markdown;  // valid UTF-8, at most maxBytes, ending in one "\n" unless empty
  std::vector<structured::MarkdownAnchor> anchors;
  // The content's diagnostics, then the lossy notes by message, then the truncation notice.
  std::vector<structured::Diagnostic> diagnostics;
  bool truncated = false;
  friend bool operator==(const MarkdownResult&, const MarkdownResult&) = default;
};

// A pure function: the same content and limit always give the same result. `max_bytes` absent
// means kDefaultMaxBytes; outside kMinMaxBytes..kMaxMaxBytes it is refused.
Result<MarkdownResult, structured::ExportFailure> render_structured_markdown(
    const structured::DocxStructuredContent& content, std::optional<uint32_t> max_bytes);

// {"markdown":...,"anchors":[...],"diagnostics":[...],"truncated":...}, compact, appended.
void write_markdown_result(const MarkdownResult& result, std::string& out);

}  // namespace qmd::markdown
