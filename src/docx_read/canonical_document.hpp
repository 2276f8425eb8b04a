// The canonical form of an opened document: one byte-exact JSON text for the model and the
// package bytes it was read from, and its SHA-256, the document's digest. Records go through
// their own JSON forms; the walk fixes only the outer keys, when each is present, and the few
// values it builds itself (sections, keyed lists as maps, theme, media bytes). Computed only
// when an open asks for it: the value holds the whole package once more.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "docx_model/parsed_document.hpp"
#include "json/canonical.hpp"
#include "opc/package_error.hpp"

namespace qmd::docx {

// The first line of every digest input, so a digest of this form never equals one of another.
inline constexpr std::string_view kCanonicalDigestDomain = "docx-document-canonical-v1";

// The canonical value of the model and the package bytes exactly as opened. The first failure
// ends the walk as a canonical-encoding error; a map's repeated key is found only when the
// value is written.
Result<json::CanonicalValue, opc::PackageError> write_canonical_document(const ParsedDocument& model,
                                                                         std::string_view package_bytes);

// The domain line, a line feed, the canonical text and a line feed.
Result<std::string, opc::PackageError> canonical_digest_input(const json::CanonicalValue& value);

// SHA-256 of the digest input as 64 lowercase hexadecimal digits.
Result<std::string, opc::PackageError> canonical_digest(const json::CanonicalValue& value);

// What an open keeps beside the model: the digest input in Base64, and the digest.
struct CanonicalDigestTexts {
  std::string input_base64;
  std::string digest;
};

// The walk, the input and the digest in one go, the value written once.
Result<CanonicalDigestTexts, opc::PackageError> digest_canonical_document(const ParsedDocument& model,
                                                                          std::string_view package_bytes);

}  // namespace qmd::docx
