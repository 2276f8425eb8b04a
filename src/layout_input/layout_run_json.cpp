/*
 * Defines the codecs of the run records and the functions that read and write runs with them.
 * Readers take buffered content through a record's codec to a value or a ReadError, and writers
 * append to the caller's string. The formatting pair handles only part of a run object, whose
 * other members are the caller's concern.
 */
#include "json/record_engine.hpp"
#include "layout_input/layout_json.hpp"
#include "layout_input/paragraph_block_io.hpp"
#include "layout_input/paragraph_block_json.hpp"

QMD_LAYOUT_RUN_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::layout {

Result<std::vector<Run>, json::ReadError> read_layout_run(const json::Content& value) {
  return json::read_json_content<std::vector<Run>>(value);
}

Result<RunFormatting, json::ReadError> read_run_formatting(std::span<const json::ContentMember* const> members,
                                                           size_t end) {
  // The members come from content that is already buffered, so the context is set to that mode
  // before the codec runs. A refusal returns early and the partly filled formatting is dropped.
  json::ReadContext ctx;
  ctx.mode = json::ReadMode::buffered;
  RunFormatting formatting;
  QMD_TRY(json::codec_read_members(json::codec_of<RunFormatting>(), members, end, ctx, &formatting));
  return formatting;
}

size_t match_run_formatting_field(std::string_view key) { return json::description_of<RunFormatting>().match(key); }

Result<ImageRun, json::ReadError> read_image_run(const json::Content& value) {
  return json::read_json_content<ImageRun>(value);
}

size_t match_image_run_field(std::string_view key) { return json::description_of<ImageRun>().match(key); }

void write_layout_run(std::string& out, const Run& run) { write_layout_json(run, out); }

void write_run_formatting(std::string& out, const RunFormatting& formatting) {
  json::TextSink sink{out, kLayoutExponent};
  json::ByteSink bytes(sink);
  // The true tells the object that a member has already been written, so even the first formatting
  // member gets a comma: after {"kind":"text" a bold run adds ,"bold":true.
  json::OpenObject<json::ByteSink> object{bytes, true};
  json::codec_write_members(json::codec_of<RunFormatting>(), object, &formatting);
}

}  // namespace qmd::layout
