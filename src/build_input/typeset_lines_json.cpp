// The codecs of the measured lines, lowered once here, and the reader of a paragraph measure.

#include "build_input/typeset_lines_json.hpp"

QMD_BUILD_TYPESET_LINES_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::build_input {

Result<ParagraphExtentIn, json::ReadError> read_paragraph_extent_in(const json::Content& measure) {
  return json::read_json_content<ParagraphExtentIn>(measure);
}

}  // namespace qmd::build_input
