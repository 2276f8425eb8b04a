// The codecs of the model's large record families, lowered here once for every user: the
// formatting records (run, paragraph, table, row, cell and section formatting, their tracked
// changes, styles, numbering, settings), the story content (runs, content-control properties,
// inline nodes, paragraphs, tables, blocks) and the document-level records (body, sections,
// comments, notes, headers and footers, the package). Each lowering builds one record's table
// and names its members' codecs without compiling them, so this file grows with the number of
// records, not with how deeply they nest.
#include "docx_model/text_formatting.hpp"
#include "docx_model/paragraph_formatting.hpp"
#include "docx_model/table_formatting.hpp"
#include "docx_model/row_cell_formatting.hpp"
#include "docx_model/section_properties.hpp"
#include "docx_model/property_changes.hpp"
#include "docx_model/run_property_change.hpp"
#include "docx_model/style_sheet.hpp"
#include "docx_model/numbering.hpp"
#include "docx_model/document_settings.hpp"
#include "docx_model/story_content.hpp"
#include "docx_model/document_body.hpp"
#include "docx_model/notes_headers.hpp"
#include "docx_model/parsed_document.hpp"

QMD_TEXT_FORMATTING_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_PARAGRAPH_FORMATTING_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_TABLE_FORMATTING_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_ROW_CELL_FORMATTING_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_SECTION_PROPERTIES_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_PROPERTY_CHANGES_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_RUN_PROPERTY_CHANGE_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_STYLE_SHEET_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_NUMBERING_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_DOCUMENT_SETTINGS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_RUN_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_CONTENT_CONTROL_PROPERTIES_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_STORY_CONTENT_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_DOCUMENT_BODY_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_NOTES_HEADERS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_PARSED_DOCUMENT_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
