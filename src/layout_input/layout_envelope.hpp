// The layout input: the envelope `{"measured": [...], "options": {...}}`, its entries of a block
// with its measured extent, and the union of block kinds.
#pragma once

#include <variant>
#include <vector>

#include "base/special_members.hpp"
#include "json/boxed.hpp"
#include "layout_input/block_extents.hpp"
#include "layout_input/break_blocks.hpp"
#include "layout_input/image_block.hpp"
#include "layout_input/layout_options.hpp"
#include "layout_input/paragraph_block.hpp"
#include "layout_input/table_block.hpp"

namespace qmd::layout {

// A block of a kind the engine does not know: its members are read as JSON and dropped.
struct UnsupportedBlock {
  friend bool operator==(const UnsupportedBlock&, const UnsupportedBlock&) = default;
};

// In this order: an integer kind in a table cell selects by it. Tables, shapes, charts and text
// boxes, several times the size of the paragraphs that make up most inputs, are held out of line.
struct LayoutBlock : std::variant<ParagraphBlock, json::Boxed<TableBlock>, ImageBlock, json::Boxed<ShapeBlock>,
                                  json::Boxed<ChartBlock>, json::Boxed<TextBoxBlock>, SectionBreakBlock,
                                  PageBreakBlock, ColumnBreakBlock, UnsupportedBlock> {
  QMD_UNION_MEMBERS_DECLARED(LayoutBlock);
};

// Each entry owns its block and its extent; their kinds are not compared here.
struct MeasuredBlock {
  LayoutBlock block;
  BlockExtent measure;
  friend bool operator==(const MeasuredBlock&, const MeasuredBlock&) = default;
};

struct Input {
  std::vector<MeasuredBlock> measured;
  LayoutOptions options;  // the default record when the envelope has none
  friend bool operator==(const Input&, const Input&) = default;
};

}  // namespace qmd::layout
