// The plain blocks of a long body scanned ahead of its reader, on worker threads.
//
// A plain block's scan (scan_plain_block) depends on nothing but the bytes from its start tag to
// the end of the part, the depth it opens at and the static limits; only its final check reads
// the running budget. So the scan of a block can be made before the reader gets there: workers
// cut the rest of the part into segments, and in each they scan block after block from the first
// start tag that may open a body block, skipping to the next such tag when a scan fails. A scan
// that began inside some other element is harmless: the reader only ever asks for the offsets of
// the body's children, so it never looks at it. When the reader reaches a body child whose scan
// is ready, it takes the block as it stands and makes the budget check itself.
//
// A row of a table is scanned alike, so a segment inside a long table is scanned as the rows
// that start in it (scan_plain_rows), and the reader's scan of the table takes them when it
// reaches the first one's offset between two of the table's rows.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "base/worker_threads.hpp"
#include "docx_read/block_prescan_options.hpp"
#include "docx_read/plain_paragraph_scan.hpp"
#include "xml/xml_budget.hpp"

namespace qmd::docx {

// What the workers found at an offset of the body.
enum class PrescannedBlock : uint8_t {
  unknown,    // nothing scanned there: the reader scans for itself
  not_plain,  // scan_plain_block fails there, whatever the budget
  plain,      // the block scanned, its budget check still to make
};

class BlockPrescan {
 public:
  // Starts the workers over `body`: the bytes from the body's first child to the end of the
  // part, which stay unchanged and in place, from the offset the reader is at onwards, while
  // this lives. The body's children open at `depth`.
  BlockPrescan(std::string_view body, size_t depth, const xml::XmlLimits& limits, const BlockPrescanOptions& options);
  // Stops and joins the workers.
  ~BlockPrescan();
  BlockPrescan(const BlockPrescan&) = delete;
  BlockPrescan& operator=(const BlockPrescan&) = delete;

  // The reader is at a body child whose start tag begins `rest` (a suffix of the body), opening
  // at `depth`; it never goes back. For `plain`, `block` holds the block scanned there, just as
  // scan_plain_block would have left it.
  PrescannedBlock take(std::string_view rest, size_t depth, PlainBlock& block);

  // The reader scans a table opening at `depth` and is at `at`, a row's start tag: when the
  // workers scanned rows from there (scan_plain_rows), their length, `rows` pointing at their
  // records, the reader's until it next asks; otherwise 0.
  size_t take_rows(const char* at, size_t depth, PlainBlock*& rows);

  // The first byte that a worker may still read: the input before it may go back to the system.
  const char* first_byte_in_use() const;

 private:
  struct Scanned;
  struct Segment;
  void work(unsigned worker);
  void scan_segment(size_t index, Scanned& out) const;
  // The reader has reached `index`: earlier segments are dropped, and `index`'s scans are the
  // reader's if they are done, and given up otherwise.
  void reach_segment(size_t index);
  void drop(std::unique_ptr<Scanned>& scanned);
  bool may_claim() const;
  const char* segment_start(size_t index) const { return body_.data() + index * segment_bytes_; }

  const std::string_view body_;
  const size_t depth_;
  const xml::XmlLimits& limits_;
  const size_t segment_bytes_;
  const size_t segments_ahead_;

  mutable std::mutex mutex_;
  std::condition_variable claimable_;
  std::vector<Segment> segments_;
  size_t next_claim_ = 1;  // the reader scans the first segment itself: it is there already
  // The segment the reader is in, and whether the workers are to stop: written under the mutex,
  // also read without it by a worker between two blocks, to give up a segment left behind.
  std::atomic<size_t> reached_ = 0;
  std::atomic<bool> stopping_ = false;
  unsigned idle_workers_ = 0;
  mutable size_t oldest_scanning_ = 0;  // no segment before it is being scanned
  // Each worker's scans of dropped segments, their buffers kept for its next ones: a buffer is
  // grown and freed by the thread that made it, never by another, so that the threads do not
  // contend for the allocator's locks.
  std::vector<std::vector<std::unique_ptr<Scanned>>> spare_;

  // The reader's alone: the scans of the segment it is in, and how far it has looked in them.
  Scanned* current_ = nullptr;
  size_t next_plain_ = 0;  // in bytes of its packed blocks
  size_t next_not_plain_ = 0;
  size_t next_rows_ = 0;

  std::vector<WorkerThread> workers_;  // last: joined before the rest goes
};

}  // namespace qmd::docx
