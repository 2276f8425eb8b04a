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
#include "docx_source/part_index.hpp"

namespace qmd::document {

struct SaveOptions {
  std::optional<std::string> now;  // absent: the document's timestamp
  bool update_modified_date = false;
  std::optional<std::string> modified_by;  // absent or empty: the author is left as it is
  // Tests ask for the full rewrite from the model instead, or name the changed paragraphs
  // themselves.
  bool full_road_only = false;
  std::optional<std::vector<std::string>> changed_paragraph_ids;  // absent: the document's record
};

// The package bytes, or the save's failure. Every part the edits since the open left alone is
// written as the source package stores it, compressed bytes and all, in its source place; the
// core properties change only as the options ask. After replace_text the main part is patched
// where the edited paragraphs lie and nowhere else; where that cannot be done without losing
// something, the save fails with UnsavableEdit and writes nothing.
Result<std::string, EngineError> save_document(const OpenedDocument& document, const SaveOptions& options);

// The full rewrite from the model, kept for the tests that compare the roads.
Result<std::string, EngineError> save_full_road(const OpenedDocument& document, const SaveOptions& options);

// Every entry of the stored package with its contents inflated again.
Result<std::vector<opc::PackageEntry>, EngineError> inflated_entries(const opc::StoredPackage& package);
// Every entry by name, with the bytes of the story parts and of every relationship part alone:
// what an export's part index reads. The rest (media, fonts, styles) would only be inflated to be
// dropped, and inflating cannot fail on an entry the open read but for want of memory. The entry
// `controls_free_main`, when given, is the main part as the open found it holding no content
// control: it stays uninflated, with null bytes, when it is the part the index takes as main.
Result<std::vector<opc::PackageEntry>, EngineError> inflated_story_entries(
    const opc::StoredPackage& package, std::optional<size_t> controls_free_main = std::nullopt);
// A story part of the stored package inflated again, by its name as a part index holds it (the
// entries' names, in package order, so the first of that name is the one the index kept). The
// open inflated it, so only want of memory can make it fail, and that throws std::bad_alloc.
source::PartBytesAgain stored_part_bytes(const opc::StoredPackage& package);

}  // namespace qmd::document
