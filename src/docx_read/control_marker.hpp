// The textual mark of a content control's content in a part's XML, looked for without parsing:
// the open notes it for the main part, and the source map's scanners ask it of every part and
// raw block, so that a text without controls is never parsed for them.
#pragma once

#include <string_view>

namespace qmd::docx {

// True exactly when the bytes hold "sdtContent" anywhere (in markup, text or comments alike).
bool holds_sdt_content(std::string_view text);

}  // namespace qmd::docx
