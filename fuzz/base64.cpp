// The strict Base64 decoder on arbitrary text: it accepts exactly what the encoder writes, so
// every accepted text re-encodes to itself, a prefix decode is a prefix of the whole, and a
// refusal names a byte that is really there.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/base64.hpp"
#include "registry.hpp"

namespace qmd::fuzz::base64_fuzz {
namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto size_only = qmd::validate_base64(text);
  const auto decoded = qmd::decode_base64(text);
  check(size_only.ok() == decoded.ok());
  if (!decoded.ok()) {
    const qmd::Base64Error& e = decoded.error();
    check(e == size_only.error());
    if (e.kind == qmd::Base64Failure::invalid_symbol ||
        e.kind == qmd::Base64Failure::invalid_last_symbol) {
      check(e.offset < size && static_cast<uint8_t>(text[e.offset]) == e.byte);
    }
    check(!e.message().empty());
    return 0;
  }
  check(*size_only == decoded->size());
  check(qmd::base64_encode(*decoded) == text);
  const size_t cut = size == 0 ? 0 : data[0] % (decoded->size() + 1);
  const auto prefix = qmd::decode_base64_prefix(text, cut);
  check(prefix.ok() && *prefix == decoded->substr(0, cut));
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::base64_fuzz
