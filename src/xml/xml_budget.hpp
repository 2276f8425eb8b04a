// The maxima that bound reading XML and the running counters of one read, which may span many
// parts. A limit N allows exactly N units.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "xml/xml_error.hpp"

namespace qmd::xml {

struct XmlLimits {
  uint64_t xml_bytes = 134217728;
  uint64_t xml_events = 4000000;
  uint64_t xml_text_bytes = 134217728;
  uint64_t xml_depth = 256;
  uint64_t attributes_per_element = 1024;
  uint64_t attribute_bytes = 4194304;
};

// Limit names as failures print them.
namespace xml_limit_name {
inline constexpr std::string_view kXmlBytes = "xmlBytes";
inline constexpr std::string_view kXmlEvents = "xmlEvents";
inline constexpr std::string_view kXmlTextBytes = "xmlTextBytes";
inline constexpr std::string_view kXmlDepth = "xmlDepth";
inline constexpr std::string_view kAttributesPerElement = "attributesPerElement";
inline constexpr std::string_view kAttributeBytes = "attributeBytes";
}  // namespace xml_limit_name

using XmlStatus = Status<XmlError>;

struct XmlBudget {
  explicit XmlBudget(const XmlLimits& l) : xml_limits(&l) {}

  const XmlLimits* xml_limits;
  uint64_t xml_bytes = 0;
  uint64_t xml_events = 0;
  uint64_t xml_text_bytes = 0;

  // Adds `amount` to `counter` unless the total would pass `limit` (or overflow);
  // on failure the counter keeps its old value.
  static XmlStatus charge_xml(uint64_t& counter, uint64_t amount, uint64_t limit,
                              std::string_view limit_name, std::string_view part);

  XmlStatus count_xml_bytes(uint64_t n, std::string_view part) {
    return charge_xml(xml_bytes, n, xml_limits->xml_bytes, xml_limit_name::kXmlBytes, part);
  }
  XmlStatus count_xml_events(uint64_t n, std::string_view part) {
    return charge_xml(xml_events, n, xml_limits->xml_events, xml_limit_name::kXmlEvents, part);
  }
  XmlStatus count_xml_text_bytes(uint64_t n, std::string_view part) {
    return charge_xml(xml_text_bytes, n, xml_limits->xml_text_bytes, xml_limit_name::kXmlTextBytes,
                      part);
  }
};

}  // namespace qmd::xml
