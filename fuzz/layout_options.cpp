// The layout options, page-setup records, typeset rows, content-control groups and break blocks
// on hostile bytes: the options read straight from the text (in one pass and from the whole
// parsed text, which must agree to the message and its place), and every buffered reader on the
// content of the same text. What reads must write back in the layout number form to a text that
// reads to the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/content.hpp"
#include "json/record.hpp"
#include "layout_input/block_extents_io.hpp"
#include "layout_input/block_parts_json.hpp"
#include "layout_input/break_blocks_json.hpp"
#include "layout_input/layout_json.hpp"
#include "layout_input/layout_options_io.hpp"
#include "layout_input/layout_options_json.hpp"
#include "layout_input/typeset_row_io.hpp"
#include "layout_input/typeset_row_json.hpp"
#include "registry.hpp"

namespace qmd::fuzz::layout_options_fuzz {
namespace {

namespace json = qmd::json;
namespace layout = qmd::layout;

// A record that read writes back to a text that reads on both paths to the same record.
template <class T>
void check_written_reads_back(const T& value) {
  std::string text;
  layout::write_layout_json(value, text);
  if (json::json_size(value, layout::kLayoutExponent) != text.size()) std::abort();
  auto direct = json::read_json_text_in_one_pass<T>(text);
  if (!direct.ok() || !(*direct == value)) std::abort();
  auto content = json::parse_content(text);
  if (!content.ok()) std::abort();
  auto buffered = json::read_json_content<T>(*content);
  if (!buffered.ok() || !(*buffered == value)) std::abort();
}

template <class T>
void read_buffered_and_check(const json::Content& content) {
  auto r = json::read_json_content<T>(content);
  if (r.ok()) check_written_reads_back(*r);
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  auto options = layout::read_layout_options(text);
  auto whole = json::read_json_text<layout::LayoutOptions>(text);
  if (options.ok() != whole.ok()) std::abort();
  if (!options.ok() && !(options.error() == whole.error())) std::abort();
  if (options.ok()) {
    if (!(*options == *whole)) std::abort();
    check_written_reads_back(*options);
  }
  (void)layout::read_section_break_kind(text);

  auto content = json::parse_content(text);
  if (!content.ok()) return 0;
  (void)layout::read_buffered_section_break_kind(*content);
  read_buffered_and_check<std::optional<layout::Size>>(*content);
  read_buffered_and_check<std::optional<layout::PageMargins>>(*content);
  read_buffered_and_check<std::optional<layout::ColumnLayout>>(*content);
  read_buffered_and_check<std::optional<layout::SectionContracts>>(*content);
  read_buffered_and_check<layout::TypesetRow>(*content);
  read_buffered_and_check<layout::SdtGroups>(*content);
  read_buffered_and_check<layout::SectionBreakBlock>(*content);
  read_buffered_and_check<layout::PageBreakBlock>(*content);
  auto rows = layout::read_typeset_rows(*content);
  if (rows.ok()) {
    std::string measure;
    layout::write_paragraph_measure(measure, layout::ParagraphExtent{*rows, 0.0});
    check_written_reads_back(*rows);
  }
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::layout_options_fuzz
