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
std::string xml_error_display(const XmlError& e) {
  return std::visit([](const auto& form) { return xml_error_display(form); }, e.form);
}

}  // namespace qmd::xml
