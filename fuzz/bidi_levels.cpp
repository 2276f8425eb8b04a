// The bidirectional levels, differentially: the first byte picks the base direction, the rest
// become text biased towards what the algorithm treats specially. Our levels with the line rule
// applied by the harness must equal ICU's (outside the patterns where ICU departs from Unicode's
// own test data), and the runs must cover every byte once, on character boundaries, neighbours
// differing, no level above 126. The raw bytes, UTF-8 or not, must keep the same promises.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "support/bidi_oracle.hpp"
#include "text/bidi.hpp"
#include "registry.hpp"

namespace qmd::fuzz::bidi_levels_fuzz {
namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  using namespace qmd::text;
  if (size == 0) return 0;
  const BaseDirection direction = (data[0] & 1) ? BaseDirection::right_to_left : BaseDirection::left_to_right;
  const std::span<const uint8_t> rest(data + 1, size - 1);

  const std::u32string text = oracle::biased_text(rest);
  const std::string utf8 = oracle::utf8_of(text);
  check(oracle::check_runs(utf8, bidi_paragraph(utf8, direction), direction).empty());
  check(oracle::compare_with_icu(text, direction).empty());

  const std::string_view raw(reinterpret_cast<const char*>(rest.data()), rest.size());
  check(oracle::check_runs(raw, bidi_paragraph(raw, direction), direction).empty());
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::bidi_levels_fuzz
