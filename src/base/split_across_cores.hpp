// Work over one long range of bytes or units, split into consecutive pieces that run at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <new>
#include <vector>

#include "base/worker_threads.hpp"

namespace qmd {

// Calls `work(begin, end, index)` for consecutive pieces [begin, end) covering [0, size): as
// many as there are usable cores, at most `most_pieces`, each at least `min_piece` long and all
// but the last starting on a multiple of `align`. Piece 0 runs on the calling thread, the others
// on worker threads, all joined before this returns; a piece no worker could take runs on the
// calling thread after piece 0, so every piece is done whatever the threads to be had. Returns
// the number of pieces. What a piece throws is thrown here, once every piece is done or joined.
template <class Work>
size_t split_across_cores(size_t size, size_t min_piece, size_t most_pieces, Work&& work, size_t align = 1) {
  const size_t pieces = std::min({size / std::max<size_t>(min_piece, 1), most_pieces, size_t{usable_cores()}});
  const size_t piece = pieces < 2 ? size : size / pieces / align * align;
  if (pieces < 2 || piece == 0) {
    work(size_t{0}, size, size_t{0});
    return 1;
  }
  const auto begin_of = [&](size_t i) { return i * piece; };
  const auto end_of = [&](size_t i) { return i + 1 < pieces ? (i + 1) * piece : size; };
  std::vector<WorkerThread> helpers;
  try {
    helpers.resize(pieces - 1);
  } catch (const std::bad_alloc&) {  // no room to list them: every piece here
  }
  for (size_t i = 1; i <= helpers.size(); ++i) {
    const size_t begin = begin_of(i), end = end_of(i);
    helpers[i - 1].start([&work, begin, end, i] { work(begin, end, i); });
  }
  std::exception_ptr thrown;
  const auto run_here = [&](size_t i) {
    try {
      work(begin_of(i), end_of(i), i);
    } catch (...) {
      if (!thrown) thrown = std::current_exception();
    }
  };
  run_here(0);
  for (size_t i = 1; i < pieces; ++i) {
    // A helper that never started, or could not set itself up, left its piece here.
    if (i <= helpers.size() && helpers[i - 1].join()) {
      if (!thrown) thrown = helpers[i - 1].failure();
      continue;
    }
    run_here(i);
  }
  if (thrown) std::rethrow_exception(thrown);
  return pieces;
}

}  // namespace qmd
