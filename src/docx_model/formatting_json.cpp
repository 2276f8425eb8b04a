// The codecs of the formatting records (run, paragraph, table, row, cell and section formatting
// and their tracked changes), lowered once here for every user of them.


#include "docx_model/text_formatting.hpp"
#include "docx_model/paragraph_formatting.hpp"
#include "docx_model/table_formatting.hpp"
#include "docx_model/row_cell_formatting.hpp"
#include "docx_model/section_properties.hpp"
#include "docx_model/property_changes.hpp"
#include "docx_model/run_property_change.hpp"

QMD_TEXT_FORMATTING_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_PARAGRAPH_FORMATTING_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_TABLE_FORMATTING_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_ROW_CELL_FORMATTING_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_SECTION_PROPERTIES_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_PROPERTY_CHANGES_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_RUN_PROPERTY_CHANGE_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
