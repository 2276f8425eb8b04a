#include "display_builder/resident_measures.hpp"

#include <cmath>
#include <optional>
#include <utility>
#include <variant>

#include "build_input/measured_blocks_json.hpp"
#include "display_builder/resident_layout.hpp"
#include "json/number_normalization.hpp"
#include "json/record.hpp"
#include "layout_input/layout_envelope_json.hpp"

namespace qmd::display_builder {

namespace {

namespace in = build_input;

// A finite number read back from the value: an integral one went through an integer, which gives
// the same number back but for the sign of a zero.
double through_value(double v) { return v == 0 ? 0.0 : v; }

// A required number: one that is not finite was written as null, which the reader refuses.
bool number(double v, double& out) {
  if (!std::isfinite(v)) return false;
  out = through_value(v);
  return true;
}

// An optional number: null reads as absent.
std::optional<double> optional_number(const std::optional<double>& v) {
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return through_value(*v);
}

template <class T>
bool none_or_empty(const std::optional<std::vector<T>>& list) {
  return !list || list->empty();
}

bool line_from_record(const layout::TypesetRow& row, in::LineIn& out) {
  if (!none_or_empty(row.run_advances) || !none_or_empty(row.cluster_advances) || !none_or_empty(row.bidi_slices)) {
    return false;
  }
  out.head_run = row.head_run;
  out.head_char = row.head_char;
  out.tail_run = row.tail_run;
  out.tail_char = row.tail_char;
  if (!number(row.width, out.width) || !number(row.ascent, out.ascent) || !number(row.line_height, out.line_height)) {
    return false;
  }
  out.synthetic_fallback = row.synthetic_fallback.value_or(false);
  out.left_offset = optional_number(row.left_offset);
  out.right_offset = optional_number(row.right_offset);
  out.float_skip_before = optional_number(row.float_skip_before);
  return true;
}

bool paragraph_from_record(const layout::ParagraphExtent& extent, in::ParagraphExtentIn& out) {
  out.lines.resize(extent.lines.size());
  for (size_t i = 0; i < extent.lines.size(); ++i) {
    if (!line_from_record(extent.lines[i], out.lines[i])) return false;
  }
  return number(extent.total_height, out.total_height);
}

bool table_from_record(const layout::TableExtent& extent, in::TableExtentIn& out) {
  out.rows.resize(extent.rows.size());
  for (size_t r = 0; r < extent.rows.size(); ++r) {
    const layout::TableRowExtent& row = extent.rows[r];
    in::TableRowExtentIn& row_out = out.rows[r];
    row_out.cells.resize(row.cells.size());
    for (size_t c = 0; c < row.cells.size(); ++c) {
      const layout::TableCellExtent& cell = row.cells[c];
      in::TableCellExtentIn& cell_out = row_out.cells[c];
      // Nested tables recurse no deeper than the envelope's text nests.
      cell_out.blocks.resize(cell.blocks.size());
      for (size_t b = 0; b < cell.blocks.size(); ++b) {
        if (!measure_from_record(cell.blocks[b], cell_out.blocks[b])) return false;
      }
      if (!number(cell.width, cell_out.width) || !number(cell.height, cell_out.height)) return false;
    }
    if (!number(row.height, row_out.height)) return false;
  }
  out.column_widths.resize(extent.column_widths.size());
  for (size_t i = 0; i < extent.column_widths.size(); ++i) {
    if (!number(extent.column_widths[i], out.column_widths[i])) return false;
  }
  return number(extent.total_width, out.total_width) && number(extent.total_height, out.total_height);
}

struct MeasureFromRecord {
  in::MeasureIn& out;
  bool operator()(const layout::ParagraphExtent& e) const {
    in::ParagraphExtentIn read;
    if (!paragraph_from_record(e, read)) return false;
    out.emplace<0>(std::move(read));
    return true;
  }
  bool operator()(const layout::TableExtent& e) const {
    in::TableExtentIn read;
    if (!table_from_record(e, read)) return false;
    out.emplace<1>(std::move(read));
    return true;
  }
  bool operator()(const layout::ImageExtent& e) const {
    in::ImageExtentIn read;
    if (!number(e.width, read.width) || !number(e.height, read.height)) return false;
    out.emplace<2>(read);
    return true;
  }
  // Kinds the builder does not draw read as the unsupported measure, whatever they hold.
  bool operator()(const layout::SectionBreakExtent&) const { return unsupported(); }
  bool operator()(const layout::PageBreakExtent&) const { return unsupported(); }
  bool operator()(const layout::ColumnBreakExtent&) const { return unsupported(); }
  bool operator()(const layout::UnsupportedExtent&) const { return unsupported(); }
  // Shapes, charts and text boxes take the value's road.
  template <class Other>
  bool operator()(const Other&) const {
    return false;
  }
  bool unsupported() const {
    out.emplace<6>();
    return true;
  }
};

template <class T>
Result<T, json::ReadError> read_through_value(json::Value value) {
  json::normalize_integral_numbers(value);
  return json::read_json_value<T>(std::move(value));
}

}  // namespace

bool measure_from_record(const layout::BlockExtent& extent, in::MeasureIn& out) {
  return std::visit(MeasureFromRecord{out}, static_cast<const layout::BlockExtent::variant&>(extent));
}

Result<std::vector<in::MeasuredBlockIn>, json::ReadError> measured_blocks_from_records(
    const std::vector<layout::MeasuredBlock>& measured) {
  std::vector<in::MeasuredBlockIn> out;
  out.reserve(measured.size());
  for (const layout::MeasuredBlock& entry : measured) {
    // "block" sorts before "measure": its refusal is the one reported when both are refused.
    auto block = read_through_value<in::BlockIn>(json::to_json_value(entry.block));
    if (!block.ok()) return Err<json::ReadError>{std::move(block).error()};
    in::MeasuredBlockIn& read = out.emplace_back(in::MeasuredBlockIn{std::move(block).value(), {}});
    if (measure_from_record(entry.measure, read.measure)) continue;
    auto measure = read_through_value<in::MeasureIn>(encode_block_extent(entry.measure));
    if (!measure.ok()) return Err<json::ReadError>{std::move(measure).error()};
    read.measure = std::move(measure).value();
  }
  return out;
}

}  // namespace qmd::display_builder
