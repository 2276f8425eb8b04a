/*
 * Builds the XML failures and words them as messages. The builders copy the part name into a
 * string the failure owns, so it can outlive the caller's view, and displaying an XmlError hands
 * the form it holds to that form's overload.
 */
#include "xml/xml_error.hpp"

#include <fmt/format.h>

namespace qmd::xml {

std::string xml_error_display(const UnsafeXmlError& e) {
  return fmt::format("unsafe XML in {}: {}", e.part, e.message);
}
std::string xml_error_display(const ResourceLimitError& e) {
  return fmt::format("resource limit {} exceeded in {}", e.limit, e.part);
}
std::string xml_error_display(const MalformedXmlError& e) {
  return fmt::format("malformed XML in {} at byte {}: {}", e.part, e.position, e.message);
}
XmlError::XmlError(Form f) : form(std::move(f)) {}
QMD_SPECIAL_MEMBERS_DEFINED(XmlError)

XmlError unsafe_xml(std::string_view part, std::string message) {
  return XmlError{UnsafeXmlError{std::string(part), std::move(message)}};
}
XmlError malformed_xml(std::string_view part, std::string message, uint64_t position) {
  return XmlError{MalformedXmlError{std::string(part), std::move(message), position}};
}
XmlError xml_limit_error(std::string_view limit, std::string_view part) {
  return XmlError{ResourceLimitError{std::string(part), std::string(limit)}};
}

std::string xml_error_display(const XmlError& e) {
  // The overload is picked at compile time for each alternative, so a type added to Form needs its
  // own xml_error_display.
  return std::visit([](const auto& form) { return xml_error_display(form); }, e.form);
}

}  // namespace qmd::xml
