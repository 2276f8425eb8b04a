// Reading image and chart blocks and anchored positions from buffered values, and writing a
// position back. The buffered readers give none for null and read anything else as the record.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "json/content.hpp"
#include "json/json_error.hpp"
#include "layout_input/image_block.hpp"

namespace qmd::layout {

Result<ImageBlock, json::ReadError> read_image_block(const json::Content& value);
Result<ChartBlock, json::ReadError> read_chart_block(const json::Content& value);
Result<ImageAnchor, json::ReadError> read_image_anchor(const json::Content& value);
Result<std::optional<ImageAnchor>, json::ReadError> read_buffered_image_anchor(const json::Content& value);
Result<ImageRunPosition, json::ReadError> read_image_run_position(const json::Content& value);
Result<std::optional<ImageRunPosition>, json::ReadError> read_buffered_image_run_position(
    const json::Content& value);
Result<AxisPosition, json::ReadError> read_axis_position(const json::Content& value);
Result<std::optional<AxisPosition>, json::ReadError> read_buffered_axis_position(const json::Content& value);

// `"position":{...}` with the present fields, `{}` for none; holders call it only for a position
// that is there, and place the comma before it themselves.
void write_image_run_position(std::string& out, const ImageRunPosition& position);
// `"key":{...}` with the present fields, or `"key":null` for none; the caller places the comma.
void write_axis_position_field(std::string& out, std::string_view key, const std::optional<AxisPosition>& axis);

}  // namespace qmd::layout
