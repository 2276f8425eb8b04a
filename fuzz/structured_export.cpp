// Structured exports of opened packages: the open, then the export with the body alone and with
// every story under a small and a large byte limit. A result stays within its limits, reads
// back as structured content, and a second export gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "docx_read/package_opener.hpp"
#include "opc/zip_container.hpp"
#include "structured/structured_io.hpp"
#include "structured_export/structured_export.hpp"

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  qmd::opc::ParseLimits limits;
  limits.xml_events = 20000;
  auto opened = qmd::docx::open_package(bytes, qmd::docx::OpenRequest{}, limits);
  if (!opened.ok()) return 0;
  auto entries = qmd::opc::read_zip_container(bytes);
  if (!entries.ok()) __builtin_trap();  // the open read the same container

  qmd::structured_export::ExportRequest request;
  request.max_bytes = 1024;
  check(opened.value().model, entries.value(), request);
  request.stories = std::vector<StoryCategory>{StoryCategory::body,      StoryCategory::headers,
                                               StoryCategory::footers,   StoryCategory::footnotes,
                                               StoryCategory::endnotes,  StoryCategory::comments};
  request.revision_view = qmd::structured::RevisionView::markup;
  request.max_bytes = 65536;
  request.include_formatting = false;
  check(opened.value().model, entries.value(), request);
  return 0;
}
