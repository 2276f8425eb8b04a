// The chart parts of a package over arbitrary bytes: the input is cut into parts at each
// "\n--\n", each read as word/charts/chartN.xml. The first byte chooses the limits (tight ones,
// or depth and events far beyond any real part). The reader must never fail, whatever it meets,
// and what it keeps must write as JSON.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "docx_model/chart_json.hpp"
#include "docx_read/chart_part_reader.hpp"
#include "registry.hpp"

namespace qmd::fuzz::chart_parts_fuzz {
using namespace qmd;

int test_one_input(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  opc::ParseLimits limits;
  const uint8_t flags = data[0];
  if (flags & 1) {
    limits.xml_depth = 1 + (flags >> 1) % 16;
    limits.xml_events = 3000;
    limits.attributes_per_element = 4;
    limits.xml_text_bytes = 4096;
  } else {
    limits.xml_depth = 1u << 16;
  }
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<opc::PackageEntry> entries;
  constexpr std::string_view kCut = "\n--\n";
  while (true) {
    const size_t cut = rest.find(kCut);
    const std::string_view part = rest.substr(0, cut);
    const std::string name = (flags & 2 ? "/word/charts/chart" : "word/charts/chart") + std::to_string(entries.size()) + ".xml";
    entries.push_back(opc::PackageEntry{name, std::make_shared<const std::string>(part)});
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + kCut.size());
  }
  const docx::ChartEntries charts = docx::read_chart_parts(entries, limits);
  if (charts.size() % 2 != 0 || charts.size() > 2 * entries.size()) std::abort();
  for (const auto& [key, chart] : charts) {
    if (chart.type != "chart" || !chart.path || chart.plot_groups.empty() || chart.plot_groups.size() > 64) std::abort();
    size_t series = 0;
    for (const docx::ChartPlotGroup& group : chart.plot_groups) series += group.series.size();
    if (series != chart.series.size() || series > docx::ChartAllowances::kSeries) std::abort();
  }
  (void)json::to_json_text(charts);
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::chart_parts_fuzz
