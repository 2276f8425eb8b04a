// The codecs of the comment, leader, highlight, chart and clip records, lowered once here, and
// the highlight slice's key matcher.

#include "display_list/annotation_records_json.hpp"

QMD_ANNOTATION_RECORDS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::display {

QMD_COMPARISON_DEFINED(CommentMetadata)

size_t match_highlight_slice_field(std::string_view key) {
  return json::codec_of<HighlightSliceMetadata>().record->match(key);
}

}  // namespace qmd::display
