// The codecs of the shape, image and line sub-records, lowered once here.

#include "display_list/shape_parts_json.hpp"

QMD_SHAPE_PARTS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
