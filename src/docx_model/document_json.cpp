// The codecs of the document-level records (body, sections, comments, notes, headers and
// footers, the package), lowered once here for every user of them.

#include "docx_model/document_body_json.hpp"
#include "docx_model/notes_headers_json.hpp"
#include "docx_model/parsed_document_json.hpp"
#include "docx_model/watermark_json.hpp"

QMD_DOCUMENT_BODY_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_NOTES_HEADERS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_PARSED_DOCUMENT_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_WATERMARK_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
