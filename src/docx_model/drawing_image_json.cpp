// The codecs of the picture records and their parts, lowered once here for every user of them.

#include "docx_model/drawing_image_json.hpp"

QMD_DRAWING_IMAGE_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
