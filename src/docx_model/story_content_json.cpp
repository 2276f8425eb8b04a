// The codecs of the story content (runs, content-control properties, inline nodes, paragraphs,
// tables and blocks), lowered once here for every user of them.

// The drawing payloads of run content are described apart from it; lowering the run items needs
// their descriptions in sight.
#include "docx_model/chart_json.hpp"
#include "docx_model/drawing_image_json.hpp"
#include "docx_model/drawing_shape_json.hpp"
#include "docx_model/run_json.hpp"
#include "docx_model/content_control_properties_json.hpp"
#include "docx_model/story_content_json.hpp"
#include "docx_model/inline_items_json.hpp"
#include "docx_model/field_form_data_json.hpp"
#include "docx_model/raw_attribute_json.hpp"
#include "docx_model/list_rendering_json.hpp"

QMD_RUN_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_CONTENT_CONTROL_PROPERTIES_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_STORY_CONTENT_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_INLINE_ITEMS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_FIELD_FORM_DATA_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_RAW_ATTRIBUTE_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_LIST_RENDERING_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
