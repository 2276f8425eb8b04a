// Reading and writing throughput of the JSON core on one JSON text (given as
// the first argument): text to content tree, text to value, value to compact
// text. Prints one "name MB/s" line per measure; bench/run.py puts Python's
// json module beside it on the same file.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

#include "best_time.hpp"
#include "whole_file.hpp"
#include "json/content.hpp"
#include "json/value_writer.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <file.json> [rounds]\n", argv[0]);
    return 2;
  }
  const std::string text = read_whole_file(argv[1]);
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const double mb = static_cast<double>(text.size()) / 1e6;

  auto value = qmd::json::parse_value(text);
  if (!value.ok()) {
    std::fprintf(stderr, "unreadable input: %s\n", value.error().to_string().c_str());
    return 1;
  }
  size_t sink = 0;
  const double content_s = best_seconds(rounds, [&] { sink += qmd::json::parse_content(text)->members.size(); });
  const double value_s = best_seconds(rounds, [&] { sink += qmd::json::parse_value(text)->is_object(); });
  std::string out;
  const double write_s = best_seconds(rounds, [&] {
    out.clear();
    qmd::json::TextSink s{out};
    qmd::json::write_value(s, *value);
  });
  std::printf("read_content %.1f\n", mb / content_s);
  std::printf("read_value %.1f\n", mb / value_s);
  std::printf("write_compact %.1f\n", static_cast<double>(out.size()) / 1e6 / write_s);
  return sink == 0 ? 1 : 0;
}
