// The control scan of a part built to trap a scope copied per control: 1024 namespace
// declarations on every element of a chain 248 deep (the reader's depth limit is 256), and
// below it 1x, 2x and 4x 2,000 content controls, each checked against the namespace-aware
// reading of its properties. The chain's cost is paid once, so the times must grow with the
// number of controls, not with controls times declarations.
// Prints per size: controls, part megabytes, then milliseconds (best of nine) of the
// namespace-aware walk, of the local-name walk, and of the whole story source map over a
// package of that one part (parse and digest included); then the part's controls found by the
// pass over its bytes beside the same scan of its tree (parse included), which must agree.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "best_time.hpp"
#include "docx_read/part_tree.hpp"
#include "docx_source/lexical_control_scan.hpp"
#include "docx_source/source_scanners.hpp"
#include "docx_source/story_sources.hpp"
#include "opc/parse_budget.hpp"

using namespace qmd;
using namespace qmd::source;

namespace {

constexpr int kChainDepth = 248;
constexpr int kDeclarationsPerElement = 1024;

std::string make_part(int controls) {
  std::string declarations;
  for (int i = 0; i + 1 < kDeclarationsPerElement; ++i)
    declarations += " xmlns:p" + std::to_string(i) + "=\"urn:example:namespace:" + std::to_string(i) + "\"";
  declarations += " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
  std::string part = "<w:document" + declarations + "><w:body>";
  for (int d = 0; d < kChainDepth; ++d) part += "<w:customXml" + declarations + ">";
  for (int c = 0; c < controls; ++c) {
    part += "<w:sdt xmlns:q=\"urn:q\"><w:sdtPr><w:lock w:val=\"sdtLocked\"/><w:tag w:val=\"t";
    part += std::to_string(c % 50);
    part += "\"/></w:sdtPr><w:sdtContent><w:p><w:r><w:t>x</w:t></w:r></w:p></w:sdtContent></w:sdt>";
  }
  for (int d = 0; d < kChainDepth; ++d) part += "</w:customXml>";
  part += "</w:body></w:document>";
  return part;
}

}  // namespace

int main() {
  std::printf("controls megabytes find_ms scan_ms build_ms bytes_pass_ms tree_scan_ms\n");
  for (int scale : {1, 2, 4}) {
    const int controls = 2000 * scale;
    const auto part = std::make_shared<const std::string>(make_part(controls));
    const opc::ParseLimits limits = opc::default_parse_limits();
    opc::ParseBudget budget(limits);
    auto parsed = docx::parse_part_tree(xml::XmlSource(part), "word/document.xml", budget);
    if (!parsed.ok() || parsed.value().empty()) std::abort();
    const xml::XmlElement& root = parsed.value().root();
    size_t found = 0, scanned = 0;
    const double find = best_seconds(9, [&] { found = find_source_controls(root).size(); });
    const double scan = best_seconds(9, [&] {
      std::vector<ControlSourceRecord> out;
      scan_content_controls(root, "", {}, ScanContext{std::nullopt, "body", "word/document.xml", "00"}, out);
      scanned = out.size();
    });
    const std::vector<opc::PackageEntry> entries{opc::PackageEntry{"word/document.xml", part}};
    uint64_t extra = 0;
    const double build = best_seconds(9, [&] {
      StorySourceMap m;
      m.main_part_path = "word/document.xml";
      build_story_sources(m, entries, {}, {});
      extra = m.extra_source_control_count;
    });
    if (found != static_cast<size_t>(controls) || scanned != found || extra != found) std::abort();
    std::optional<std::vector<ScannedControl>> by_bytes;
    PartControlScan by_tree;
    const double bytes_pass = best_seconds(9, [&] { by_bytes = scan_part_controls_lexically(*part); });
    const double tree_scan = best_seconds(9, [&] { by_tree = scan_part_controls_as_tree(entries.front()); });
    if (!by_bytes || *by_bytes != by_tree.controls) std::abort();
    std::printf("%d %.1f %.2f %.2f %.2f %.2f %.2f\n", controls, static_cast<double>(part->size()) / 1e6, find * 1e3,
                scan * 1e3, build * 1e3, bytes_pass * 1e3, tree_scan * 1e3);
  }
  return 0;
}
