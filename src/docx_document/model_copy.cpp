// The copy of a document's model, compiled here once rather than in every unit that hands a
// model of its own to a call.
#include "docx_document/opened_document.hpp"

namespace qmd::document {

docx::ParsedDocument model_copy(const OpenedDocument& document) { return document.model; }

}  // namespace qmd::document
