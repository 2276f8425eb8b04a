// The Markdown export from the raw bytes of a package: the engine-side open, then every read of
// the document's content as data (the export and its Markdown in the three revision views, the
// controls listed and found by tag), under the default byte limit and the smallest. Anything but
// a documented refusal, a text over its limit, or a Markdown export that is not the rendering of
// the export, or an answer that differs from the reference road's, is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "support/document_reads.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qmd::opc::ParseLimits limits;
  limits.xml_events = 20000;
  auto opened = qmd::document::open_document(std::string(reinterpret_cast<const char*>(data), size), limits);
  if (!opened.ok()) return 0;
  for (uint32_t max_bytes : {8388608u, 1024u}) {
    const std::string problem = qmd::testing::document_read_problem(**opened, max_bytes);
    if (!problem.empty()) {
      std::fprintf(stderr, "export_markdown: %s (max_bytes %u)\n", problem.c_str(), max_bytes);
      __builtin_trap();
    }
  }
  if (const std::string problem = qmd::testing::differential_problem(**opened); !problem.empty()) {
    std::fprintf(stderr, "export_markdown: %s\n", problem.c_str());
    __builtin_trap();
  }
  return 0;
}
