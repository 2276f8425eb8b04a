// The special members of an opened document, compiled here once rather than in every unit that
// holds a document.
#include "docx_document/opened_document.hpp"

namespace qmd::document {

OpenedDocument::OpenedDocument() = default;
OpenedDocument::~OpenedDocument() = default;

}  // namespace qmd::document
