// The w:pPr of a paragraph: its formatting, the run properties and tracked insertion or deletion
// of its mark, the section it ends and the first tracked change of its properties.
#pragma once

#include <span>
#include <string>

#include "docx_model/paragraph_formatting.hpp"
#include "docx_model/property_changes.hpp"
#include "docx_model/section_properties.hpp"
#include "docx_model/tracked_change_info.hpp"
#include "docx_write/xml_writer.hpp"

namespace qmd::docx {

// What one w:pPr is written from. Null pointers are absent records.
struct ParagraphPropertiesInput {
  const ParagraphFormatting* formatting = nullptr;
  std::span<const ParagraphPropertyChange> property_changes;
  const TrackedChangeInfo* mark_inserted = nullptr;
  const TrackedChangeInfo* mark_deleted = nullptr;
  const SectionProperties* section_properties = nullptr;
  // Only the formatting's own children: no mark properties, section or change.
  bool base_only = false;
};

// The text of one w:pPr, or the empty text when it would have no child.
std::string write_paragraph_properties(const ParagraphPropertiesInput& input);
// The same into an open writer, whose pending start tag it closes also when it writes nothing.
void append_paragraph_properties(XmlWriter& w, const ParagraphPropertiesInput& input);

}  // namespace qmd::docx
