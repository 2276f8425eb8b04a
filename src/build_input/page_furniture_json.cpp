// The codecs of watermarks, page borders, render options and comment threads, lowered once here,
// and their readers.

#include "build_input/page_furniture_json.hpp"

// Takes just this half of the list: header_footer_json.cpp defines the other, and the joined list
// here would define those codecs twice.
QMD_BUILD_OTHER_FURNITURE_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::build_input {

Result<WatermarkIn, json::ReadError> read_watermark_in(json::Value&& value) {
  return json::read_json_value<WatermarkIn>(std::move(value));
}
// The optional lets a successful read carry no borders, apart from a refusal.
Result<std::optional<PageBordersIn>, json::ReadError> read_page_borders_in(json::Value&& value) {
  return json::read_json_value<std::optional<PageBordersIn>>(std::move(value));
}
Result<std::vector<CommentAuthorIn>, json::ReadError> read_comment_author_in_list(json::Value&& value) {
  return json::read_json_value<std::vector<CommentAuthorIn>>(std::move(value));
}
Result<std::vector<CommentThreadIn>, json::ReadError> read_comment_thread_in_list(json::Value&& value) {
  return json::read_json_value<std::vector<CommentThreadIn>>(std::move(value));
}

RenderOptionsIn read_render_options(const json::Value& options) {
  // The reader consumes its argument, hence the copy. One bad border side discards all the
  // borders, and the error is dropped.
  auto read = json::read_json_value<RenderOptionsIn>(json::Value(options));
  return read.ok() ? std::move(*read) : RenderOptionsIn{};
}

}  // namespace qmd::build_input
