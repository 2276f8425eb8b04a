// The document package's copy, compiled here once.
#include "docx_model/parsed_document.hpp"

namespace qmd::docx {

DocumentPackage::DocumentPackage(const DocumentPackage&) = default;

}  // namespace qmd::docx
