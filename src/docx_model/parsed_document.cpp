// The document package's special members, compiled here once: the copy and the destruction of the
// whole model share most of what they instantiate (a copy destroys what it built when it fails).
#include "docx_model/parsed_document.hpp"

namespace qmd::docx {

DocumentPackage::DocumentPackage() = default;
DocumentPackage::DocumentPackage(const DocumentPackage&) = default;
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
