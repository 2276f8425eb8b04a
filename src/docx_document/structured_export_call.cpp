#include "docx_document/structured_export_call.hpp"

#include <utility>

#include "docx_document/document_save.hpp"
#include "docx_document/markdown_rendering.hpp"
#include "structured/structured_io.hpp"
#include "structured_export/structured_export.hpp"

namespace qmd::document {

namespace {

EngineError engine_error_of(structured_export::ExportError error) {
  if (auto* refusal = std::get_if<structured::ExportFailure>(&error)) return export_refusal(*refusal);
  auto& step = std::get<structured_export::StepFailure>(error);
  return EngineError{engine_error::StoryEdit{edit::StoryEditError{edit::story_edit::InvalidUpdate{std::move(step.message)}}}};
}

}  // namespace

Result<structured::DocxStructuredContent, EngineError> export_structured_content(
    const OpenedDocument& document, const structured_export::ExportRequest& request, ExportRoad road) {
  // Options are refused before the package is inflated for nothing.
  auto checked = structured_export::check_export_request(request);
  if (!checked.ok()) return make_err(engine_error_of(std::move(checked).error()));
  QMD_TRY_ASSIGN(std::vector<opc::PackageEntry> entries, inflated_entries(document.package_entries));
  auto exported =
      road == ExportRoad::current
          ? structured_export::export_structured_content(model_copy(document), std::move(entries), request)
          : structured_export::export_structured_content_reference(model_copy(document), std::move(entries), request);
  if (!exported.ok()) return make_err(engine_error_of(std::move(exported).error()));
  return std::move(exported).value();
}

Result<std::string, EngineError> export_structured(const OpenedDocument& document,
                                                   const structured_export::ExportRequest& request, ExportRoad road) {
  QMD_TRY_ASSIGN(const structured::DocxStructuredContent content, export_structured_content(document, request, road));
  return structured_export::structured_content_json(content);
}

Result<markdown::MarkdownResult, EngineError> export_markdown_result(const OpenedDocument& document,
                                                                    const structured_export::ExportRequest& request,
                                                                    ExportRoad road) {
  // The content goes as soon as it is rendered, before the caller turns the result into text or
  // objects, so the two are never held at once.
  QMD_TRY_ASSIGN(const structured::DocxStructuredContent content, export_structured_content(document, request, road));
  return render_markdown(content, request.max_bytes.value_or(markdown::kDefaultMaxBytes));
}

Result<std::string, EngineError> export_markdown(const OpenedDocument& document,
                                                 const structured_export::ExportRequest& request, ExportRoad road) {
  QMD_TRY_ASSIGN(const markdown::MarkdownResult rendered, export_markdown_result(document, request, road));
  return markdown_result_json(rendered);
}

}  // namespace qmd::document
