// The structured export's walk and assembly alone, and the Markdown rendering of what it
// assembles, for each package named on the command line: the document is seeded and its
// session opened once, outside the timing; each round then assembles every story afresh, as an
// export does (a new projection cache, and a second pass when the first ends truncated), and
// renders the result. Prints per package: the top-level blocks exported, assembly and rendering
// milliseconds (best of seven rounds).
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "best_time.hpp"
#include "every_story_export.hpp"
#include "export_session/export_session.hpp"
#include "markdown/markdown_render.hpp"
#include "raised_limits.hpp"
#include "structured_export/structured_export.hpp"

using namespace qmd;

int main(int argc, char** argv) {
  const opc::ParseLimits limits = raised_limits();
  std::printf("blocks assemble_ms markdown_ms\n");
  for (int a = 1; a < argc; ++a) {
    const std::unique_ptr<ExportInput> input = open_export_input(argv[a], limits);
    if (!input) return 1;
    const structured_export::ExportRequest request = every_story_request();
    auto checked = structured_export::check_export_request(request);
    edit::EditingDoc doc;
    if (!checked.ok() || !open_export_session(*input, doc)) return 1;
    const structured_export::ExportOptions options = std::move(checked).value();

    const auto assemble = [&] {
      structured_export::ProjectionCache projections(doc);
      auto result = structured_export::assemble_export(doc, options, false, projections);
      if (result.truncated) result = structured_export::assemble_export(doc, options, true, projections);
      return result;
    };
    const double assembled = best_seconds(7, [&] { assemble(); });
    const structured::DocxStructuredContent content = assemble();
    size_t blocks = 0;
    for (const auto& story : content.stories) blocks += story.blocks.size();
    const double rendered = best_seconds(7, [&] {
      if (!markdown::render_structured_markdown(content, markdown::kMaxMaxBytes).ok()) std::exit(1);
    });
    std::printf("%zu %.1f %.1f\n", blocks, assembled * 1e3, rendered * 1e3);
  }
  return 0;
}
