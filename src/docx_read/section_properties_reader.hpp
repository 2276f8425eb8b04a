// Reader of section properties (w:sectPr), the default section, and the
// chaining of header and footer references from section to section.
#pragma once

#include <optional>
#include <vector>

#include "docx_model/section_properties.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// Lengths in twips, converted from unit suffixes. Always a record (every
// field but sectionId may be set); never fails.
SectionProperties read_section_properties(const xml::XmlElement& sect_pr);

// The section that no w:sectPr describes: a US Letter portrait page with
// one-inch margins.
SectionProperties default_section_properties();

// Lets each section inherit, in document order, the header and footer
// references whose types it lacks from the section before it.
void chain_section_references(std::vector<SectionProperties>& sections);

// Appends the references of `previous` whose types `target` lacks; nothing
// changes when none is taken.
void add_missing_story_references(std::optional<StoryReferenceList>& target,
                                  const std::optional<StoryReferenceList>& previous);

}  // namespace qmd::docx
