/*
 * Defines the body records' out-of-line members, and rewrites paragraph identities by a round trip
 * through JSON that replaces the body only on success.
 */
#include "docx_model/document_body.hpp"
#include "docx_model/document_body_json.hpp"
#include "docx_model/document_body_remap.hpp"

#include <utility>

namespace qmd::docx {

using namespace qmd::opc;

// Compiled once: a body compares every comment and section it holds.
QMD_SPECIAL_MEMBERS_DEFINED(Comment)
QMD_COMPARISON_DEFINED(Comment)
QMD_COMPARISON_DEFINED(SectionContentRange)
QMD_COMPARISON_DEFINED(Section)

Status<PackageError> remap_document_body_paragraph_ids(DocumentBody& body,
                                                       const std::function<void(json::Value&)>& remap_in_json) {
  // A record member that describe_json does not list would lose its value here, since the body is
  // rebuilt from this value alone.
  json::Value value = json::to_json_value(body);
  remap_in_json(value);
  auto read_back = json::read_json_value<DocumentBody>(std::move(value));
  if (!read_back.ok()) return make_err(canonical_encoding(read_back.error().to_string()));
  body = std::move(*read_back);
  return Ok{};
}

}  // namespace qmd::docx
