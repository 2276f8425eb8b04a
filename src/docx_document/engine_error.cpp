/*
 * Turns an engine failure into the text shown to the user and the class of exception it is raised
 * as. Both start from the alternative held in the error's variant: the text comes from a visitor
 * with one overload per alternative, the class from a table indexed by the alternative's position.
 * One case is decided before the table is read, since it depends on what a package error contains
 * and not on its kind alone. Nothing here keeps state, so the two questions can be asked in either
 * order.
 */
#include "docx_document/engine_error.hpp"

#include <fmt/format.h>

namespace qmd::document {

using namespace qmd::xml;
using namespace qmd::opc;

namespace {

using namespace engine_error;

// Visiting needs an overload for every alternative, so a kind added to the variant without one
// here does not compile. The table of exception classes gives no such warning.
struct Describe {
  std::string operator()(const Package& e) const {
    return opc::package_error_display(e.error);
  }
  std::string operator()(const StoryEdit& e) const { return edit::story_edit_error_display(e.error); }
  std::string operator()(const EditRejected& e) const { return edit::edit_error_display(e.error); }
  std::string operator()(const LayoutInput& e) const {
    return e.which == 1 ? fmt::format("invalid: {}", e.detail)
                        : fmt::format("unsupported: {}", e.detail);
  }
  std::string operator()(const LayoutFailed& e) const { return e.message; }
  std::string operator()(const ParagraphNotFound& e) const {
    return fmt::format("paragraph {} was not found", e.para_id);
  }
  std::string operator()(const DuplicateParagraphId& e) const {
    return fmt::format("more than one paragraph has the ID {}", e.para_id);
  }
  std::string operator()(const NotPlainParagraph& e) const {
    return fmt::format("paragraph {} is not a plain single-run paragraph", e.para_id);
  }
  std::string operator()(const UnsavableEdit& e) const {
    return fmt::format("cannot save the edits to {}: {}", e.part, e.reason);
  }
  std::string operator()(const InvalidArgument& e) const { return e.message; }
  std::string operator()(const InvalidInput& e) const { return e.message; }
  std::string operator()(const RegistrationLimit& e) const { return e.message; }
  std::string operator()(const RenderSideCap& e) const {
    return fmt::format(
        "requested render is {}x{}px, exceeds the {}px per-side cap; lower the page dimensions",
        e.width, e.height, e.cap);
  }
  std::string operator()(const RenderPixelCap& e) const {
    return fmt::format(
        "requested render is {}x{}px, exceeds the {}-pixel allocation cap; lower the page "
        "dimensions",
        e.width, e.height, e.cap);
  }
  std::string operator()(const RenderFailed& e) const { return e.message; }
  // The code's name leads the message, so StaleLayout, number 4, gives "stale-layout: " and then
  // the message. The target is left out of this text and has to be read from the error itself.
  std::string operator()(const ExportRefused& e) const {
    return fmt::format("{}: {}", export_refusal_code_name(e.code), e.message);
  }
};

// Indexed by the kind's number.
constexpr std::array<ExceptionClass, std::variant_size_v<decltype(EngineError::kind)>>
    kExceptionOfKind{
        ExceptionClass::ParseError,           // Package
        ExceptionClass::EditError,            // StoryEdit
        ExceptionClass::EditError,            // EditRejected
        ExceptionClass::LayoutError,          // LayoutInput
        ExceptionClass::LayoutError,          // LayoutFailed
        ExceptionClass::KeyError,             // ParagraphNotFound
        ExceptionClass::KeyError,             // DuplicateParagraphId
        ExceptionClass::UnsupportedEditError, // NotPlainParagraph
        ExceptionClass::ValueError,           // InvalidArgument
        ExceptionClass::ValueError,           // InvalidInput
        ExceptionClass::RenderError,          // RegistrationLimit
        ExceptionClass::RenderError,          // RenderSideCap
        ExceptionClass::RenderError,          // RenderPixelCap
        ExceptionClass::RenderError,          // RenderFailed
        ExceptionClass::ExportError,          // ExportRefused
        ExceptionClass::UnsupportedEditError, // UnsavableEdit
    };

}  // namespace

EngineError::EngineError(const EngineError& other) = default;
// A moved-from error still holds the same alternative, but its strings may have been emptied, so
// take the text and the class before moving it.
EngineError::EngineError(EngineError&& other) noexcept = default;
EngineError& EngineError::operator=(const EngineError& other) = default;
EngineError& EngineError::operator=(EngineError&& other) noexcept = default;
EngineError::~EngineError() = default;

std::string engine_error_display(const EngineError& e) { return std::visit(Describe{}, e.kind); }

// The package check must come first, because the table gives every Package error, index 0, the
// class ParseError.
ExceptionClass engine_error_exception(const EngineError& e) {
  // A save's refusal of a part it cannot write is the package's only failure that the caller's
  // edit, not the file, is the cause of.
  if (const auto* package = std::get_if<engine_error::Package>(&e.kind);
      package && std::holds_alternative<opc::UnsupportedPartError>(package->error.form)) {
    return ExceptionClass::UnsupportedEditError;
  }
  // The table has to follow the variant's order: LayoutInput is index 3 and gives LayoutError,
  // UnsavableEdit is index 15 and gives UnsupportedEditError. The array's size follows the
  // variant, so a kind appended without a row would silently get the zero value, ParseError.
  return kExceptionOfKind[e.kind.index()];
}

}  // namespace qmd::document
