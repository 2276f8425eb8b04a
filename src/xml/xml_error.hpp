// The failures of reading XML: unsafe markup, a passed limit, or text that is not well formed.
// Each names the part it was read from.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "base/special_members.hpp"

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
  using Form = std::variant<UnsafeXmlError, ResourceLimitError, MalformedXmlError>;
  Form form;

  // Made, moved and destroyed in xml_error.cpp: failures travel through nearly every reader, and
  // the variant's members instantiated inline were a share of each unit holding one.
  XmlError(Form f);
  QMD_COPIES_DECLARED(XmlError);
};

// The failure as messages show it.
std::string xml_error_display(const UnsafeXmlError& e);
std::string xml_error_display(const ResourceLimitError& e);
std::string xml_error_display(const MalformedXmlError& e);
std::string xml_error_display(const XmlError& e);

XmlError unsafe_xml(std::string_view part, std::string message);
XmlError malformed_xml(std::string_view part, std::string message, uint64_t position);
XmlError xml_limit_error(std::string_view limit, std::string_view part);

}  // namespace qmd::xml
