// Exact sizes of the compact JSON form of the export's blocks, inlines and diagnostics, written
// out by hand. Every emitted block is measured against maxBytes, and the generic record walker
// (structured::block_json_size and its kin in structured/structured_io.hpp, its twin) spends
// most of that in its tables and sink calls; these count the same bytes straight from the
// records. A differential test holds them equal to the twin for every record kind, and the
// structured-content fuzz target compares them on every block it reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "structured/content.hpp"

namespace qmd::structured_export {

uint64_t block_size(const structured::Block& block);
// The size `block` will have once `assign_block_ids` gives it `id` (and its records theirs),
// whatever ids it holds now.
uint64_t block_size_with_ids(const structured::Block& block, std::string_view id);
// The same for an id of `id_length` bytes, which JSON never escapes, with the blocks measured:
// the block and every block nested in it, as block_count (walk_context.hpp) counts them.
struct MeasuredBlock {
  uint64_t bytes = 0;
  uint64_t blocks = 0;
};
MeasuredBlock measure_block_with_id_length(const structured::Block& block, size_t id_length);

// The ids every range among a paragraph's own inlines names: its story's, and its paragraph's in
// each view. A walk whose blocks' inline anchors are never read may leave these texts out of
// them.
struct OwnRangeIds {
  std::string_view story;
  std::string_view accepted;
  std::string_view original;
};
// The same, each range among the inlines of the block's own paragraph (a paragraph, heading or
// list item; not those nested in its inlines) measured as naming `ids`, whatever texts it holds.
MeasuredBlock measure_block_with_id_length(const structured::Block& block, size_t id_length, const OwnRangeIds& ids);
uint64_t inline_size(const structured::Inline& item);
uint64_t diagnostic_size(const structured::Diagnostic& diagnostic);

// How many digits `v` takes in decimal. Most numbers measured are offsets and indexes of a few
// digits: they are told by comparisons rather than divisions.
inline uint64_t decimal_digits(uint64_t v) {
  if (v < 10) return 1;
  if (v < 100) return 2;
  if (v < 1000) return 3;
  if (v < 10000) return 4;
  uint64_t digits = 5;
  for (v /= 100000; v != 0; v /= 10) ++digits;
  return digits;
}

}  // namespace qmd::structured_export
