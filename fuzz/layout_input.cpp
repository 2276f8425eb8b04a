// The layout input reader on hostile bytes: the bytes give an Input or exactly one refusal with
// its place in the text (line 1 or more), deep nesting included; what reads, read again, gives the
// same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "layout_input/layout_envelope_io.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto input = qmd::layout::read_layout_input(text);
  if (!input.ok()) {
    const qmd::json::ReadError& e = input.error();
    if (e.message.empty() || !e.has_position()) std::abort();
    const std::string placed = e.to_string();
    if (placed.find(" at line ") == std::string::npos) std::abort();
    return 0;
  }
  auto again = qmd::layout::read_layout_input(text);
  if (!again.ok() || !(*again == *input)) std::abort();
  return 0;
}
