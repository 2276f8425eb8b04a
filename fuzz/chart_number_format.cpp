// Chart number-format codes over arbitrary codes and values: never a crash, an absent text for
// a value that is not finite, and a result bounded by the code and the value.
//
// Input: 8 bytes of value (any bit pattern), then the code.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "drawingml/chart_number_format.hpp"
#include "registry.hpp"

namespace qmd::fuzz::chart_number_format_fuzz {
using namespace qmd::drawingml::chart;

int test_one_input(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  double value;
  std::memcpy(&value, data, sizeof value);
  const std::string_view code(reinterpret_cast<const char*>(data + 8), size - 8);
  const auto text = render_number_format(code, value);
  if (!std::isfinite(value) && text) std::abort();
  // Digits of at most 330, padding of at most 65,535, and literals from the code twice over
  // (a currency tag's symbol is escaped into the cleaned section).
  if (text && text->size() > 400 + 65535 + 2 * code.size()) std::abort();
  if (format_general_number(value).empty() || format_percent_text(value).empty()) std::abort();
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::chart_number_format_fuzz
