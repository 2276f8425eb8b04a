// Story content read back from hostile JSON text: blocks, paragraphs, inline nodes and run
// content items. No reader may crash or recurse without bound, and whatever reads must write
// back to a text that reads to the same record.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "docx_model/story_content_json.hpp"
#include "json/record.hpp"
#include "registry.hpp"

namespace qmd::fuzz::story_content_json_fuzz {
using namespace qmd::docx;
namespace json = qmd::json;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

template <class T>
void read_and_round_trip(std::string_view text) {
  auto read = json::read_json_text<T>(text);
  if (!read.ok()) return;
  const std::string written = json::to_json_text(*read);
  check(json::json_size(*read) == written.size());
  auto back = json::read_json_text<T>(written);
  check(back.ok() && *back == *read);
  auto from_value = json::read_json_value<T>(json::to_json_value(*read));
  check(from_value.ok() && *from_value == *read);
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  read_and_round_trip<std::vector<BlockContent>>(text);
  read_and_round_trip<BlockContent>(text);
  read_and_round_trip<Paragraph>(text);
  read_and_round_trip<InlineNode>(text);
  read_and_round_trip<RunContent>(text);
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::story_content_json_fuzz
