// The document package's moves, destruction and copy assignment, compiled here once; its copy is
// in parsed_document_copy.cpp, as heavy as all of these.
#include "docx_model/parsed_document.hpp"

namespace qmd::docx {

DocumentPackage::DocumentPackage() = default;
DocumentPackage::DocumentPackage(DocumentPackage&&) noexcept = default;
DocumentPackage& DocumentPackage::operator=(DocumentPackage&&) noexcept = default;
DocumentPackage::~DocumentPackage() = default;

// A copy then a move: the members' own copy assignments, instantiated for the whole model, took a
// unit as heavy as the copy itself, and a copy that fails now leaves the target as it was.
DocumentPackage& DocumentPackage::operator=(const DocumentPackage& other) {
  if (this != &other) *this = DocumentPackage(other);
  return *this;
}

}  // namespace qmd::docx
