#include "python/core/opened_document.hpp"

#include <array>
#include <utility>

#include "docx_parse/package_digest.hpp"
#include "docx_parse/package_opener.hpp"

namespace qmd::python {

namespace {

constexpr std::array<std::string_view, 4> kEditOriginNames{"local", "agent", "remote", "system"};

// What a Document asks of the opener: every story, the template variables, no canonical
// digest, no source ordinals, and the package digest as the seed. The opener would take the
// digest of the bytes itself; handing it the one the document keeps anyway hashes the package
// once instead of twice.
docx_parse::OpenRequest document_open_request(const std::string& source_sha256) {
  docx_parse::OpenRequest request;
  request.determinism_seed = source_sha256;
  request.read_headers_footers = true;
  request.read_notes = true;
  request.collect_template_variables = true;
  request.compute_canonical_digest = false;
  request.record_source_ordinals = false;
  return request;
}

}  // namespace

std::string_view edit_origin_name(EditOrigin origin) {
  return kEditOriginNames[static_cast<size_t>(origin)];
}

std::optional<EditOrigin> edit_origin_from_name(std::string_view name) {
  for (size_t i = 0; i < kEditOriginNames.size(); ++i) {
    if (kEditOriginNames[i] == name) return static_cast<EditOrigin>(i);
  }
  return std::nullopt;
}

Result<std::unique_ptr<OpenedDocument>, EngineError> open_document(
    std::string bytes, const docx_parse::ParseLimits& limits) {
  const std::string input = std::move(bytes);  // released when this returns
  std::string source_sha256 = docx_parse::package_sha256_hex(input);
  auto opened = docx_parse::open_package(input, document_open_request(source_sha256), limits);
  if (!opened.ok()) return make_err(EngineError{engine_error::Package{std::move(opened).error()}});

  auto state = std::make_unique<OpenedDocument>();
  // The synthetic identity pass over the body's blocks, and the turning of the body's section
  // ranges back into block lists, run here once the body has blocks and sections.
  state->model = std::move(opened->model);
  state->package_entries = std::move(opened->package_entries);
  state->source_sha256 = std::move(source_sha256);
  return state;
}

}  // namespace qmd::python
