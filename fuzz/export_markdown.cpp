// The Markdown export from the raw bytes of a package: the engine-side open, then every read of
// the document's content as data (the export and its Markdown in the three revision views, the
// controls listed and found by tag), under the default byte limit or the smallest. Anything but
// a documented refusal, a text over its limit, or a Markdown export that is not the rendering of
// the export, an answer that differs when asked again, or an export cut by its block limit that
// is not the uncut export's beginning, is a fault. The last two are checked on one request per
// input; the limit and the request are chosen by the input's bytes, so that an input stays within
// the fuzzer's time limit (the corpus test checks every request).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "support/document_reads.hpp"
#include "registry.hpp"

namespace qmd::fuzz::export_markdown_fuzz {
int test_one_input(const uint8_t* data, size_t size) {
  qmd::opc::ParseLimits limits;
  limits.xml_events = 20000;
  auto opened = qmd::document::open_document(std::string(reinterpret_cast<const char*>(data), size), limits);
  if (!opened.ok()) return 0;
  const uint64_t pick = std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(data), size));
  const uint32_t max_bytes = pick % 2 ? 1024u : 8388608u;
  qmd::testing::EngineAnswers answers(**opened);
  if (const std::string problem = qmd::testing::document_read_problem(answers, max_bytes); !problem.empty()) {
    std::fprintf(stderr, "export_markdown: %s (max_bytes %u)\n", problem.c_str(), max_bytes);
    __builtin_trap();
  }
  if (const std::string problem = qmd::testing::sampled_invariant_problem(answers, pick >> 1); !problem.empty()) {
    std::fprintf(stderr, "export_markdown: %s\n", problem.c_str());
    __builtin_trap();
  }
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::export_markdown_fuzz
