// The options of one structured export as a caller gives them, and as the export reads them
// once they are checked.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/result.hpp"
#include "structured/content.hpp"
#include "structured/export_failure.hpp"

namespace qmd::structured_export {

inline constexpr uint64_t kMaxBlocksLimit = 1'000'000;
inline constexpr uint64_t kMinMaxBytes = 1024;
inline constexpr uint64_t kMaxBytesLimit = 67'108'864;

struct ExportRequest {
  std::optional<std::vector<structured::StoryCategory>> stories;  // none: the body alone
  std::optional<uint32_t> max_blocks;                             // none: 10000
  std::optional<uint32_t> max_bytes;                              // none: 8388608
  structured::RevisionView revision_view = structured::RevisionView::accepted;
  std::optional<bool> include_formatting;  // none: true
};

struct ExportOptions {
  std::vector<structured::StoryCategory> categories;  // ascending, each once, never empty
  uint64_t max_blocks = 10000;
  uint64_t max_bytes = 8388608;
  bool include_formatting = true;
  structured::RevisionView revision_view = structured::RevisionView::accepted;

  bool selected(structured::StoryCategory category) const;
};

// The first failing check refuses: the stories, then maxBlocks, then maxBytes.
Result<ExportOptions, structured::ExportFailure> check_export_request(const ExportRequest& request);

}  // namespace qmd::structured_export
