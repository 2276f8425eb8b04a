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
//
// Besides the source's entries, a full save may add only: media parts ("word/media/image{n}.{ext}"),
// the relationships part of a story that gains its first relationship, the comment parts, the
// note parts, "word/numbering.xml", and a header or footer part that a relationship names and the
// package lacks. Names are compared without regard to ASCII case, so an added name never equals
// another entry's. A package without its main part gets none: its body must then be empty.
// Parts the save cannot write safely (a story aimed at a part of another kind, bookkeeping parts
// that do not read as XML, a body without a main part) fail with an UnsupportedPartError that
// names the part, and nothing is written.
Result<std::string, opc::PackageError> save_selective(SaveRequest request, const std::vector<opc::PackageEntry>& entries);

}  // namespace qmd::docx
