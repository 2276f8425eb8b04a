/*
 * Gives the image and chart records their codecs and puts plain functions in front of them, so
 * callers can read and write without including the descriptions. Each reader passes the buffered
 * value to the codec of its result type and returns that codec's record or error unchanged. The
 * two writers append to the caller's string through write_layout_member.
 */
#include "layout_input/image_block_io.hpp"
#include "layout_input/image_block_json.hpp"
#include "layout_input/layout_json.hpp"

QMD_IMAGE_BLOCK_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::layout {

Result<ImageBlock, json::ReadError> read_image_block(const json::Content& value) {
  return json::read_json_content<ImageBlock>(value);
}
Result<ChartBlock, json::ReadError> read_chart_block(const json::Content& value) {
  return json::read_json_content<ChartBlock>(value);
}
Result<ImageAnchor, json::ReadError> read_image_anchor(const json::Content& value) {
  return json::read_json_content<ImageAnchor>(value);
}
// The optional in the requested type is what turns null into none; read_image_anchor asks for the
// bare record.
Result<std::optional<ImageAnchor>, json::ReadError> read_buffered_image_anchor(const json::Content& value) {
  return json::read_json_content<std::optional<ImageAnchor>>(value);
}
Result<ImageRunPosition, json::ReadError> read_image_run_position(const json::Content& value) {
  return json::read_json_content<ImageRunPosition>(value);
}
Result<std::optional<ImageRunPosition>, json::ReadError> read_buffered_image_run_position(
    const json::Content& value) {
  return json::read_json_content<std::optional<ImageRunPosition>>(value);
}
Result<AxisPosition, json::ReadError> read_axis_position(const json::Content& value) {
  return json::read_json_content<AxisPosition>(value);
}
Result<std::optional<AxisPosition>, json::ReadError> read_buffered_axis_position(const json::Content& value) {
  return json::read_json_content<std::optional<AxisPosition>>(value);
}

// With only behind_doc set, to true, this appends "position":{"behindDoc":true}.
void write_image_run_position(std::string& out, const ImageRunPosition& position) {
  write_layout_member(out, "position", position);
}
// An empty axis still gets its key, because the key and colon are written before the value is
// looked at.
void write_axis_position_field(std::string& out, std::string_view key, const std::optional<AxisPosition>& axis) {
  write_layout_member(out, key, axis);
}

}  // namespace qmd::layout
