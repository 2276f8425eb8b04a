#include "docx_document/structured_export_call.hpp"

#include <new>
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

// The export's check holds maxBytes to the bounds the rendering refuses outside, so the drained
// rendering needs no check of its own.
static_assert(structured_export::kMinMaxBytes == markdown::kMinMaxBytes &&
              structured_export::kMaxBytesLimit == markdown::kMaxMaxBytes);

Result<structured::DocxStructuredContent, EngineError> export_structured_content(
    const OpenedDocument& document, const structured_export::ExportRequest& request,
    structured_export::ResultDrain* drain) {
  // Options are refused before the package is inflated for nothing.
  auto checked = structured_export::check_export_request(request);
  if (!checked.ok()) return make_err(engine_error_of(std::move(checked).error()));
  // A main part without controls is left as it is stored: the export lets its bytes go before
  // seeding anyway, and reads them again only if a raw block needs its tree.
  std::optional<size_t> controls_free_main;
  if (document.main_part_controls && !document.main_part_controls->holds_controls)
    controls_free_main = document.main_part_controls->entry;
  QMD_TRY_ASSIGN(std::vector<opc::PackageEntry> entries,
                 inflated_story_entries(document.package_entries, controls_free_main));
  auto exported = structured_export::export_structured_content(model_copy(document), std::move(entries), request, drain,
                                                               stored_part_bytes(document.package_entries));
  if (!exported.ok()) return make_err(engine_error_of(std::move(exported).error()));
  return std::move(exported).value();
}

Result<std::string, EngineError> export_structured(const OpenedDocument& document,
                                                   const structured_export::ExportRequest& request) {
  QMD_TRY_ASSIGN(const structured::DocxStructuredContent content, export_structured_content(document, request));
  return structured_export::structured_content_json(content);
}

namespace {

// Renders each block as the export settles it, so that the export never holds the whole
// result's records beside the editing document.
class MarkdownDrain final : public structured_export::ResultDrain {
 public:
  explicit MarkdownDrain(uint32_t limit) : limit_(limit), rendering_(limit) {}
  void begin_story(const structured::ExportStory& story) override { rendering_.begin_story(story); }
  void take_block(structured::Block& block) override { rendering_.add_block(std::move(block)); }
  void end_story() override { rendering_.end_story(); }
  void restart() override { rendering_ = markdown::MarkdownRendering(limit_); }
  bool reads_ids() const override { return false; }
  bool reads_inline_anchors() const override { return false; }
  markdown::MarkdownResult finish(structured::DocxStructuredContent content) && {
    return std::move(rendering_).finish(std::move(content.diagnostics), content.truncated);
  }

 private:
  uint32_t limit_;
  markdown::MarkdownRendering rendering_;
};

}  // namespace

Result<markdown::MarkdownResult, EngineError> export_markdown_result(const OpenedDocument& document,
                                                                    const structured_export::ExportRequest& request) {
  const uint32_t limit = request.max_bytes.value_or(markdown::kDefaultMaxBytes);
  MarkdownDrain drain(limit);
  QMD_TRY_ASSIGN(structured::DocxStructuredContent content, export_structured_content(document, request, &drain));
  return std::move(drain).finish(std::move(content));
}

Result<std::string, EngineError> export_markdown(const OpenedDocument& document,
                                                 const structured_export::ExportRequest& request) {
  QMD_TRY_ASSIGN(const markdown::MarkdownResult rendered, export_markdown_result(document, request));
  return markdown_result_json(rendered);
}

}  // namespace qmd::document
