// The rewrite of a body's paragraph identities, apart from the body's records
// (document_body.hpp): the save alone calls it, and its callback would have every unit that
// names a body parse <functional>.
#pragma once

#include <functional>

#include "base/result.hpp"
#include "docx_model/document_body.hpp"
#include "json/value.hpp"
#include "opc/package_error.hpp"

namespace qmd::docx {

// Rewrites the body's paragraph identities by walking its JSON value with `remap_in_json`
// (the save binds its identity plan of the main part into the walk) and reading the body
// back. Afterwards each section holds block records of its own, equal to the body's. A
// failure to read the value back is the canonical-encoding error with the reader's message;
// the body is then left as it was.
Status<opc::PackageError> remap_document_body_paragraph_ids(DocumentBody& body,
                                                       const std::function<void(json::Value&)>& remap_in_json);

}  // namespace qmd::docx
