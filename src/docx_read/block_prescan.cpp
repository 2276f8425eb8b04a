#include "docx_read/block_prescan.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <type_traits>
#include <utility>

namespace qmd::docx {

namespace {

// What the packed blocks of one segment may take, per byte of the segment, or at least: a
// segment of tiny blocks (a run of "<w:p/>") costs far more in records than in bytes, and its
// rest is left to the reader instead.
constexpr size_t kHeldPerSegmentByte = 8;
constexpr size_t kHeldPerSegment = size_t{1} << 20;

bool ends_block_name(char c) {
  return c == ' ' || c == '>' || c == '/' || c == '\t' || c == '\n' || c == '\r';
}

// The first start tag at or after `p` that may open a plain block or rows: a w:p or w:tbl, the
// only names scan_plain_block takes at a block's start, or a w:tr.
const char* next_block_start(const char* p, const char* end) {
  while (p < end) {
    p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
    if (!p) return nullptr;
    const size_t left = static_cast<size_t>(end - p);
    if (left > 4 && p[1] == 'w' && p[2] == ':') {
      if (p[3] == 'p' && ends_block_name(p[4])) return p;
      if (left > 5 && p[3] == 't' && p[4] == 'r' && ends_block_name(p[5])) return p;
      if (left > 6 && p[3] == 't' && p[4] == 'b' && p[5] == 'l' && ends_block_name(p[6])) return p;
    }
    ++p;
  }
  return nullptr;
}

bool opens_row(const char* p) { return p[3] == 't' && p[4] == 'r'; }

// A scanned block packed after the others of its segment: this header, then each of its arrays
// in the order of for_each_array, each starting on a multiple of kAlign. The reader copies it out in
// one pass: the arrays of blocks scanned on another core, read where they lie, cost the reader
// a cache miss for each few records, more than the scan they save.
struct PackedHeader {
  size_t offset;  // of the block in the body
  size_t length;
  uint64_t events;
  uint64_t text_bytes;
  uint32_t with_properties;
  uint32_t sizes[10];
  size_t packed_bytes;  // header and arrays
  bool table;
  bool has_grid;
};
constexpr size_t kAlign = 16;

constexpr size_t aligned(size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }

// Calls `f(array)` for each array of `b`, in one fixed order; an array is a ReallocBuffer or the
// keys.
template <class Block, class F>
void for_each_array(Block& b, F&& f) {
  f(b.paragraphs);
  f(b.attributes);
  f(b.runs);
  f(b.items);
  f(b.breaks);
  f(b.texts);
  f(b.keys);
  f(b.grid);
  f(b.rows);
  f(b.cells);
}

template <class A>
size_t element_size(const A&) {
  return sizeof(*std::declval<const A&>().data());
}

// What a block's records take.
size_t records_bytes(const PlainBlock& b) {
  size_t bytes = 0;
  for_each_array(b, [&](const auto& a) { bytes += a.size() * element_size(a); });
  return bytes;
}

void pack(const PlainBlock& b, size_t offset, ReallocBuffer<char>& out) {
  PackedHeader h{};
  h.offset = offset;
  h.length = b.length;
  h.events = b.events;
  h.text_bytes = b.text_bytes;
  h.with_properties = b.with_properties;
  h.table = b.table;
  h.has_grid = b.has_grid;
  size_t bytes = aligned(sizeof h);
  size_t i = 0;
  for_each_array(b, [&](const auto& a) {
    h.sizes[i++] = static_cast<uint32_t>(a.size());
    bytes += aligned(a.size() * element_size(a));
  });
  h.packed_bytes = bytes;
  static const char kZeros[kAlign] = {};
  out.append(reinterpret_cast<const char*>(&h), sizeof h);
  out.append(kZeros, aligned(sizeof h) - sizeof h);
  for_each_array(b, [&](const auto& a) {
    const size_t n = a.size() * element_size(a);
    out.append(reinterpret_cast<const char*>(a.data()), n);
    out.append(kZeros, aligned(n) - n);
  });
}

// The packed block at `at` into `b`, as it was packed.
void unpack(const char* at, PlainBlock& b) {
  PackedHeader h;
  std::memcpy(&h, at, sizeof h);
  b.clear();
  b.length = h.length;
  b.events = h.events;
  b.text_bytes = h.text_bytes;
  b.with_properties = h.with_properties;
  b.table = h.table;
  b.has_grid = h.has_grid;
  const char* p = at + aligned(sizeof h);
  size_t i = 0;
  for_each_array(b, [&](auto& a) {
    const size_t n = h.sizes[i++];
    using T = std::remove_cvref_t<decltype(*a.data())>;
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(a)>, std::string>) {
      a.assign(p, n);
    } else {
      a.append(reinterpret_cast<const T*>(p), n);
    }
    p += aligned(n * sizeof(T));
  });
}

}  // namespace

unsigned BlockPrescanOptions::default_workers() { return std::min(usable_cores() - 1, 2u); }

// The scans of one segment, in the order of their offsets (from the body's start). Kept from one
// segment to the next by the worker that made them, so that their blocks' buffers are reused.
struct BlockPrescan::Scanned {
  explicit Scanned(unsigned w) : worker(w) {}
  unsigned worker;
  PlainBlock block;  // the block being scanned
  // The plain blocks, packed: the first `packed` bytes hold whole ones (a block whose packing
  // ran out of memory is left out).
  ReallocBuffer<char> plain;
  size_t packed = 0;
  std::vector<size_t> not_plain;
  // Rows of a table, each stretch apart: the reader hands their records on as they are, to be
  // built on other threads. The first `row_count` hold this segment's.
  struct Rows {
    size_t offset = 0;
    size_t length = 0;
    PlainBlock block;
  };
  std::vector<std::unique_ptr<Rows>> rows;
  size_t row_count = 0;
};

struct BlockPrescan::Segment {
  enum class State : uint8_t { waiting, scanning, done };
  State state = State::waiting;
  std::unique_ptr<Scanned> scanned;  // once done, unless its worker failed or it was left behind
};

BlockPrescan::BlockPrescan(std::string_view body, size_t depth, const xml::XmlLimits& limits,
                           const BlockPrescanOptions& options)
    : body_(body),
      depth_(depth),
      limits_(limits),
      segment_bytes_(std::max<size_t>(options.segment_bytes, 1)),
      segments_ahead_(std::max<size_t>(options.segments_ahead, 1)) {
  segments_.resize(body.size() / segment_bytes_ + 1);
  // A worker's scans are each in a segment the reader may still reach, or with it, or spare:
  // returning them to its spares then never allocates.
  spare_.resize(options.workers);
  for (auto& spare : spare_) spare.reserve(segments_ahead_ + 2);
  // Fewer workers, or none: the reader scans what they do not.
  workers_.reserve(options.workers);
  for (unsigned i = 0; i < options.workers; ++i) {
    if (!workers_.emplace_back().start([this, i] { work(i); })) {
      workers_.pop_back();
      break;
    }
  }
}

BlockPrescan::~BlockPrescan() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  claimable_.notify_all();
  workers_.clear();
}

bool BlockPrescan::may_claim() const {
  return next_claim_ < segments_.size() && next_claim_ <= reached_ + segments_ahead_;
}

void BlockPrescan::drop(std::unique_ptr<Scanned>& scanned) {
  if (!scanned) return;
  std::vector<std::unique_ptr<Scanned>>& spare = spare_[scanned->worker];
  if (spare.size() < spare.capacity()) spare.push_back(std::move(scanned));
  scanned.reset();
}

void BlockPrescan::work(unsigned worker) {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_workers_;
    // Once every segment is claimed, a worker waits to be stopped all the same: the scans the
    // reader drops meanwhile come back to it, and their buffers go with it, not with the reader.
    claimable_.wait(lock, [&] { return stopping_ || may_claim(); });
    --idle_workers_;
    if (stopping_) {
      std::vector<std::unique_ptr<Scanned>> unused;
      unused.swap(spare_[worker]);
      lock.unlock();
      return;
    }
    const size_t index = next_claim_++;
    segments_[index].state = Segment::State::scanning;
    std::unique_ptr<Scanned> scanned;
    if (!spare_[worker].empty()) {
      scanned = std::move(spare_[worker].back());
      spare_[worker].pop_back();
    }
    lock.unlock();
    bool failed = false;
    try {
      if (!scanned) scanned = std::make_unique<Scanned>(worker);
      scan_segment(index, *scanned);
    } catch (...) {
      // Out of memory: what was scanned before stands, and this worker offers no more.
      failed = true;
    }
    lock.lock();
    Segment& segment = segments_[index];
    segment.state = Segment::State::done;
    // Too late for the reader once it is in the segment.
    if (index > reached_) segment.scanned = std::move(scanned);
    else drop(scanned);
    if (failed) return;
  }
}

void BlockPrescan::scan_segment(size_t index, Scanned& out) const {
  out.plain.clear();
  out.packed = 0;
  out.not_plain.clear();
  out.row_count = 0;
  const char* const end = body_.data() + body_.size();
  const char* const stop = index + 1 < segments_.size() ? segment_start(index + 1) : end;
  const size_t most_held = std::max(kHeldPerSegmentByte * segment_bytes_, kHeldPerSegment);
  size_t rows_held = 0;
  // Only the static limits act: the reader makes the budget's own check when it takes a block.
  const xml::XmlBudget unspent(limits_);
  for (const char* p = segment_start(index); (p = next_block_start(p, end)) && p < stop;) {
    // The reader is in this segment already, or past it: it scans for itself.
    if (reached_.load(std::memory_order_relaxed) >= index || stopping_.load(std::memory_order_relaxed)) return;
    const size_t offset = static_cast<size_t>(p - body_.data());
    const std::string_view rest(p, static_cast<size_t>(end - p));
    if (opens_row(p)) {
      if (out.row_count == out.rows.size()) out.rows.push_back(std::make_unique<Scanned::Rows>());
      Scanned::Rows& rows = *out.rows[out.row_count];
      rows.length = scan_plain_rows(rest, depth_, static_cast<size_t>(stop - p), unspent, rows.block);
      if (rows.length == 0) {
        ++p;
        continue;
      }
      rows.offset = offset;
      ++out.row_count;
      p += rows.length;
      rows_held += records_bytes(rows.block);
    } else if (scan_plain_block(rest, depth_, unspent, out.block)) {
      pack(out.block, offset, out.plain);
      out.packed = out.plain.size();
      p += out.block.length;
    } else {
      out.not_plain.push_back(offset);
      ++p;
      continue;
    }
    if (out.packed + rows_held > most_held) return;
  }
}

void BlockPrescan::reach_segment(size_t index) {
  bool idle;
  {
    std::unique_lock lock(mutex_);
    for (size_t i = reached_; i < index; ++i) drop(segments_[i].scanned);
    reached_ = index;
    Segment& segment = segments_[index];
    // A segment no worker got to, or one still being scanned, the reader scans itself: it never
    // waits for a worker that may not be running.
    if (next_claim_ <= index) next_claim_ = index + 1;
    current_ = segment.scanned.get();
    // Waking a worker costs the reader a system call. Workers that keep ahead wait at the edge
    // of the window, which moves a segment at a time: they are woken once two segments are
    // theirs to take, which still leaves them segments ahead of the reader.
    // (The last segments are handed out one at a time: no second one will come.)
    const size_t window_end = std::min(reached_ + segments_ahead_ + 1, segments_.size());
    const size_t claimable = window_end > next_claim_ ? window_end - next_claim_ : 0;
    const size_t wake_at = window_end == segments_.size() ? 1 : std::min<size_t>(2, segments_ahead_);
    idle = idle_workers_ > 0 && claimable >= wake_at;
  }
  next_plain_ = 0;
  next_not_plain_ = 0;
  next_rows_ = 0;
  if (idle) claimable_.notify_all();  // the window has moved on
}

PrescannedBlock BlockPrescan::take(std::string_view rest, size_t depth, PlainBlock& block) {
  if (depth != depth_ || rest.data() < body_.data() || rest.data() >= body_.data() + body_.size())
    return PrescannedBlock::unknown;
  const size_t offset = static_cast<size_t>(rest.data() - body_.data());
  const size_t index = offset / segment_bytes_;
  if (index != reached_.load(std::memory_order_relaxed)) reach_segment(index);
  if (!current_) return PrescannedBlock::unknown;
  Scanned& scanned = *current_;
  const char* const packed = scanned.plain.data();
  PackedHeader h{};
  while (next_plain_ < scanned.packed) {
    std::memcpy(&h, packed + next_plain_, sizeof h);
    if (h.offset >= offset) break;
    next_plain_ += h.packed_bytes;
  }
  if (next_plain_ < scanned.packed && h.offset == offset) {
    unpack(packed + next_plain_, block);
    next_plain_ += h.packed_bytes;
    // The next block, packed on another core, is most often the next one asked for.
    if (next_plain_ < scanned.packed)
      for (size_t line = 0; line < 4; ++line) __builtin_prefetch(packed + next_plain_ + 64 * line);
    return PrescannedBlock::plain;
  }
  const std::vector<size_t>& not_plain = scanned.not_plain;
  while (next_not_plain_ < not_plain.size() && not_plain[next_not_plain_] < offset) ++next_not_plain_;
  if (next_not_plain_ < not_plain.size() && not_plain[next_not_plain_] == offset) return PrescannedBlock::not_plain;
  return PrescannedBlock::unknown;
}

size_t BlockPrescan::take_rows(const char* at, size_t depth, PlainBlock*& rows) {
  if (depth != depth_ || at < body_.data() || at >= body_.data() + body_.size()) return 0;
  const size_t offset = static_cast<size_t>(at - body_.data());
  const size_t index = offset / segment_bytes_;
  // Asking moves the reader on, and the workers' window with it, all through a long table.
  if (index != reached_.load(std::memory_order_relaxed)) reach_segment(index);
  if (!current_) return 0;
  Scanned& scanned = *current_;
  while (next_rows_ < scanned.row_count && scanned.rows[next_rows_]->offset < offset) ++next_rows_;
  if (next_rows_ == scanned.row_count || scanned.rows[next_rows_]->offset != offset) return 0;
  Scanned::Rows& found = *scanned.rows[next_rows_++];
  rows = &found.block;
  return found.length;
}

const char* BlockPrescan::first_byte_in_use() const {
  std::lock_guard lock(mutex_);
  // A worker reads from its segment's start onwards; one yet to start, from the next to claim.
  // A segment before the next to claim never starts again once it is not being scanned.
  const size_t next = std::min(next_claim_, segments_.size() - 1);
  while (oldest_scanning_ < next && segments_[oldest_scanning_].state != Segment::State::scanning) ++oldest_scanning_;
  return segment_start(std::min(next, oldest_scanning_));
}

}  // namespace qmd::docx
