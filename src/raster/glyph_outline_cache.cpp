/*
 * Turns font outlines into paths and keeps them in a map with a first-in first-out queue of keys.
 * A lookup in outline() that misses reads the font, has path_of() build the path, and hands the
 * entry to keep(), which stores it and evicts the oldest. The map, the queue and the byte total
 * change together there. A returned pointer lasts until its entry is evicted, which a later miss
 * can do.
 */
#include "raster/glyph_outline_cache.hpp"

#include <fmt/format.h>

#include "raster/text_errors.hpp"
#include "text/glyph_outline.hpp"

namespace qmd::raster {

namespace {

using namespace text_errors;

// The commands in order as one path: a move right after a move replaces it, a close right after
// a close is dropped, and a line or curve after a close starts at the last move point.
Path path_of(const std::vector<text::OutlineCommand>& commands, float horizontal_factor) {
  // Move a, move b, line c, close, close, line d comes out as move b, line c, close, move b, line
  // d.
  Path path;
  std::optional<Point> pending_move;  // a move not yet followed by anything
  std::optional<Point> last_move;
  bool after_close = false;
  const auto at = [&](const text::OutlineCommand& c, size_t i) {
    return Point{c.points[2 * i] * horizontal_factor, c.points[2 * i + 1]};
  };
  const auto begin_segment = [&] {
    if (pending_move) {
      path.move_to(*pending_move);
      pending_move.reset();
    } else if (after_close && last_move) {
      path.move_to(*last_move);
    }
    after_close = false;
  };
  for (const text::OutlineCommand& c : commands) {
    switch (c.verb) {
      case text::OutlineVerb::MoveTo:
        pending_move = last_move = at(c, 0);
        after_close = false;
        break;
      case text::OutlineVerb::LineTo: begin_segment(), path.line_to(at(c, 0)); break;
      case text::OutlineVerb::QuadTo: begin_segment(), path.quad_to(at(c, 0), at(c, 1)); break;
      case text::OutlineVerb::CubicTo: begin_segment(), path.cubic_to(at(c, 0), at(c, 1), at(c, 2)); break;
      case text::OutlineVerb::Close:
        if (after_close) break;
        // A contour of just a move and a close still gets its move written, so the close has a
        // point to act on.
        if (pending_move) path.move_to(*pending_move), pending_move.reset();
        path.close();
        after_close = true;
        break;
    }
  }
  if (pending_move) path.move_to(*pending_move);
  return path;
}

}  // namespace

size_t GlyphOutlineCache::path_bytes(const Entry& entry) {
  if (!entry.path) return 0;
  return entry.path->verbs().size() * sizeof(PathVerb) + entry.path->points().size() * sizeof(Point);
}

Result<const GlyphOutlineCache::Entry*, std::string> GlyphOutlineCache::outline(const text::FontStore& store,
                                                                                 text::FontId face, uint32_t glyph) {
  if (bound_store_ && *bound_store_ != store.store_id()) return make_err(std::string(kOtherStore));
  const uint64_t key = key_of(face, glyph);
  if (auto hit = entries_.find(key); hit != entries_.end()) return &hit->second;
  if (glyph > 0xFFFF) return make_err(fmt::format(fmt::runtime(kGlyphRange), glyph));
  // Counted before the read, so a failed read counts too, and again on every retry.
  ++reads_;
  auto read = text::glyph_outline(store, face, static_cast<uint16_t>(glyph));
  if (!read.ok()) return make_err(text::font_store_error_message(read.error()));
  Entry entry;
  entry.units_per_em = read.value().units_per_em;
  if (!read.value().commands.empty()) {
    Path path = path_of(read.value().commands, store.find_face(face)->horizontal_factor());
    // Commands that are all moves collapse to one verb and are refused here, unlike an empty
    // command list, which is stored without a path.
    if (path.verbs().size() < 2 || !path.has_bounds()) return make_err(std::string(kNoDrawable));
    entry.bounds = *path.bounds();
    entry.path = std::move(path);
  }
  // Bound after the failure exits, so a failed first glyph leaves the cache free for another
  // store.
  bound_store_ = store.store_id();
  return &keep(key, std::move(entry));
}

const GlyphOutlineCache::Entry& GlyphOutlineCache::keep(uint64_t key, Entry entry) {
  // Measured before the entry is moved into the map, which would empty its path.
  const size_t bytes = path_bytes(entry);
  order_.push_back(key);
  try {
    const Entry& kept = entries_.emplace(key, std::move(entry)).first->second;
    path_bytes_ += bytes;
    // With 60 MiB held, a new 10 MiB path pushes out the oldest until at most 64 MiB remain. The
    // new key is at the back, so it is never the one erased, and erasing others leaves the
    // reference to it valid.
    while (order_.size() > kMaxEntries || (path_bytes_ > kMaxPathBytes && order_.size() > 1)) {
      auto oldest = entries_.find(order_.front());
      path_bytes_ -= path_bytes(oldest->second);
      entries_.erase(oldest);
      order_.pop_front();
    }
    return kept;
  } catch (...) {
    // Takes back the key pushed above, since the eviction loop dereferences the map entry of every
    // queued key.
    order_.pop_back();
    throw;
  }
}

}  // namespace qmd::raster
