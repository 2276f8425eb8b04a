// How a long body is scanned ahead of its reader (block_prescan.hpp), apart from the scan itself:
// every reader of a part takes these options, few units start the workers.
#pragma once

#include <cstddef>

namespace qmd::docx {

struct BlockPrescanOptions {
  // Parts whose body is shorter than this are read on one thread: the threads would cost more
  // than they save.
  size_t min_body_bytes = size_t{2} << 20;
  // A worker's share of the bytes at a time, and how many shares ahead of the reader the workers
  // may be: what bounds the memory the scanned blocks hold.
  size_t segment_bytes = size_t{128} << 10;
  size_t segments_ahead = 4;
  unsigned workers = default_workers();
  // A table's rows go to be built in stretches of this many bytes of rows, when the rest of the
  // part holds two of them at least.
  size_t table_stretch_bytes = size_t{256} << 10;

  // One fewer than the cores the process may run on, the reader keeping one for itself, and at
  // most two: one worker already scans faster than the reader builds the records, the second
  // covers for it when it is descheduled.
  static unsigned default_workers();
};

}  // namespace qmd::docx
