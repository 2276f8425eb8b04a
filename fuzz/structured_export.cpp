// Structured exports of opened packages: the open, then the export with the body alone and with
// every story under a small and a large byte limit. A result stays within its limits, reads
// back as structured content, and a second export gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "structured/structured_io.hpp"
#include "structured_export/structured_export.hpp"
#include "opened_package.hpp"
#include "registry.hpp"

namespace qmd::fuzz::structured_export_fuzz {
namespace {

using qmd::structured::StoryCategory;

void check(const qmd::docx::ParsedDocument& model, const std::vector<qmd::opc::PackageEntry>& entries,
           const qmd::structured_export::ExportRequest& request) {
  auto first = qmd::structured_export::export_structured_content(model, entries, request);
  if (!first.ok()) return;
  const std::string text = qmd::structured_export::structured_content_json(first.value());
  if (text.size() > *request.max_bytes) __builtin_trap();
  if (!qmd::structured::read_structured_content(text).ok()) __builtin_trap();
  auto second = qmd::structured_export::export_structured_content(model, entries, request);
  if (!second.ok() || qmd::structured_export::structured_content_json(second.value()) != text) __builtin_trap();
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto package = open_fuzz_package(bytes);
  if (!package) return 0;

  qmd::structured_export::ExportRequest request;
  request.max_bytes = 1024;
  check(package->opened.model, package->entries, request);
  request.stories = std::vector<StoryCategory>{StoryCategory::body,      StoryCategory::headers,
                                               StoryCategory::footers,   StoryCategory::footnotes,
                                               StoryCategory::endnotes,  StoryCategory::comments};
  request.revision_view = qmd::structured::RevisionView::markup;
  request.max_bytes = 65536;
  request.include_formatting = false;
  check(package->opened.model, package->entries, request);
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::structured_export_fuzz
