// The package opener: the one entry point of package reading. It turns the bytes of a package
// into the document model, reading the parts it knows in a fixed order, under the container
// limits and the caller's parse limits. No input or output, no state between calls.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "docx_read/embedded_font_part.hpp"
#include "docx_model/parsed_document.hpp"
#include "opc/package_entry.hpp"
#include "opc/package_error.hpp"
#include "opc/parse_limits.hpp"
#include "opc/zip_container.hpp"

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

// Where an open spent its time: inflating and checking the container, reading the parts, and
// the finishing passes over the model read.
struct OpenPhaseTimes {
  std::chrono::nanoseconds inflate{0};
  std::chrono::nanoseconds read{0};
  std::chrono::nanoseconds finish{0};
};

struct OpenResult {
  std::vector<EmbeddedFontPart> embedded_fonts;
  ParsedDocument model;
  std::optional<std::string> font_table_relationships;
  // Base64 of the canonical digest input, and the digest; only when the request asks.
  std::optional<std::string> canonical_text;
  std::optional<std::string> canonical_digest;
  // Every file entry, in archive order, names as stored, kept compressed in the package bytes
  // the open was given: the inflated parts live only as long as the open reads them.
  opc::StoredPackage package_entries;
  OpenPhaseTimes phase_times;
  // The main part's entry among `package_entries` and whether its XML holds "sdtContent"
  // (holds_sdt_content): an export that finds no control there never inflates it again. Absent
  // when the package has no entry of that name.
  struct MainPartControls {
    size_t entry = 0;
    bool holds_controls = false;
  };
  std::optional<MainPartControls> main_part_controls;
  // False when no paragraph repeats an identity met before it, so that none is marked as a
  // repeat and a pass looking for marked ones can be skipped.
  bool repeated_para_ids = false;
  // The SHA-256 of the package bytes (64 lowercase hex digits), the seed the open took when the
  // request gave none; empty when it gave one.
  std::string package_sha256;
};

// The first failure ends the open; nothing but the error comes back. The result keeps `bytes`
// (shared, never changed) as its stored package.
Result<OpenResult, opc::PackageError> open_package(std::shared_ptr<const std::string> bytes,
                                                   OpenRequest request, const opc::ParseLimits& limits);
// The same over bytes the caller keeps; the result holds a copy of them.
Result<OpenResult, opc::PackageError> open_package(std::string_view bytes, OpenRequest request,
                                                   const opc::ParseLimits& limits);

}  // namespace qmd::docx
