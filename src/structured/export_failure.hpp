// The refusal shared by exports, content-control listings and Markdown renderings: what was
// refused, the anchor it names if any, and the code that sorts it. The module raises it as
// ExportError with the code's name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "structured/content.hpp"

namespace qmd::structured {

// In this order; the names are "invalid-options", "limit-exceeded", "unsupported",
// "stale-document", "stale-layout", "layout-unavailable", "unsupported-revision-layout" and
// "layout-not-converged".
enum class ExportFailureCode : uint8_t {
  invalid_options,
  limit_exceeded,
  unsupported,
  stale_document,
  stale_layout,
  layout_unavailable,
  unsupported_revision_layout,
  layout_not_converged,
};

struct ExportFailure {
  std::string message;
  std::optional<Anchor> target;
  ExportFailureCode code = ExportFailureCode::invalid_options;
  friend bool operator==(const ExportFailure&, const ExportFailure&) = default;
};

}  // namespace qmd::structured
