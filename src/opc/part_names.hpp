// Names inside a package: the safe form of zip entry names, the resolution of relationship
// targets to part names, and the lookup of fixed parts. Nothing here may lead out of the package
// or onto a drive.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "opc/package_entry.hpp"
#include "opc/package_error.hpp"

namespace qmd::opc {

// The officeDocument relationship type, transitional and strict.
inline constexpr std::string_view kOfficeDocumentType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr std::string_view kOfficeDocumentTypeStrict =
    "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument";

// The package's own relationships part.
inline constexpr std::string_view kPackageRelationshipsPart = "_rels/.rels";

// The main part of a package whose "_rels/.rels" names none.
inline constexpr std::string_view kDefaultMainDocumentPart = "word/document.xml";

// Backslashes become slashes, empty and "." segments go; nothing when the name is absolute,
// starts like a drive ("C:"), holds a ".." segment or has no segment left. Letter case is kept.
std::optional<std::string> normalise_entry_path(std::string_view name);

// The part name a relationship target refers to. `source_part` is the relationships part
// holding the target ("word/_rels/document.xml.rels") or the part it speaks for
// ("word/document.xml"). Refuses a target with a NUL, a second byte ':' (a drive, or a
// one-letter scheme) or a ".." that climbs above the package root. The package is not
// consulted: the caller checks that the part exists.
Result<std::string, PackageError> resolve_part_target(std::string_view source_part,
                                                      std::string_view target);

// "word/document.xml" -> "word/_rels/document.xml.rels"; a name without a folder gives
// "_rels/{name}.rels".
std::string relationships_part_name(std::string_view part);

// Equal length and equal bytes, letters A-Z matching a-z; no other folding.
bool ascii_iequals(std::string_view a, std::string_view b);

// The first entry, in package order, whose name equals `name` ASCII case-insensitively; only
// that entry counts even when it turns out unusable. Null when there is none.
const PackageEntry* find_entry_by_fixed_name(const std::vector<PackageEntry>& entries,
                                             std::string_view name);

bool is_office_document_type(std::string_view relationship_type);

// The main part named by the package's officeDocument relationship: the target must be
// internal, resolve from "_rels/.rels" and name an entry exactly (letter case included).
Result<std::string, PackageError> main_document_from_target(
    std::string_view target, bool target_is_external, const std::vector<PackageEntry>& entries);

}  // namespace qmd::opc
