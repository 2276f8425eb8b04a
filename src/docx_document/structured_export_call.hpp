// The engine side of Document.export_structured and Document.export_markdown: a copy of the
// model and the package's entries handed to the structured export, its result (or its Markdown)
// as compact JSON, and its failures as engine errors. Plain C++: the module releases the
// interpreter lock around it.
#pragma once

#include <string>

#include "base/result.hpp"
#include "docx_document/engine_error.hpp"
#include "docx_document/opened_document.hpp"
#include "structured_export/export_options.hpp"

namespace qmd::document {

// A refusal of the options is ExportRefused; a seeding or session step that fails is the
// editing core's invalid update around the step's message.
Result<std::string, EngineError> export_structured(const OpenedDocument& document,
                                                   const structured_export::ExportRequest& request);

// The export as above, rendered at once under the same max_bytes. The content never passes
// through its JSON text, so the structured reader's nesting bound does not apply: content that
// render_docx_markdown would refuse as too deep still renders here.
Result<std::string, EngineError> export_markdown(const OpenedDocument& document,
                                                 const structured_export::ExportRequest& request);

}  // namespace qmd::document
