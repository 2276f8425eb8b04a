// The builder's input over hostile text: parsed to a value, its integral numbers normalised and
// read as a paragraph's run list and as a list of paragraph blocks, the way the builder reads the
// value its encoder wrote. Every input gives the records or exactly one refusal of the reading
// rules' templates, the same as the reader of the value's content gives; records that read are
// written back and read again to equal records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "build_input/paragraph_block_json.hpp"
#include "build_input/run_records_json.hpp"
#include "json/content.hpp"
#include "json/number_normalization.hpp"

namespace {

using namespace qmd;

bool is_reading_refusal(std::string_view message) {
  for (std::string_view start : {"missing field `", "duplicate field `", "invalid type: ", "invalid value: ",
                                 "invalid length ", "unknown variant `"}) {
    if (message.starts_with(start)) return true;
  }
  return false;
}

// The twin of the value reader: the same value copied into content and read there, in the
// value reader's mode.
template <class List>
Result<List, json::ReadError> read_as_content(const json::Value& value) {
  const json::Content content = json::value_to_content(value);
  json::ReadContext ctx =
      json::ReadContext::for_content(json::ReadMode::value, {}, content, json::kMaxModelNestingDepth);
  List out;
  auto read = json::Codec<List>::read(content, ctx, out);
  if (!read.ok()) return Err<json::ReadError>{std::move(read).error()};
  return out;
}

template <class List, class Read>
void check_list(const json::Value& value, Read read) {
  auto list = read(json::Value(value));
  auto twin = read_as_content<List>(value);
  if (list.ok() != twin.ok()) std::abort();
  if (!list.ok()) {
    if (list.error().has_position() || !is_reading_refusal(list.error().message)) std::abort();
    if (list.error().message != twin.error().message) std::abort();
    return;
  }
  if (!(*list == *twin)) std::abort();
  auto again = json::parse_value(json::to_json_text(*list));
  if (!again.ok()) std::abort();
  json::normalize_integral_numbers(*again);
  auto reread = read(std::move(*again));
  if (!reread.ok() || !(*reread == *list)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto value = json::parse_value(text);
  if (!value.ok()) return 0;
  json::normalize_integral_numbers(*value);
  check_list<std::vector<build_input::RunIn>>(*value, &build_input::read_run_list);
  check_list<std::vector<build_input::ParagraphBlockIn>>(*value, &build_input::read_paragraph_block_list);
  return 0;
}
