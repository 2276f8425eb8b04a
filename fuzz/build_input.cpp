// The builder's input over hostile text: parsed to a value, its integral numbers normalised and
// read as a paragraph's run list, the way the builder reads the value its encoder wrote. Every
// input gives the runs or exactly one refusal; runs that read are written back and read again to
// equal runs. The same value is read as every drawing block and measure on the block list's road
// and as an inline shape on the painter's, under the same checks; a string is also cut by UTF-16
// offsets, walked and indexed alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "build_input/drawing_blocks_json.hpp"
#include "build_input/run_records_json.hpp"
#include "build_input/typeset_lines_json.hpp"
#include "build_input/utf16_text.hpp"
#include "json/content.hpp"
#include "json/number_normalization.hpp"

namespace {

using namespace qmd;

// A record or one refusal without a position; a record written back and read again is equal.
template <class T, class Read>
void check_read(const json::Value& value, Read read) {
  auto first = read(value);
  if (!first.ok()) {
    if (first.error().message.empty() || first.error().has_position()) std::abort();
    return;
  }
  auto again = json::parse_value(json::to_json_text(*first));
  if (!again.ok()) std::abort();
  json::normalize_integral_numbers(*again);
  auto reread = read(*again);
  if (!reread.ok() || !(*reread == *first)) std::abort();
}

template <class T>
Result<T, json::ReadError> in_union(const json::Value& value) {
  return json::read_json_content<T>(json::value_to_content(value));
}

void read_drawing_records(const json::Value& value) {
  using namespace build_input;
  check_read<ShapeBlockIn>(value, &in_union<ShapeBlockIn>);
  check_read<ShapeBlockIn>(value, &read_inline_shape_in);
  check_read<ImageBlockIn>(value, &in_union<ImageBlockIn>);
  check_read<TextBoxBlockIn>(value, &in_union<TextBoxBlockIn>);
  check_read<TextBoxExtentIn>(value, &in_union<TextBoxExtentIn>);
  check_read<BoxExtentIn>(value, &in_union<BoxExtentIn>);
  check_read<ImageExtentIn>(value, &in_union<ImageExtentIn>);
  check_read<ParagraphExtentIn>(value, &in_union<ParagraphExtentIn>);
  // The two roads differ only in refusals: what both read is the same shape.
  auto block = in_union<ShapeBlockIn>(value);
  auto detached = read_inline_shape_in(value);
  if (block.ok() && detached.ok() && !(*block == *detached)) std::abort();
}

void cut_by_utf16(std::string_view text) {
  const build_input::Utf16Text indexed(text);
  const uint64_t units = indexed.units();
  for (uint64_t start = 0; start <= units + 1; start += 1 + start / 4) {
    for (uint64_t end : {start, start + 1, start + 2, units - start / 2, units + 1, UINT64_MAX}) {
      const std::string_view cut = build_input::utf16_slice(text, start, end);
      if (cut != indexed.slice(start, end)) std::abort();
      if (!cut.empty() && (cut.data() < text.data() || cut.data() + cut.size() > text.data() + text.size())) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qmd;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto value = json::parse_value(text);
  if (!value.ok()) return 0;
  json::normalize_integral_numbers(*value);
  read_drawing_records(*value);
  if (value->is_string()) cut_by_utf16(value->as_string());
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
