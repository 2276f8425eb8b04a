#include "opc/package_error.hpp"

#include <fmt/format.h>

namespace qmd::opc {

using namespace qmd::xml;

namespace {
struct Display {
  std::string operator()(const ContainerError& e) const {
    return fmt::format("container error: {}", e.message);
  }
  std::string operator()(const UnsafeXmlError& e) const { return xml_error_display(e); }
  std::string operator()(const ResourceLimitError& e) const { return xml_error_display(e); }
  std::string operator()(const MalformedXmlError& e) const { return xml_error_display(e); }
  std::string operator()(const InvalidRelationshipError& e) const {
    return fmt::format("invalid relationship in {}: {}", e.part, e.message);
  }
  std::string operator()(const CanonicalEncodingError& e) const {
    return fmt::format("canonical encoding failed: {}", e.message);
  }
  std::string operator()(const UnsupportedPartError& e) const { return e.message; }
};
}  // namespace

std::string package_error_display(const PackageError& e) { return std::visit(Display{}, e.form); }

}  // namespace qmd::opc
