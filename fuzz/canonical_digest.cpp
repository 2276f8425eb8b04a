// An open that asks for the canonical digest: it opens whatever the plain open opens, fails as it
// fails, leaves the model as the plain open reads it, and keeps a digest that is the SHA-256 of
// the input it keeps beside it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/base64.hpp"
#include "docx_model/parsed_document_json.hpp"
#include "docx_read/canonical_document.hpp"
#include "docx_read/package_opener.hpp"
#include "opc/package_digest.hpp"
#include "registry.hpp"

namespace qmd::fuzz::canonical_digest_fuzz {
using namespace qmd::docx;
using namespace qmd::opc;

int test_one_input(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ParseLimits limits;
  limits.xml_events = 2000;
  OpenRequest asked;
  asked.compute_canonical_digest = true;
  auto plain = open_package(bytes, OpenRequest{}, limits);
  auto digested = open_package(bytes, asked, limits);
  if (plain.ok() != digested.ok()) __builtin_trap();
  if (!plain.ok()) {
    if (package_error_display(plain.error()) != package_error_display(digested.error())) __builtin_trap();
    return 0;
  }
  if (plain->canonical_text || plain->canonical_digest) __builtin_trap();
  if (!digested->canonical_text || !digested->canonical_digest) __builtin_trap();
  if (whole_document_to_json_text(plain->model.package) != whole_document_to_json_text(digested->model.package)) {
    __builtin_trap();
  }
  auto input = qmd::decode_base64(*digested->canonical_text);
  if (!input.ok() || !input->starts_with(kCanonicalDigestDomain) || !input->ends_with('\n')) __builtin_trap();
  if (package_sha256_hex(*input) != *digested->canonical_digest) __builtin_trap();
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::canonical_digest_fuzz
