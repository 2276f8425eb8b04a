// The package opener: the one entry point of package reading. It turns the bytes of a package
// into the document model, reading the parts it knows in a fixed order, under the container
// limits and the caller's parse limits. No input or output, no state between calls.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "docx_read/font_table_reader.hpp"
#include "docx_model/parsed_document.hpp"
#include "opc/package_entry.hpp"
#include "opc/package_error.hpp"
#include "opc/parse_limits.hpp"

namespace qmd::docx {

inline constexpr std::string_view kMissingMainPartWarning = "No document.xml found in DOCX";

struct OpenRequest {
  // When absent the seed is the SHA-256 of the package bytes.
  std::optional<std::string> determinism_seed;
  bool read_headers_footers = true;
  bool read_notes = true;
  bool collect_template_variables = true;
  bool compute_canonical_digest = false;
  // Paragraph readers record each paragraph's ordinal among the w:p elements of its part.
  bool record_source_ordinals = false;
};

struct OpenResult {
  std::vector<EmbeddedFontPart> embedded_fonts;
  ParsedDocument model;
  std::optional<std::string> font_table_relationships;
  // Base64 of the canonical digest input, and the digest; only when the request asks.
  std::optional<std::string> canonical_text;
  std::optional<std::string> canonical_digest;
  // Every file entry, in archive order, names as stored.
  std::vector<opc::PackageEntry> package_entries;
};

// The first failure ends the open; nothing but the error comes back.
Result<OpenResult, opc::PackageError> open_package(std::string_view bytes, OpenRequest request,
                                              const opc::ParseLimits& limits);

}  // namespace qmd::docx
