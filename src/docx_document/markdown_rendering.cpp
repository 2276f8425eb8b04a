/*
 * Reads structured content from JSON, renders it as Markdown and writes the result as JSON, each
 * step taking what the one before returned. Reader errors become InvalidInput, while renderer
 * refusals pass through export_refusal.
 */
#include "docx_document/markdown_rendering.hpp"

#include "structured/structured_io.hpp"

namespace qmd::document {

// export_refusal casts the code by its number, so both lists must keep the same order; this checks
// only that their lengths agree.
static_assert(static_cast<size_t>(structured::ExportFailureCode::layout_not_converged) + 1 ==
                  kExportRefusalCodeNames.size(),
              "the refusal codes of the structured layer and of the engine's errors run alike");

Result<structured::DocxStructuredContent, EngineError> read_markdown_content(std::string_view json_text) {
  auto read = structured::read_structured_content(json_text);
  if (!read) {
    return make_err(EngineError{engine_error::InvalidInput{"invalid structured content: " + read.error()}});
  }
  return std::move(read).value();
}

Result<markdown::MarkdownResult, EngineError> render_markdown(const structured::DocxStructuredContent& content,
                                                              uint32_t max_bytes) {
  auto rendered = markdown::render_structured_markdown(content, max_bytes);
  if (!rendered) return make_err(export_refusal(rendered.error()));
  return std::move(rendered).value();
}

std::string markdown_result_json(const markdown::MarkdownResult& result) {
  std::string text;
  // An estimate that spares regrowth: 8000 bytes of Markdown with 10 anchors reserve 8000 + 1000 +
  // 640 + 256 = 9896 bytes.
  text.reserve(result.markdown.size() + result.markdown.size() / 8 + 64 * result.anchors.size() + 256);
  markdown::write_markdown_result(result, text);
  return text;
}

EngineError export_refusal(const structured::ExportFailure& failure) {
  engine_error::ExportRefused refused;
  refused.code = static_cast<ExportRefusalCode>(failure.code);
  refused.message = failure.message;
  // Without a target, target_json keeps its default value.
  if (failure.target) {
    std::string target;
    structured::write_anchor(*failure.target, target);
    refused.target_json = std::move(target);
  }
  return EngineError{std::move(refused)};
}

}  // namespace qmd::document
