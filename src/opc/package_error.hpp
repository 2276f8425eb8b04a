// The one error of package reading and writing, in its six forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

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

  PackageError(Form f) : form(std::move(f)) {}
  // Every XML failure is a package failure in the same form.
  PackageError(xml::XmlError e)
      : form(std::visit([](auto&& x) -> Form { return std::move(x); }, std::move(e.form))) {}
};

std::string package_error_display(const PackageError& e);

inline PackageError container_error(std::string message) {
  return PackageError{ContainerError{std::move(message)}};
}
inline PackageError invalid_relationship(std::string_view part, std::string message) {
  return PackageError{InvalidRelationshipError{std::string(part), std::move(message)}};
}
inline PackageError canonical_encoding(std::string message) {
  return PackageError{CanonicalEncodingError{std::move(message)}};
}
inline PackageError unsupported_part(std::string_view part, std::string message) {
  return PackageError{UnsupportedPartError{std::string(part), std::move(message)}};
}

}  // namespace qmd::opc
