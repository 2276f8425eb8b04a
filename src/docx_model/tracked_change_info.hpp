// TrackedChangeInfo: who made a tracked change and when. Held under "info" by tracked inline
// content and the paragraph, table, row and cell property changes, and under "pPrIns"/"pPrDel"
// by a paragraph.
#pragma once

#include <optional>
#include <string>

#include "docx_model/boxed.hpp"

namespace qmd::docx {

struct TrackedChangeInfo {
  // Held by every tracked item of a paragraph's content, the widest of its kinds: the texts are
  // out of line so that it is no wider than a run.
  double id = 0;
  CompactString author;
  OptionalBox<std::string> date;  // as the document writes it; never parsed
  friend bool operator==(const TrackedChangeInfo&, const TrackedChangeInfo&) = default;
};
QMD_BOX_MEMBERS_DECLARED(TrackedChangeInfo);

}  // namespace qmd::docx
