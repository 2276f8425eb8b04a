// One export of each package named on the command line, opened as a Document opens it, for a heap
// profiler to watch (heaptrack, valgrind's massif): `bench_export_peak open|structured|markdown
// package...`. "open" stops after the open, so the two profiles' peaks give the export's share.
// The requests are the Python benchmarks' (bench/export_structured.py, bench/export_markdown.py):
// every story with the limits at their maxima, and the body alone for the Markdown. Prints the
// blocks or Markdown bytes made, so that the export is not left out.
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "docx_document/opened_document.hpp"
#include "docx_document/structured_export_call.hpp"
#include "every_story_export.hpp"
#include "raised_limits.hpp"
#include "whole_file.hpp"

using namespace qmd;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s open|structured|markdown package...\n", argv[0]);
    return 2;
  }
  const std::string_view mode = argv[1];
  for (int a = 2; a < argc; ++a) {
    auto opened = document::open_document(read_whole_file(argv[a]), raised_limits());
    if (!opened.ok()) {
      std::fprintf(stderr, "%s does not open\n", argv[a]);
      return 1;
    }
    const document::OpenedDocument& doc = *opened.value();
    if (mode == "structured") {
      auto content = document::export_structured_content(doc, every_story_request());
      if (!content.ok()) return 1;
      size_t blocks = 0;
      for (const auto& story : content.value().stories) blocks += story.blocks.size();
      std::printf("%zu blocks\n", blocks);
    } else if (mode == "markdown") {
      structured_export::ExportRequest request;
      request.max_bytes = 67108864;
      request.max_blocks = 1000000;
      auto rendered = document::export_markdown_result(doc, request);
      if (!rendered.ok()) return 1;
      std::printf("%zu bytes\n", rendered.value().markdown.size());
    } else if (mode != "open") {
      return 2;
    }
  }
  return 0;
}
