// Work over one long range of bytes or units, split into consecutive pieces that run at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace qmd {

// Calls `work(begin, end, index)` for consecutive pieces [begin, end) covering [0, size): as
// many as there are cores, at most `most_pieces`, each at least `min_piece` long and all but the
// last starting on a multiple of `align`. Piece 0 runs on the calling thread, the others on
// threads of their own, all joined before this returns; where no thread can be had the whole
// range is done as piece 0 alone. Returns the number of pieces whose results stand (1 after such
// a fallback, whatever the others wrote). `work` must not throw.
template <class Work>
size_t split_across_cores(size_t size, size_t min_piece, size_t most_pieces, Work&& work, size_t align = 1) {
  const size_t cores = std::max(std::thread::hardware_concurrency(), 1u);
  const size_t pieces = std::min({size / std::max<size_t>(min_piece, 1), most_pieces, cores});
  const size_t piece = pieces < 2 ? size : size / pieces / align * align;
  if (pieces < 2 || piece == 0) {
    work(size_t{0}, size, size_t{0});
    return 1;
  }
  try {
    std::vector<std::jthread> helpers;
    helpers.reserve(pieces - 1);
    for (size_t i = 1; i < pieces; ++i) {
      const size_t begin = i * piece;
      const size_t end = i + 1 < pieces ? begin + piece : size;
      helpers.emplace_back([&work, begin, end, i] { work(begin, end, i); });
    }
    work(size_t{0}, piece, size_t{0});
    return pieces;
  } catch (const std::exception&) {  // no thread, or no room to list them: the helpers are joined
  }
  work(size_t{0}, size, size_t{0});
  return 1;
}

}  // namespace qmd
