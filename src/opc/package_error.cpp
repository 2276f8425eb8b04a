/*
 * Builds package errors and turns them into display text. The text comes from a visitor with one
 * overload for each form of the variant, so a new form without a matching overload does not
 * compile. XML failures join the same variant through a converting constructor, and their text is
 * left to the XML layer.
 */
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

PackageError::PackageError(Form f) : form(std::move(f)) {}
// The lambda names Form as its return type because std::visit needs one result type for all
// alternatives; each XML form converts to the same form here.
PackageError::PackageError(XmlError e)
    : form(std::visit([](auto&& x) -> Form { return std::move(x); }, std::move(e.form))) {}
QMD_SPECIAL_MEMBERS_DEFINED(PackageError)

PackageError container_error(std::string message) { return PackageError{ContainerError{std::move(message)}}; }
PackageError invalid_relationship(std::string_view part, std::string message) {
  return PackageError{InvalidRelationshipError{std::string(part), std::move(message)}};
}
PackageError canonical_encoding(std::string message) {
  return PackageError{CanonicalEncodingError{std::move(message)}};
}
PackageError unsupported_part(std::string_view part, std::string message) {
  return PackageError{UnsupportedPartError{std::string(part), std::move(message)}};
}

}  // namespace qmd::opc
