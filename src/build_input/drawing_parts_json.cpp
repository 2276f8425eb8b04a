// The codecs of the drawing blocks' small records, lowered once here.

#include "build_input/drawing_parts_json.hpp"

QMD_BUILD_DRAWING_PARTS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
