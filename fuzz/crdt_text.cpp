// The shared document's text on libFuzzer's bytes: read as a run of edits, done on
// the text and on the naive model, which must agree (lengths, chunks, the surrogate
// test, relative positions made along the way); read as one bulk insertion, which must
// leave the document its delta and entry-by-entry road leaves; read as relative-position bytes,
// which must decode without harm and, when they decode, encode back to themselves.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "crdt/text_differential.hpp"
#include "registry.hpp"

namespace qmd::fuzz::crdt_text_fuzz {
int test_one_input(const uint8_t* data, size_t size) {
  using qmd::crdt::RelativePosition;
  const std::span<const uint8_t> bytes(data, size);
  auto position = RelativePosition::decode(bytes);
  if (position.ok()) {
    const auto again = position->encode();
    if (again.size() != size || !std::equal(again.begin(), again.end(), bytes.begin())) std::abort();
  }
  std::string failure = qmd::crdt::model::run_text_differential(bytes);
  if (failure.empty()) failure = qmd::crdt::model::run_bulk_differential(bytes);
  if (!failure.empty()) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    std::abort();
  }
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::crdt_text_fuzz
