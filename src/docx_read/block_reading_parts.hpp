// What the tree reader of block content (block_content_reader.cpp) and the builders of plain
// blocks (plain_block_building.cpp) share: both give the same records for the same markup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "docx_model/story_content.hpp"
#include "docx_read/block_content_reader.hpp"
#include "xml/xml_numbers.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx::block_reading {

// A table's w:gridCol widths, each from its w:w as written (0 without one), in order: the
// table holds them only when one of them is positive.
class GridWidths {
 public:
  void add(std::optional<std::string_view> w) {
    const double width = (w ? xml::parse_leading_number(*w) : std::nullopt).value_or(0);
    any_ = any_ || width > 0;
    widths_.push_back(width);
  }
  void add(std::span<const std::optional<std::string_view>> grid) {
    for (const std::optional<std::string_view>& w : grid) add(w);
  }
  void put_in(Table& t) {
    if (any_) t.column_widths = std::move(widths_);
  }

 private:
  std::vector<double> widths_;
  bool any_ = false;
};
// A paragraph without content, as a cell without blocks is given one.
BlockContent empty_paragraph();

BlockContent table_block(std::unique_ptr<Table> t);

// Full-width rows written as one cell without a span get the table's width as their span.
// `widest_row` is the largest of the rows' summed cell spans.
void repair_single_cell_spans(Table& t, double widest_row);
// The same, the widest row summed from the rows.
void repair_single_cell_spans(Table& t);

// The grid columns a cell covers, as the span repair counts them.
double cell_span(const TableCell& c);

ParagraphMarkupContext paragraph_markup_context(const StoryReadContext& ctx);

// The identity that reading a w:p with these attributes notes in ReadParaIds.
std::optional<uint32_t> noted_para_id(std::span<const xml::XmlAttribute> attributes,
                                      std::optional<size_t> key_attribute_index);

// Whether a w:p with these attributes is given a made-up textId.
bool makes_text_id(std::span<const xml::XmlAttribute> attributes);

// What a w:p's attributes say of it: its identity, textId and the attributes kept as written.
void read_paragraph_identity(Paragraph& out, std::span<const xml::XmlAttribute> attributes,
                             std::optional<size_t> key_attribute_index, std::optional<uint32_t> ordinal,
                             const StoryReadContext& ctx);

}  // namespace qmd::docx::block_reading
