// The codecs of the paragraph, table, row, cell and section formatting records and their tracked
// changes, lowered once here for every user of them (apart from the run-level ones of
// formatting_json.cpp, so that neither unit compiles the whole family).

#include "docx_model/paragraph_formatting_json.hpp"
#include "docx_model/table_formatting_json.hpp"
#include "docx_model/row_cell_formatting_json.hpp"
#include "docx_model/section_properties_json.hpp"
#include "docx_model/property_changes_json.hpp"
#include "docx_model/paragraph_parts_json.hpp"
#include "docx_model/section_parts_json.hpp"
#include "docx_model/note_properties_json.hpp"

QMD_PARAGRAPH_FORMATTING_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_TABLE_FORMATTING_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_ROW_CELL_FORMATTING_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_SECTION_PROPERTIES_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_PROPERTY_CHANGES_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_PARAGRAPH_PARTS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_SECTION_PARTS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_NOTE_PROPERTIES_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
