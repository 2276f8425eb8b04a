// The link check alone, on any bytes: never a crash, and an accepted destination is valid UTF-8
// with nothing in it that could end a Markdown destination or break an HTML attribute.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "markdown/markdown_text.hpp"
#include "registry.hpp"

namespace qmd::fuzz::markdown_link_target_fuzz {
namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  const std::string_view href(reinterpret_cast<const char*>(data), size);
  const auto destination = qmd::markdown::safe_link_target(href);
  if (!destination) return 0;
  require(!destination->empty());
  size_t i = 0;
  while (i < destination->size()) {
    const size_t at = i;
    const char32_t c = qmd::markdown::next_char(*destination, i);
    require(c != qmd::markdown::kReplacementCharacter || destination->substr(at, i - at) == "\xEF\xBF\xBD");
    require(c > 0x20 && !(c >= 0x7F && c <= 0x9F) && !qmd::markdown::is_white_space(c));
    require(c != '(' && c != ')' && c != '<' && c != '>' && c != '\\' && c != '|');
  }
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::markdown_link_target_fuzz
