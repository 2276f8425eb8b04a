// The one error of package reading and writing, in its six forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "base/special_members.hpp"
#include "xml/xml_error.hpp"

namespace qmd::opc {

struct ContainerError {
  std::string message;
};
struct InvalidRelationshipError {
  std::string part;
  std::string message;
};
struct CanonicalEncodingError {
  std::string message;
};
// A save that would have to write a part it cannot write safely (a story relationship aimed at
// a part of another kind, a bookkeeping part that does not read as XML); the message names the
// part. Raised as an edit the engine does not support, not as a bad file: the package opened.
struct UnsupportedPartError {
  std::string part;
  std::string message;
};

struct PackageError {
  using Form = std::variant<ContainerError, xml::UnsafeXmlError, xml::ResourceLimitError, xml::MalformedXmlError,
                            InvalidRelationshipError, CanonicalEncodingError, UnsupportedPartError>;
  Form form;

  // Made, moved and destroyed in package_error.cpp, as xml::XmlError is.
  PackageError(Form f);
  // Every XML failure is a package failure in the same form.
  PackageError(xml::XmlError e);
  QMD_COPIES_DECLARED(PackageError);
};

std::string package_error_display(const PackageError& e);

PackageError container_error(std::string message);
PackageError invalid_relationship(std::string_view part, std::string message);
PackageError canonical_encoding(std::string message);
PackageError unsupported_part(std::string_view part, std::string message);

}  // namespace qmd::opc
