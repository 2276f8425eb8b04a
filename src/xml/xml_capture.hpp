// Raw capture: an element and its subtree written back as XML text, exactly as readers keep
// unsupported content verbatim. No declaration, no indentation, prefixes as written.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "xml/xml_tree.hpp"

namespace qmd::xml {

// Appends text with '&', '<' and '>' escaped.
void escape_text_xml(std::string_view text, std::string& out);

void element_to_xml(const XmlElement& element, std::string& out);
// As element_to_xml, with the apostrophe in attribute values also escaped.
void element_to_xml_sdt(const XmlElement& element, std::string& out);
std::string element_xml_string(const XmlElement& element);
// As element_xml_string, with the `extra` attributes (of distinct names) that the element lacks
// after its own: a part root's declarations given to one of its elements written on its own.
std::string element_xml_string(const XmlElement& element, std::span<const XmlAttribute> extra);

}  // namespace qmd::xml
