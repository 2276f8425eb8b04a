// The codecs of the story content (content-control properties, inline items and nodes,
// paragraphs, tables and blocks), lowered once here for every user of them. Runs have theirs
// apart (run_json.cpp).
#include "docx_model/content_control_properties_json.hpp"
#include "docx_model/inline_items_json.hpp"
#include "docx_model/list_rendering_json.hpp"
#include "docx_model/raw_attribute_json.hpp"
#include "docx_model/story_content_json.hpp"

QMD_CONTENT_CONTROL_PROPERTIES_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_STORY_CONTENT_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_INLINE_ITEMS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_RAW_ATTRIBUTE_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_LIST_RENDERING_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
