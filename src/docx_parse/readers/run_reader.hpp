// One w:r into a Run: its own formatting (with text effects), its tracked formatting changes
// and its content items. The formatting is the run's own, not resolved through styles.
#pragma once

#include "docx_parse/model/run.hpp"
#include "docx_parse/theme.hpp"
#include "docx_parse/xml_tree.hpp"

namespace qmd::docx_parse {

// Never fails and charges nothing to the parse budget. Only the first w:rPr child is read.
Run read_run(const XmlElement& run, const Theme* theme);

}  // namespace qmd::docx_parse
