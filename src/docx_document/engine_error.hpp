// The failure value of every engine operation that Python reaches, with its fixed message
// and the exception it is raised as. Plain data: it crosses from engine work done without
// the interpreter lock and becomes an exception only once the lock is back.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "docx_edit/edit_error.hpp"
#include "opc/package_error.hpp"

namespace qmd::document {

enum class ExportRefusalCode : uint8_t {
  InvalidOptions,
  LimitExceeded,
  Unsupported,
  StaleDocument,
  StaleLayout,
  LayoutUnavailable,
  UnsupportedRevisionLayout,
  LayoutNotConverged,
};

inline constexpr std::array<std::string_view, 8> kExportRefusalCodeNames{
    "invalid-options",    "limit-exceeded",     "unsupported",
    "stale-document",     "stale-layout",       "layout-unavailable",
    "unsupported-revision-layout", "layout-not-converged",
};

inline std::string_view export_refusal_code_name(ExportRefusalCode code) {
  return kExportRefusalCodeNames[static_cast<size_t>(code)];
}

namespace engine_error {

struct Package {
  opc::PackageError error;
};
// The editing core's failures: a story-level step's, and a document edit's.
struct StoryEdit {
  edit::StoryEditError error;
};
struct EditRejected {
  edit::DocumentEditError error;
};
struct LayoutInput {
  uint32_t which = 0;  // 1 = invalid; any other value = unsupported
  std::string detail;
};
struct LayoutFailed {
  std::string message;
};
struct ParagraphNotFound {
  std::string para_id;
};
struct DuplicateParagraphId {
  std::string para_id;
};
struct NotPlainParagraph {
  std::string para_id;
};
// A save that cannot keep every byte the edits did not change: which part, and why.
struct UnsavableEdit {
  std::string part;
  std::string reason;
};
struct InvalidArgument {
  std::string message;
};
struct InvalidInput {
  std::string message;
};
struct RegistrationLimit {
  std::string message;
};
struct RenderSideCap {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t cap = 0;
};
struct RenderPixelCap {
  uint64_t cap = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};
struct RenderFailed {
  std::string message;
};
struct ExportRefused {
  ExportRefusalCode code = ExportRefusalCode::InvalidOptions;
  // The anchor the refusal names, as its JSON form; absent when it names none.
  std::optional<std::string> target_json;
  std::string message;
};

}  // namespace engine_error

struct EngineError {
  // The index of each alternative is the kind's number.
  using Kind = std::variant<engine_error::Package, engine_error::StoryEdit, engine_error::EditRejected,
                            engine_error::LayoutInput, engine_error::LayoutFailed,
                            engine_error::ParagraphNotFound, engine_error::DuplicateParagraphId,
                            engine_error::NotPlainParagraph, engine_error::InvalidArgument,
                            engine_error::InvalidInput, engine_error::RegistrationLimit,
                            engine_error::RenderSideCap, engine_error::RenderPixelCap,
                            engine_error::RenderFailed, engine_error::ExportRefused,
                            engine_error::UnsavableEdit>;

  // Built from one kind; copied, moved and destroyed in engine_error.cpp alone, so that the
  // units returning an error do not each compile the visits over every kind.
  template <class K>
    requires(!std::is_same_v<std::remove_cvref_t<K>, EngineError> && std::is_constructible_v<Kind, K &&>)
  EngineError(K&& k) : kind(std::forward<K>(k)) {}
  EngineError(const EngineError& other);
  EngineError(EngineError&& other) noexcept;
  EngineError& operator=(const EngineError& other);
  EngineError& operator=(EngineError&& other) noexcept;
  ~EngineError();

  Kind kind;
};

// The exception class each kind is raised as. The module maps these to Python objects.
enum class ExceptionClass : uint8_t {
  ParseError,
  EditError,
  UnsupportedEditError,
  LayoutError,
  RenderError,
  ExportError,
  KeyError,
  ValueError,
};

std::string engine_error_display(const EngineError& e);
ExceptionClass engine_error_exception(const EngineError& e);

}  // namespace qmd::document
