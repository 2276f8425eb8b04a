// The paragraph, table and run sub-records, the image blocks, and the paragraph blocks, runs,
// image runs and shapes of the layout input on hostile bytes: every buffered reader on the content
// of the text, alone, in a list and behind null.
// What reads must write back in the layout number form, at the size the counter gives, to a
// text that reads to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/content.hpp"
#include "json/record.hpp"
#include "layout_input/image_block_json.hpp"
#include "layout_input/layout_json.hpp"
#include "layout_input/paragraph_block_json.hpp"
#include "layout_input/paragraph_borders_json.hpp"
#include "layout_input/paragraph_spacing_json.hpp"
#include "layout_input/run_formatting_json.hpp"
#include "layout_input/table_borders_json.hpp"
#include "registry.hpp"

namespace qmd::fuzz::layout_sub_records_fuzz {
namespace {

namespace json = qmd::json;
namespace layout = qmd::layout;

template <class T>
void read_and_check(const json::Content& content) {
  auto r = json::read_json_content<T>(content);
  if (!r.ok()) return;
  std::string text;
  layout::write_layout_json(*r, text);
  if (json::json_size(*r, layout::kLayoutExponent) != text.size()) std::abort();
  auto again = json::parse_content(text);
  if (!again.ok()) std::abort();
  auto back = json::read_json_content<T>(*again);
  if (!back.ok() || !(*back == *r)) std::abort();
}

template <class... T>
void read_each(const json::Content& content) {
  (read_and_check<std::optional<T>>(content), ...);
  (read_and_check<std::vector<T>>(content), ...);
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto content = json::parse_content(text);
  if (!content.ok()) return 0;
  read_each<layout::ParagraphSpacing, layout::SpacingExplicit, layout::ParagraphIndent, layout::ListNumPr,
            layout::TabStop, layout::BorderStyle, layout::ParagraphBorders, layout::HorizontalRule,
            layout::CellBorderSpec, layout::CellBorders, layout::PreferredWidth, layout::BoxEdges,
            layout::FloatingTablePosition, layout::UnderlineSpec, layout::HyperlinkInfo, layout::RunFontSlots,
            layout::RunLanguageSlots, layout::AxisPosition, layout::ImageRunPosition, layout::ImageAnchor,
            layout::ImageBlock, layout::ParagraphAttrs, layout::ParagraphBlock, layout::Run, layout::ImageRun,
            layout::ShapeBlock>(*content);
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::layout_sub_records_fuzz
