// The properties of a content control (w:sdtPr and w:sdtEndPr), inline or block.
#pragma once

#include "docx_model/content_control_properties.hpp"
#include "docx_model/theme.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

// The control's kind, identity, protection, placeholder, binding and list, date and check-box
// state, with both elements kept verbatim. Without w:sdtPr the kind is "richText". `theme`
// serves the w:rPr of the control's mark; the hyperlink reader passes none. Never fails.
SdtProperties read_sdt_properties(const xml::XmlElement* properties, const xml::XmlElement* end_properties,
                                  const Theme* theme);

// The lock a w:lock child of w:sdtPr gives, as read_sdt_properties reads it ("unlocked" without
// a value); of several, the reader keeps the last.
std::string_view sdt_lock_text(const xml::XmlElement& lock);

}  // namespace qmd::docx
