// A numbering part for a package that lacks one while its model holds list definitions, made
// reachable through a content-type override and a main-part relationship.
#pragma once

#include "base/result.hpp"
#include "docx_model/numbering.hpp"
#include "docx_write/output_part_table.hpp"
#include "docx_write/xml_writer.hpp"
#include "opc/package_error.hpp"

namespace qmd::docx {

inline constexpr std::string_view kNumberingPart = "word/numbering.xml";

// One w:lvl: start, number format, suffix, level text, justification and indentation.
void write_list_level(XmlWriter& w, const ListLevel& level);

// Writes word/numbering.xml when `definitions` hold something and the table has no part of
// that name, then registers it. Fails only when a bookkeeping part it must edit is not UTF-8,
// or the main relationships part has no id left.
Status<opc::PackageError> write_numbering_part(const NumberingDefinitions* definitions, OutputPartTable& table);

}  // namespace qmd::docx
