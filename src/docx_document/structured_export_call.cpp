#include "docx_document/structured_export_call.hpp"

#include <utility>

#include "docx_document/document_save.hpp"
#include "structured/structured_io.hpp"
#include "structured_export/structured_export.hpp"

namespace qmd::document {

namespace {

EngineError engine_error_of(structured_export::ExportError error) {
  if (auto* refusal = std::get_if<structured::ExportFailure>(&error)) {
    std::optional<std::string> target;
    if (refusal->target) {
      target.emplace();
      structured::write_anchor(*refusal->target, *target);
    }
    return EngineError{engine_error::ExportRefused{static_cast<ExportRefusalCode>(refusal->code), std::move(target),
                                                   std::move(refusal->message)}};
  }
  auto& step = std::get<structured_export::StepFailure>(error);
  return EngineError{engine_error::StoryEdit{edit::StoryEditError{edit::story_edit::InvalidUpdate{std::move(step.message)}}}};
}

}  // namespace

Result<std::string, EngineError> export_structured(const OpenedDocument& document,
                                                   const structured_export::ExportRequest& request) {
  // Options are refused before the package is inflated for nothing.
  auto checked = structured_export::check_export_request(request);
  if (!checked.ok()) return make_err(engine_error_of(std::move(checked).error()));
  QMD_TRY_ASSIGN(const std::vector<opc::PackageEntry> entries, inflated_entries(document.package_entries));
  auto exported = structured_export::export_structured_content(document.model, entries, request);
  if (!exported.ok()) return make_err(engine_error_of(std::move(exported).error()));
  return structured_export::structured_content_json(exported.value());
}

}  // namespace qmd::document
