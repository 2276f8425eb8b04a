// The calls that take a model of their own copy the document's whole model through this one
// function, so that each such copy stands out where it is made.
#include "docx_document/opened_document.hpp"

namespace qmd::document {

docx::ParsedDocument model_copy(const OpenedDocument& document) { return document.model; }

}  // namespace qmd::document
