// Opening a document: the opener's run on the package bytes and the passes that finish the
// state of a new document. Apart from the helpers of opened_document.cpp, so that neither unit
// compiles both the opener's result and the paragraph rewrites.
#include <chrono>
#include <memory>
#include <utility>

#include "docx_document/opened_document.hpp"
#include "docx_read/package_opener.hpp"
#include "docx_read/para_id_collection.hpp"

namespace qmd::document {

// No seed: the opener takes the SHA-256 of the package, which the document keeps, and hashes it
// while it reads the container.
docx::OpenRequest document_open_request() {
  docx::OpenRequest request;
  request.read_headers_footers = true;
  request.read_notes = true;
  request.collect_template_variables = true;
  request.compute_canonical_digest = false;
  request.record_source_ordinals = false;
  return request;
}

Result<std::unique_ptr<OpenedDocument>, EngineError> open_document(
    std::string bytes, const opc::ParseLimits& limits) {
  auto opened = docx::open_package(std::make_shared<const std::string>(std::move(bytes)), document_open_request(),
                                   limits);
  if (!opened.ok()) return make_err(EngineError{engine_error::Package{std::move(opened).error()}});

  const auto finishing = std::chrono::steady_clock::now();
  auto state = std::make_unique<OpenedDocument>();
  state->model = std::move(opened->model);
  state->package_entries = std::move(opened->package_entries);
  state->main_part_controls = opened->main_part_controls;
  state->open_phase_times = opened->phase_times;
  state->source_sha256 = std::move(opened->package_sha256);
  docx::ParsedDocumentBody& body = state->model.package.document;
  // The identities in use come from every XML part, inflated again one at a time. Only running
  // out of memory can fail that; the open then fails as a whole.
  std::optional<opc::PackageError> inflate_failure;
  if (opened->repeated_para_ids) {
    state->synthetic_identities = assign_synthetic_identities(body.content, [&] {
      auto ids = docx::collect_para_ids(state->package_entries);
      if (!ids.ok()) {
        inflate_failure = std::move(ids).error();
        return docx::UsedParaIds{};
      }
      return std::move(ids).value();
    });
  }
  if (inflate_failure) return make_err(EngineError{engine_error::Package{std::move(*inflate_failure)}});
  state->open_phase_times.finish += std::chrono::steady_clock::now() - finishing;
  return state;
}

}  // namespace qmd::document
