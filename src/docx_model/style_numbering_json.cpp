// The codecs of the styles, the numbering definitions and the settings, lowered once here for
// every user of them.

#include "docx_model/style_sheet_json.hpp"
#include "docx_model/numbering_json.hpp"
#include "docx_model/document_settings_json.hpp"
#include "docx_model/font_table_json.hpp"
#include "docx_model/theme_json.hpp"

QMD_STYLE_SHEET_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_NUMBERING_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_DOCUMENT_SETTINGS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_FONT_TABLE_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_THEME_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
