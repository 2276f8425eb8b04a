// Our renderings of the mainstream format codes beside LibreOffice's, where LibreOffice is
// installed: a workbook written by openpyxl (from the project's test requirements) holds each
// value under each code, and LibreOffice saves it as CSV with the cells as shown. Skips when
// either is missing. The values stay away from decimal ties, where spreadsheets round the
// shortest decimal text and the renderer rounds the binary value.
#include "drawingml/chart_number_format.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace qmd::drawingml::chart::chart_number_format_libreoffice_test {
namespace {

namespace fs = std::filesystem;

const char* const kCodes[] = {"#,##0.00", "0.0%", "0;(0)", "0.00", "#,##0", "0%", "0.0#", "[Red]0.00", "0.000",
                              "0 \"kg\"", "000"};
const double kValues[] = {0, 1, -1, 3.14159, -2.71828, 1234.5678, -1234.5678, 1234567.891, 0.1234, 0.0071,
                          42, -987654.321, 0.3333, 2.6};

bool succeeds(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string python() {
  const char* configured = std::getenv("QMD_TEST_PYTHON");
  return configured ? configured : "python3";
}

std::string office() {
  for (const char* name : {"soffice", "libreoffice"})
    if (succeeds(std::string("command -v ") + name)) return name;
  return {};
}

// One CSV line into its fields, quotes honoured.
std::vector<std::string> csv_fields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back().push_back('"');
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back().push_back(c);
    }
  }
  return fields;
}

TEST(ChartNumberFormatLibreOffice, MainstreamCodesRenderAlike) {
  const std::string soffice = office();
  if (soffice.empty()) GTEST_SKIP() << "LibreOffice is not installed";
  if (!succeeds(python() + " -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is not installed";

  const fs::path dir = fs::temp_directory_path() / ("qmd_chart_formats_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ostringstream script;
  script << "import openpyxl, sys\nwb = openpyxl.Workbook()\nws = wb.active\n";
  script << "codes = [";
  for (const char* code : kCodes) script << "'" << std::string(code) << "',";
  script << "]\nvalues = [";
  for (double v : kValues) script << std::to_string(v) << ",";
  script << "]\nfor r, v in enumerate(values, 1):\n  for c, code in enumerate(codes, 1):\n"
            "    cell = ws.cell(row=r, column=c, value=v)\n    cell.number_format = code\n"
            "wb.save(sys.argv[1])\n";
  std::ofstream(dir / "book.py") << script.str();
  ASSERT_TRUE(succeeds(python() + " " + (dir / "book.py").string() + " " + (dir / "book.xlsx").string()));
  // Field separator 44, text delimiter 34, UTF-8 (76), from line 1, cells saved as shown.
  ASSERT_TRUE(succeeds("cd " + dir.string() + " && HOME=" + dir.string() + " " + soffice +
                       " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,true'"
                       " --outdir " + dir.string() + " book.xlsx"));

  std::ifstream csv(dir / "book.csv");
  std::string line;
  size_t row = 0;
  while (std::getline(csv, line) && row < std::size(kValues)) {
    const std::vector<std::string> fields = csv_fields(line);
    // The script writes each value through std::to_string, six decimals.
    const double value = std::stod(std::to_string(kValues[row]));
    for (size_t c = 0; c < std::size(kCodes) && c < fields.size(); ++c)
      EXPECT_EQ(render_number_format(kCodes[c], value).value_or("(absent)"), fields[c])
          << "code «" << kCodes[c] << "» value " << value;
    ++row;
  }
  EXPECT_EQ(row, std::size(kValues));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qmd::drawingml::chart::chart_number_format_libreoffice_test
