// One w:r into a Run: its own formatting (with text effects), its tracked formatting changes
// and its content items. The formatting the run keeps is its own; what it shows once its
// styles are laid under it is computed apart, by effective_run_formatting.
#pragma once

#include <optional>

#include "docx_model/run.hpp"
#include "docx_model/theme.hpp"
#include "docx_read/formatting_interning.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

class StyleIndex;

// Never fails and charges nothing to the parse budget. Only the first w:rPr child is read.
// The run's formatting is shared through `interner` when one is given.
Run read_run(const xml::XmlElement& run, const Theme* theme, FormattingInterner* interner = nullptr);

// The formatting a run shows: the inherited formatting, overlaid in turn with the document's
// default character style, the run's own character style (w:rStyle) and the run's own
// formatting. Without a style table only the first and the last take part. Absent only when
// every layer is.
std::optional<TextFormatting> effective_run_formatting(const Run& run, const StyleIndex* styles,
                                                       const TextFormatting* inherited);

}  // namespace qmd::docx
