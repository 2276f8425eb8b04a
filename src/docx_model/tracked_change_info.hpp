// TrackedChangeInfo: who made a tracked change and when. Held under "info" by tracked inline
// content and the paragraph, table, row and cell property changes, and under "pPrIns"/"pPrDel"
// by a paragraph.
#pragma once

#include <optional>
#include <string>

namespace qmd::docx {

struct TrackedChangeInfo {
  double id = 0;
  std::string author;
  std::optional<std::string> date;  // as the document writes it; never parsed
  friend bool operator==(const TrackedChangeInfo&, const TrackedChangeInfo&) = default;
};

}  // namespace qmd::docx
