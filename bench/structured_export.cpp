// The structured export beside the export session it opens, for each package named on the
// command line (bench/run.py passes the long generated document at 1x, 2x and 4x): the seeding
// and session alone, then the whole export of every story with its passes (options, part index,
// seeding, session, section scan, story selection and the story loop). Prints per package: the
// stories exported, session and export milliseconds (best of three rounds).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "export_session/export_session.hpp"
#include "best_time.hpp"
#include "every_story_export.hpp"
#include "raised_limits.hpp"
#include "structured_export/structured_export.hpp"

using namespace qmd;

int main(int argc, char** argv) {
  const opc::ParseLimits limits = raised_limits();
  std::printf("stories session_ms export_ms\n");
  for (int a = 1; a < argc; ++a) {
    const std::unique_ptr<ExportInput> input = open_export_input(argv[a], limits);
    if (!input) return 1;
    const structured_export::ExportRequest request = every_story_request();
    double session = 1e300, exported = 1e300;
    size_t stories = 0;
    for (int round = 0; round < 3; ++round) {
      auto start = std::chrono::steady_clock::now();
      {
        edit::EditingDoc doc;
        if (!open_export_session(*input, doc)) return 1;
      }
      session = std::min(session, seconds_since(start));
      start = std::chrono::steady_clock::now();
      auto result = structured_export::export_structured_content(input->opened.model, input->entries, request);
      exported = std::min(exported, seconds_since(start));
      if (!result.ok()) return 1;
      stories = result.value().stories.size();
    }
    std::printf("%zu %.1f %.1f\n", stories, session * 1e3, exported * 1e3);
  }
  return 0;
}
