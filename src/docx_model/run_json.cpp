// The codecs of runs and their content items, lowered once here for every user of them.

// The drawing payloads of run content are described apart from it; lowering the run items needs
// their descriptions in sight.
#include "docx_model/chart_json.hpp"
#include "docx_model/drawing_image_json.hpp"
#include "docx_model/drawing_shape_json.hpp"
#include "docx_model/field_form_data_json.hpp"
#include "docx_model/run_json.hpp"

QMD_RUN_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_FIELD_FORM_DATA_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
