/*
 * Reads whole font files into memory for the tests, fixtures from the directory in
 * QMD_FONT_FIXTURE_DIR and DejaVu Sans from a fixed system path, giving nullopt when a file cannot
 * be opened.
 */
#include "text/font_fixture_files.hpp"

#include <fstream>
#include <sstream>

namespace qmd::test {

namespace {

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

std::optional<std::string> font_fixture(const std::string& name) {
  return read_file(std::string(QMD_FONT_FIXTURE_DIR) + "/" + name);
}

std::optional<std::string> dejavu_sans() {
  return read_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}

}  // namespace qmd::test
