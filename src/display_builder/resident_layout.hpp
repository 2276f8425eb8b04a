// The resident layout written as one JSON value over the display extras and read back as the
// builder's input: the measured blocks, the layout options and the laid-out pages are copied once
// into the value (no text in between), its integral floats become integers, and the reader
// consumes it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "build_input/build_input_wire.hpp"
#include "json/value.hpp"
#include "layout_input/layout_envelope.hpp"
#include "layout_input/layout_result.hpp"
#include "layout_input/resolved_line.hpp"

namespace qmd::display_builder {

namespace messages {
inline constexpr std::string_view kParseDisplayExtras = "parse display extras: ";
// A writer that reports a failure; the writers of today cannot fail on any resident record.
inline constexpr std::string_view kEncodeMeasured = "encode resident measured blocks: ";
inline constexpr std::string_view kEncodeOptions = "encode resident layout options: ";
inline constexpr std::string_view kEncodeLayout = "encode resident layout: ";
inline constexpr std::string_view kParseResident = "parse resident display input: ";
}  // namespace messages

// What is encoded: the records stay the caller's and are only read.
struct ResidentLayout {
  const std::vector<layout::MeasuredBlock>& measured;
  const layout::LayoutOptions& options;
  const layout::LayoutResult& result;
};

// The builder ignores the lines a paragraph fragment shows, which grow with the product of lines
// and runs when lines overlap: the layout road leaves them out.
enum class ResolvedLines : bool { left_out, written };

// The value before it is read back: the display extras with "measured", "options" and "layout"
// set over them, numbers normalised. Fails only on display extras that are not one JSON object;
// a value too large to allocate throws std::bad_alloc before it is built.
Result<json::Value, std::string> encode_resident_value(const ResidentLayout& resident, std::string_view display_extras,
                                                        ResolvedLines lines = ResolvedLines::left_out);

// The builder's input, or one failure text beginning with one of the messages above.
Result<build_input::BuildInputWire, std::string> encode_resident_layout(const ResidentLayout& resident,
                                                                        std::string_view display_extras,
                                                                        ResolvedLines lines = ResolvedLines::left_out);

// Integral floats up to 2^63 in magnitude become integers, at every depth.
void normalise_json_numbers(json::Value& value);

// A block's measure as the layout input writes it, a table cell's absent spans null.
json::Value encode_block_extent(const layout::BlockExtent& extent);

// The writers of the layout's pages, for the encoder and its tests.
json::Value encode_size(const layout::Size& size);
json::Value encode_page_margins(const layout::PageMargins& margins);
json::Value encode_fragment(const layout::LayoutFragment& fragment, ResolvedLines lines);
json::Value encode_resolved_line(const layout::ResolvedLine& line);
json::Value encode_page(const layout::LayoutPage& page, ResolvedLines lines);
json::Value encode_layout(const layout::LayoutResult& result, ResolvedLines lines);

}  // namespace qmd::display_builder
