// The structured content's one-pass reader on hostile text, against the record framework's
// reader of the whole parsed text: both read the same record, or refuse with the same message
// at the same position.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json/record.hpp"
#include "structured/structured_io.hpp"
#include "registry.hpp"

namespace qmd::fuzz::structured_one_pass_fuzz {
namespace {

namespace json = qmd::json;
namespace structured = qmd::structured;

void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto one_pass = structured::read_structured_content(text);
  auto tree = json::read_json_text<structured::DocxStructuredContent>(text);
  require(one_pass.ok() == tree.ok());
  if (tree.ok()) {
    require(*one_pass == *tree);
    return 0;
  }
  json::ReadError e = std::move(tree).error();
  if (!e.has_position()) e.position = json::position_of_offset(text, text.size());
  require(one_pass.error() == e.to_string());
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::structured_one_pass_fuzz
