// The lexical element locator on arbitrary text with a path drawn from the input: it must never
// crash, and every token and span it gives must lie inside the text, bracketed.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "xml/xml_element_locator.hpp"
#include "registry.hpp"

namespace qmd::fuzz::element_locator_fuzz {
using namespace qmd::xml;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  // The first byte sets the path's length, the next ones its indexes; the rest is the text.
  const size_t length = size > 0 ? data[0] % 6 : 0;
  std::vector<uint32_t> path;
  size_t at = 1;
  for (size_t i = 0; i < length && at < size; ++i) path.push_back(data[at++] % 8);
  const std::string_view text(reinterpret_cast<const char*>(data) + std::min(at, size), size - std::min(at, size));

  size_t previous_end = 0;
  for (auto token = next_markup_token(text, 0); token; token = next_markup_token(text, token->end)) {
    check(token->start >= previous_end && token->start < token->end && token->end <= text.size());
    check(text[token->start] == '<' && text[token->end - 1] == '>');
    previous_end = token->end;
  }
  if (const auto span = locate_element_span(text, path)) {
    check(span->start < span->end && span->end <= text.size());
    check(text[span->start] == '<' && text[span->end - 1] == '>');
  }
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::element_locator_fuzz
