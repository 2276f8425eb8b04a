// The codecs of what a story's paragraphs hold beside their runs: content-control properties,
// inline items and nodes, raw attributes and list renderings, lowered once here for every user.
#include "docx_model/content_control_properties_json.hpp"
#include "docx_model/inline_items_json.hpp"
#include "docx_model/list_rendering_json.hpp"
#include "docx_model/raw_attribute_json.hpp"

QMD_CONTENT_CONTROL_PROPERTIES_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_INLINE_ITEMS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_RAW_ATTRIBUTE_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_LIST_RENDERING_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
