// The hardened XML reader: the one way any XML of a package, or produced by the engine, becomes
// an element tree. It refuses document type declarations and unknown entities, charges every
// part to the open's running budget while it reads, and numbers the w:p elements.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "docx_parse/package_error.hpp"
#include "docx_parse/parse_budget.hpp"
#include "docx_parse/xml_tree.hpp"

namespace qmd::docx_parse {

// The root elements of a part: none, or exactly one.
using XmlRoots = std::vector<XmlElement>;
using XmlReadResult = Result<XmlRoots, PackageError>;

// Reads one part of a package: repairs bare ampersands, then reads the tree. `part` names the
// part in failures.
XmlReadResult parse_xml_part(std::string_view bytes, std::string_view part, ParseBudget& budget);

// Reads XML that the engine wrote itself, without the ampersand repair.
XmlReadResult read_xml_tree(std::string_view bytes, std::string_view part, ParseBudget& budget);

// The ampersands that begin no well-formed reference ("&name;", "&#digits;", "&#xhex;").
size_t count_bare_ampersands(std::string_view bytes);
// The bytes with each bare ampersand written as "&amp;".
std::string repair_bare_ampersands(std::string_view bytes, size_t bare_count);

// The namespace whose "paraId" attribute carries a paragraph's identity.
inline constexpr std::string_view kParagraphIdNamespace =
    "http://schemas.microsoft.com/office/word/2010/wordml";

}  // namespace qmd::docx_parse
