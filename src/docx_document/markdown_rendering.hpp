// The engine side of render_docx_markdown: structured content that a caller already holds,
// read from its JSON text and rendered as Markdown, with failures as engine errors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "docx_document/engine_error.hpp"
#include "markdown/markdown_render.hpp"
#include "structured/content.hpp"
#include "structured/export_failure.hpp"

namespace qmd::document {

// A text the structured reader refuses gives InvalidInput "invalid structured content: {}" with
// the reader's message, which ends in the line and column where reading stopped.
Result<structured::DocxStructuredContent, EngineError> read_markdown_content(std::string_view json_text);

// Runs without the interpreter lock; a refused limit is ExportRefused.
Result<markdown::MarkdownResult, EngineError> render_markdown(const structured::DocxStructuredContent& content,
                                                              uint32_t max_bytes);

// The compact JSON text of the result, for the module to turn into a dictionary.
std::string markdown_result_json(const markdown::MarkdownResult& result);

// The refusal as the engine error the module raises as ExportError.
EngineError export_refusal(const structured::ExportFailure& failure);

}  // namespace qmd::document
