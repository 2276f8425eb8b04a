// The one error of package reading and writing, in its six forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace qmd::docx_parse {

// Carries no part name, unlike the forms that concern one part of the package.
struct ContainerError {
  std::string message;
};
struct UnsafeXmlError {
  std::string part;
  std::string message;
};
struct ResourceLimitError {
  std::string part;
  std::string limit;  // one of the limit names in parse_budget.hpp
};
struct MalformedXmlError {
  std::string part;
  std::string message;
  uint64_t position = 0;
};
struct InvalidRelationshipError {
  std::string part;
  std::string message;
};
struct CanonicalEncodingError {
  std::string message;
};

// Holds exactly one form at a time. ContainerError comes first in the variant, so a
// default-constructed error is that form with an empty message.
struct PackageError {
  std::variant<ContainerError, UnsafeXmlError, ResourceLimitError, MalformedXmlError,
               InvalidRelationshipError, CanonicalEncodingError>
      form;
};

std::string package_error_display(const PackageError& e);

// The helpers take the message by value and move it in. ResourceLimitError has no helper here and
// is built directly, as in PackageError{ResourceLimitError{part, limit}}.
inline PackageError container_error(std::string message) {
  return PackageError{ContainerError{std::move(message)}};
}
// The part name arrives as a view and is copied, so the error may outlive the buffer the name came
// from.
inline PackageError unsafe_xml(std::string_view part, std::string message) {
  return PackageError{UnsafeXmlError{std::string(part), std::move(message)}};
}
inline PackageError malformed_xml(std::string_view part, std::string message, uint64_t position) {
  return PackageError{MalformedXmlError{std::string(part), std::move(message), position}};
}
inline PackageError invalid_relationship(std::string_view part, std::string message) {
  return PackageError{InvalidRelationshipError{std::string(part), std::move(message)}};
}
inline PackageError canonical_encoding(std::string message) {
  return PackageError{CanonicalEncodingError{std::move(message)}};
}

}  // namespace qmd::docx_parse
