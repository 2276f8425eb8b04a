// The codecs of the story content (runs, content-control properties, inline nodes, paragraphs,
// tables and blocks), lowered once here for every user of them.


#include "docx_model/run.hpp"
#include "docx_model/content_control_properties.hpp"
#include "docx_model/story_content.hpp"

QMD_RUN_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_CONTENT_CONTROL_PROPERTIES_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_STORY_CONTENT_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
