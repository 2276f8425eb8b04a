// The one entry of a save: the part writers run in a fixed order over one output part table,
// and the package comes back as bytes. The same request and source entries always give the
// same bytes.
#pragma once

#include <string>
#include <vector>

#include "base/result.hpp"
#include "docx_write/save_request.hpp"
#include "opc/package_entry.hpp"
#include "opc/package_error.hpp"

namespace qmd::docx {

// Three roads. The full save (no selection) rewrites the main, header, footer, comment and note
// parts from the request's model, adds a missing numbering part, registers media, hyperlinks and
// new parts. A selective save with changed paragraph identities patches only those paragraphs of
// the current main part and keeps every other part, registering nothing; a patch that cannot be
// proven safe fails with "selective document patch is unsafe". A selective save with source
// paragraphs patches the addressed paragraphs and writes nothing else. The paragraph-identity
// plan, when given, stamps identities into the model's stories and into kept parts. Every road
// updates the core properties on request and copies every other source part byte for byte in
// its place. `entries` are the source package's, in package order, decompressed; they are only
// read. The seed and clock are checked before anything of the package is read, and their
// failures carry no save prefix.
Result<std::string, opc::PackageError> save_selective(SaveRequest request, const std::vector<opc::PackageEntry>& entries);

}  // namespace qmd::docx
