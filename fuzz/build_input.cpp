// The builder's input over hostile text: parsed to a value, its integral numbers normalised and
// read as a paragraph's run list and as a list of paragraph blocks, the way the builder reads the
// value its encoder wrote. Every input gives the records or exactly one refusal of the reading
// rules' templates, the same as the reader of the value's content gives; records that read are
// written back and read again to equal records. The same value is read as every drawing block
// and measure on the block list's road and as an inline shape on the painter's, under the same
// checks; a string is also cut by UTF-16 offsets, walked and indexed alike. The value is also
// read whole as a list of measured blocks, of blocks and of measures: tables nested in cells,
// charts and drawings at any depth the reader allows, under the same checks. Last it is read as
// the whole input: pages with their fragments and note areas, both readings of the header and
// footer value, watermarks and comment data; a refusal is one message of the templates, and what
// reads has both header and footer readings or neither. Its options are read as render options,
// which never fail and leave the options as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "build_input/build_input_wire.hpp"
#include "build_input/drawing_blocks_json.hpp"
#include "build_input/measured_blocks_json.hpp"
#include "build_input/page_furniture_json.hpp"
#include "build_input/page_records_json.hpp"
#include "build_input/paragraph_block_json.hpp"
#include "build_input/run_records_json.hpp"
#include "build_input/typeset_lines_json.hpp"
#include "build_input/utf16_text.hpp"
#include "json/content.hpp"
#include "json/number_normalization.hpp"
#include "registry.hpp"

namespace qmd::fuzz::build_input_fuzz {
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

// A record or one refusal without a position; a record written back and read again is equal.
template <class T, class Read>
void check_read(const json::Value& value, Read read) {
  auto first = read(value);
  if (!first.ok()) {
    if (first.error().has_position() || !is_reading_refusal(first.error().message)) std::abort();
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
  check_read<ChartBlockIn>(value, &in_union<ChartBlockIn>);
  check_read<TableBlockIn>(value, &in_union<TableBlockIn>);
  check_read<TableExtentIn>(value, &in_union<TableExtentIn>);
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

void read_whole_input(const json::Value& value) {
  // The page side alone, on the list roads, written back and read again.
  check_list<std::vector<build_input::FragmentIn>>(value, &build_input::read_fragment_in_list);
  check_list<std::vector<build_input::PageIn>>(value, &build_input::read_page_in_list);
  check_list<std::vector<build_input::NoteAreaIn>>(value, &build_input::read_note_area_in_list);
  check_list<std::vector<build_input::CommentThreadIn>>(value, &build_input::read_comment_thread_in_list);
  auto wire = build_input::read_build_input(json::Value(value));
  if (!wire.ok()) {
    if (wire.error().has_position() || !is_reading_refusal(wire.error().message)) std::abort();
    return;
  }
  if (wire->headers_footers.has_value() != wire->headers_footers_content.has_value()) std::abort();
  const json::Value options = wire->options;
  (void)build_input::read_render_options(wire->options);
  if (!(options == wire->options)) std::abort();
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto value = json::parse_value(text);
  if (!value.ok()) return 0;
  json::normalize_integral_numbers(*value);
  check_list<std::vector<build_input::RunIn>>(*value, &build_input::read_run_list);
  check_list<std::vector<build_input::ParagraphBlockIn>>(*value, &build_input::read_paragraph_block_list);
  check_list<std::vector<build_input::MeasuredBlockIn>>(*value, &build_input::read_measured_block_list);
  check_list<std::vector<build_input::BlockIn>>(*value, &build_input::read_block_list);
  check_list<std::vector<build_input::MeasureIn>>(*value, &build_input::read_measure_list);
  read_drawing_records(*value);
  read_whole_input(*value);
  if (value->is_string()) cut_by_utf16(value->as_string());
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::build_input_fuzz
