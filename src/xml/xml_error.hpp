// The failures of reading XML: unsafe markup, a passed limit, or text that is not well formed.
// Each names the part it was read from.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace qmd::xml {

struct UnsafeXmlError {
  std::string part;
  std::string message;
};
struct ResourceLimitError {
  std::string part;
  std::string limit;  // a limit name as failures print it
};
struct MalformedXmlError {
  std::string part;
  std::string message;
  uint64_t position = 0;
};

struct XmlError {
  std::variant<UnsafeXmlError, ResourceLimitError, MalformedXmlError> form;
};

// The failure as messages show it.
std::string xml_error_display(const UnsafeXmlError& e);
std::string xml_error_display(const ResourceLimitError& e);
std::string xml_error_display(const MalformedXmlError& e);
std::string xml_error_display(const XmlError& e);

inline XmlError unsafe_xml(std::string_view part, std::string message) {
  return XmlError{UnsafeXmlError{std::string(part), std::move(message)}};
}
inline XmlError malformed_xml(std::string_view part, std::string message, uint64_t position) {
  return XmlError{MalformedXmlError{std::string(part), std::move(message), position}};
}
inline XmlError xml_limit_error(std::string_view limit, std::string_view part) {
  return XmlError{ResourceLimitError{std::string(part), std::string(limit)}};
}

}  // namespace qmd::xml
