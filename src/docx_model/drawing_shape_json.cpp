// The codecs of the shape, paint and scene records, lowered once here for every user of them.

#include "docx_model/drawing_shape_json.hpp"

QMD_DRAWING_PAINT_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_DRAWING_SHAPE_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
