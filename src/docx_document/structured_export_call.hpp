// The engine side of Document.export_structured and Document.export_markdown: a copy of the
// model and the package's entries handed to the structured export, its result (or its Markdown)
// as records or as compact JSON, and its failures as engine errors. Plain C++: the module
// releases the interpreter lock around it.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "docx_document/engine_error.hpp"
#include "markdown/markdown_render.hpp"
#include "structured/content.hpp"
#include "structured_export/export_options.hpp"

namespace qmd::structured_export {
class ResultDrain;
}  // namespace qmd::structured_export

namespace qmd::document {

struct OpenedDocument;

// A refusal of the options is ExportRefused; a seeding or session step that fails is the
// editing core's invalid update around the step's message.
// With a drain, the result's blocks go to it as they settle and the
// result returned keeps none (structured_export::export_structured_content).
Result<structured::DocxStructuredContent, EngineError> export_structured_content(
    const OpenedDocument& document, const structured_export::ExportRequest& request,
    structured_export::ResultDrain* drain = nullptr);
Result<std::string, EngineError> export_structured(const OpenedDocument& document,
                                                   const structured_export::ExportRequest& request);

// The export as above, rendered at once under the same max_bytes. The content never passes
// through its JSON text, so the structured reader's nesting bound does not apply: content that
// render_docx_markdown would refuse as too deep still renders here.
Result<markdown::MarkdownResult, EngineError> export_markdown_result(const OpenedDocument& document,
                                                                    const structured_export::ExportRequest& request);
Result<std::string, EngineError> export_markdown(const OpenedDocument& document,
                                                 const structured_export::ExportRequest& request);

}  // namespace qmd::document
