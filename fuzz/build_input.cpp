// The builder's input over hostile text: parsed to a value, its integral numbers normalised and
// read as a paragraph's run list, the way the builder reads the value its encoder wrote. Every
// input gives the runs or exactly one refusal; runs that read are written back and read again to
// equal runs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "build_input/run_records_json.hpp"
#include "json/content.hpp"
#include "json/number_normalization.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qmd;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto value = json::parse_value(text);
  if (!value.ok()) return 0;
  json::normalize_integral_numbers(*value);
  auto runs = build_input::read_run_list(std::move(*value));
  if (!runs.ok()) {
    if (runs.error().message.empty() || runs.error().has_position()) std::abort();
    return 0;
  }
  auto again = json::parse_value(json::to_json_text(*runs));
  if (!again.ok()) std::abort();
  json::normalize_integral_numbers(*again);
  auto reread = build_input::read_run_list(std::move(*again));
  if (!reread.ok() || !(*reread == *runs)) std::abort();
  return 0;
}
