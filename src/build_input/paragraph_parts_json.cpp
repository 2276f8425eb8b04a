// The codecs of a paragraph's small records, lowered once here.

#include "build_input/paragraph_parts_json.hpp"

QMD_BUILD_PARAGRAPH_PARTS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
