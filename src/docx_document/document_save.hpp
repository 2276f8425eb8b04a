// Saving an opened document: a copy of its model, with the identities the opening gave to
// paragraphs that repeated an earlier one put back, handed to the package save with the
// caller's clock and options. The document itself is never changed. Plain C++: the module
// releases the interpreter lock around it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "docx_document/engine_error.hpp"
#include "docx_document/opened_document.hpp"
#include "docx_model/story_content.hpp"

namespace qmd::document {

struct SaveOptions {
  std::optional<std::string> now;  // absent: the document's timestamp
  bool update_modified_date = false;
  std::optional<std::string> modified_by;  // absent or empty: the author is left as it is
};

// Gives the paragraphs whose synthetic identity is still the one the opening assigned their
// source identity back, marked as repeating again; an edited identity stays. Paragraphs are
// numbered as the opening numbered them.
void restore_source_identities(std::vector<docx::BlockContent>& blocks, const SyntheticIdentities& identities);

// Every entry of the stored package, inflated, in archive order.
Result<std::vector<opc::PackageEntry>, EngineError> inflated_entries(const opc::StoredPackage& package);

// The package bytes, or the save's failure.
Result<std::string, EngineError> save_document(const OpenedDocument& document, const SaveOptions& options);

}  // namespace qmd::document
