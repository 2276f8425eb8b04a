// The codecs of the formatting records (run, paragraph, table, row, cell and section formatting
// and their tracked changes), lowered once here for every user of them.

#include "docx_model/text_formatting_json.hpp"
#include "docx_model/paragraph_formatting_json.hpp"
#include "docx_model/table_formatting_json.hpp"
#include "docx_model/row_cell_formatting_json.hpp"
#include "docx_model/section_properties_json.hpp"
#include "docx_model/property_changes_json.hpp"
#include "docx_model/run_property_change_json.hpp"
#include "docx_model/borders_json.hpp"
#include "docx_model/run_formatting_colors_json.hpp"
#include "docx_model/text_effects_json.hpp"
#include "docx_model/paragraph_parts_json.hpp"
#include "docx_model/tracked_change_info_json.hpp"
#include "docx_model/section_parts_json.hpp"
#include "docx_model/note_properties_json.hpp"

QMD_TEXT_FORMATTING_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_PARAGRAPH_FORMATTING_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_TABLE_FORMATTING_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_ROW_CELL_FORMATTING_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_SECTION_PROPERTIES_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_PROPERTY_CHANGES_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_RUN_PROPERTY_CHANGE_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_BORDERS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_RUN_FORMATTING_COLORS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_TEXT_EFFECTS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_PARAGRAPH_PARTS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_TRACKED_CHANGE_INFO_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_SECTION_PARTS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_NOTE_PROPERTIES_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
