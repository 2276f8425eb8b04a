// The document package's copy assignment, compiled here once.
#include "docx_model/parsed_document.hpp"

namespace qmd::docx {

DocumentPackage& DocumentPackage::operator=(const DocumentPackage&) = default;

}  // namespace qmd::docx
