// The codecs of the notes, headers and footers and of the package that holds the parts, lowered
// once here for every user of them (apart from the body's, so that neither unit compiles all the
// document-level records).

#include "docx_model/notes_headers_json.hpp"
#include "docx_model/parsed_document_json.hpp"

QMD_NOTES_HEADERS_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_PARSED_DOCUMENT_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
