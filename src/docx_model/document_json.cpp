// The codecs of the document body's records and of the watermark, lowered once here for every
// user of them; the notes, headers, footers and the package are lowered in package_json.cpp.

#include "docx_model/document_body_json.hpp"
#include "docx_model/watermark_json.hpp"

QMD_DOCUMENT_BODY_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)
QMD_WATERMARK_JSON_RECORDS(QMD_DEFINE_JSON_CODEC)

namespace qmd::docx {

Result<std::vector<Section>, json::ReadError> section_list_from_json_value(const json::Value& value) {
  return json::read_json_value<std::vector<Section>>(value);
}

}  // namespace qmd::docx
