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

// The whole save: the main, header, footer, comment and note parts are rewritten from the
// request's model, a missing numbering part added, media, hyperlinks and new parts registered,
// the core properties updated on request, and every other source part copied byte for byte in
// its place. `entries` are the source package's, in package order, decompressed; they are only
// read. The seed and clock are checked before anything of the package is read, and their
// failures carry no save prefix. Requests with a selection or a paragraph-identity plan are
// refused: only the whole rewrite is built.
Result<std::string, opc::PackageError> save_selective(SaveRequest request, const std::vector<opc::PackageEntry>& entries);

}  // namespace qmd::docx
