// The measured blocks of the builder's input: a block and the extent measured for it, the block
// and measure unions on `kind`, and the lists of them (the body's and each header's and footer's
// measured blocks, a note's blocks and measures, a cell's blocks and measures). A kind the builder
// does not draw (a break, "unsupported", any other name) reads as the unsupported block or measure
// and drops whatever its object held.
#pragma once

#include <variant>
#include <vector>

#include "base/special_members.hpp"
#include "build_input/chart_records.hpp"
#include "build_input/drawing_blocks.hpp"
#include "build_input/paragraph_block.hpp"
#include "build_input/table_records.hpp"
#include "build_input/typeset_lines.hpp"
#include "json/boxed.hpp"

namespace qmd::build_input {

struct UnsupportedBlockIn {
  friend bool operator==(const UnsupportedBlockIn&, const UnsupportedBlockIn&) = default;
};

struct UnsupportedMeasureIn {
  friend bool operator==(const UnsupportedMeasureIn&, const UnsupportedMeasureIn&) = default;
};

// Each block is held through its own pointer: the union costs one pointer and its index whatever
// the kind, and a table's cells hold lists of them.
struct BlockIn : std::variant<json::Boxed<ParagraphBlockIn>, json::Boxed<TableBlockIn>, json::Boxed<ImageBlockIn>,
                              json::Boxed<TextBoxBlockIn>, json::Boxed<ShapeBlockIn>, json::Boxed<ChartBlockIn>,
                              UnsupportedBlockIn> {
  QMD_UNION_MEMBERS_DECLARED(BlockIn);
};

// Measures are held in place. A shape's and a chart's extent are the same record under two
// kinds, which stay apart: the painter tells them by the alternative.
enum class MeasureKind : uint8_t { paragraph, table, image, text_box, shape, chart, unsupported };
struct MeasureIn : std::variant<ParagraphExtentIn, TableExtentIn, ImageExtentIn, TextBoxExtentIn, BoxExtentIn,
                                BoxExtentIn, UnsupportedMeasureIn> {
  QMD_UNION_MEMBERS_DECLARED(MeasureIn);
  MeasureKind kind() const { return static_cast<MeasureKind>(index()); }
};

// Its measure's kind is not compared with its block's.
struct MeasuredBlockIn {
  BlockIn block;
  MeasureIn measure;
  friend bool operator==(const MeasuredBlockIn&, const MeasuredBlockIn&) = default;
};

// From the builder's value (numbers already normalised); strings are moved out. Each gives the
// whole list or the first refusal.
Result<std::vector<MeasuredBlockIn>, json::ReadError> read_measured_block_list(json::Value&& value);
Result<std::vector<BlockIn>, json::ReadError> read_block_list(json::Value&& value);
Result<std::vector<MeasureIn>, json::ReadError> read_measure_list(json::Value&& value);
Result<MeasuredBlockIn, json::ReadError> read_measured_block_in(json::Value&& value);

}  // namespace qmd::build_input
