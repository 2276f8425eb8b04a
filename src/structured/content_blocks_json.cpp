// The codecs of the structured content's blocks, stories and diagnostics and of the content
// itself, lowered once here; the anchors and inlines are lowered in content_json.cpp.
#include "structured/content_json.hpp"

QMD_STRUCTURED_BLOCK_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
