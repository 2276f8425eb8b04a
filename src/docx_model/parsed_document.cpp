// The document package's moves and destruction, compiled here once; its copy and copy
// assignment are in parsed_document_copy.cpp and parsed_document_assign.cpp, each as heavy.
#include "docx_model/parsed_document.hpp"

namespace qmd::docx {

DocumentPackage::DocumentPackage() = default;
DocumentPackage::DocumentPackage(DocumentPackage&&) noexcept = default;
DocumentPackage& DocumentPackage::operator=(DocumentPackage&&) noexcept = default;
DocumentPackage::~DocumentPackage() = default;

}  // namespace qmd::docx
