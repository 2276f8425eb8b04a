// An allocation that fails on a worker thread of a read never ends the process: each read ends
// as it ends on one thread, or throws std::bad_alloc on the thread that waits for it, and leaves
// nothing behind (ASan). Every allocation of each worker is failed in turn, one per read.
//
// This executable's global operator new is replaced for it: the n-th allocation on the chosen
// worker (by number, in the order the workers began since the counts were last reset) throws.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "base/worker_threads.hpp"
#include "docx_model/parsed_document_json.hpp"
#include "docx_read/package_opener.hpp"
#include "support/main_story_two_ways.hpp"
#include "support/test_zip_builder.hpp"

// ThreadSanitizer's runtime defines the global operator new itself: there the hook is left out
// and the tests skip.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QMD_NO_ALLOCATION_HOOK 1
#endif
#endif

#ifndef QMD_NO_ALLOCATION_HOOK
namespace {

std::atomic<size_t> g_failing_worker{0};  // none when 0
std::atomic<size_t> g_fail_at{0};         // the allocation that fails there, from 1; 0 counts only
std::atomic<size_t> g_counted{0};         // the chosen worker's allocations so far
thread_local size_t t_allocations = 0;

void* allocate(std::size_t size) {
  const size_t worker = g_failing_worker.load(std::memory_order_relaxed);
  if (worker != 0 && qmd::current_worker_number() == worker) {
    g_counted.fetch_add(1, std::memory_order_relaxed);
    if (++t_allocations == g_fail_at.load(std::memory_order_relaxed)) throw std::bad_alloc();
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept { return operator new(size, nothrow); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
#endif

namespace qmd::docx::worker_allocation_failure_test {
namespace {

// What a read gives: its outcome, or "out of memory" when it threw std::bad_alloc.
template <class Read>
std::string outcome_of(Read read) {
  try {
    return read();
  } catch (const std::bad_alloc&) {
    return "out of memory";
  }
}

struct Failed {
  size_t workers = 0;        // that one read started
  size_t allocations = 0;    // the workers made in that one read
  size_t out_of_memory = 0;  // reads that ended so
};

// Fails each allocation of each worker of `read` in turn: every read gives `one_thread` or
// runs out of memory.
template <class Read>
Failed fail_each_worker_allocation(const std::string& one_thread, Read read) {
#ifdef QMD_NO_ALLOCATION_HOOK
  (void)one_thread;
  (void)read;
  return {};
#else
  reset_worker_thread_counts();
  EXPECT_EQ(read(), one_thread);
  const size_t workers = worker_thread_counts().started;
  Failed failed{workers};
  for (size_t worker = 1; worker <= workers; ++worker) {
    g_counted = 0;
    g_fail_at = 0;
    g_failing_worker = worker;
    reset_worker_thread_counts();
    EXPECT_EQ(read(), one_thread);
    // A worker's share differs from one read to the next: a few more than it took once.
    const size_t counted = g_counted;
    failed.allocations += counted;
    const size_t allocations = counted + 8;
    for (size_t n = 1; n <= allocations; ++n) {
      g_fail_at = n;
      reset_worker_thread_counts();
      const std::string got = outcome_of(read);
      if (got == "out of memory") ++failed.out_of_memory;
      else EXPECT_EQ(got, one_thread) << "worker " << worker << " allocation " << n;
    }
  }
  g_failing_worker = 0;
  return failed;
#endif
}

constexpr std::string_view kRoot =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)";

// Paragraphs, tables long enough to be read in stretches, and blocks the scan gives up on.
std::string small_body() {
  std::string part(kRoot);
  for (int i = 0; i < 60; ++i) {
    part += "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>paragraph " + std::to_string(i) + "</w:t></w:r></w:p>";
    if (i % 10 == 3) {
      part += "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid>";
      for (int row = 0; row < 6; ++row)
        part += "<w:tr><w:tc><w:p><w:r><w:t>cell " + std::to_string(row) + "</w:t></w:r></w:p></w:tc></w:tr>";
      part += "</w:tbl>";
    }
    if (i % 10 == 7) part += "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:bookmarkEnd w:id=\"1\"/></w:p>";
  }
  return part + "<w:sectPr/></w:body></w:document>";
}

TEST(WorkerAllocationFailure, MainStoryReadOnWorkers) {
#ifdef QMD_NO_ALLOCATION_HOOK
  GTEST_SKIP() << "no allocation hook under ThreadSanitizer";
#endif
  // The read hands its stretches to three workers only when three cores are spare: with fewer,
  // the few it starts may be given nothing that allocates.
  if (usable_cores() < 4) GTEST_SKIP() << "fewer than three spare cores for the read's workers";
  const std::string part = small_body();
  const opc::ParseLimits limits;
  const std::string one_thread = testing::main_story_streamed(part, limits, false);
  ASSERT_EQ(one_thread.find("story:"), std::string::npos) << one_thread;
  // Built aside in batches of two paragraphs, scanned ahead in segments of a few tags, tables
  // going out in stretches of a row or two.
  const BlockPrescanOptions prescan = testing::small_prescan(256, 64);
  // On threads of their own, and on the threads of one pool, as an open runs them: there a
  // thread that ran out of memory in one task goes on to the next.
  for (const bool pooled : {false, true}) {
    SCOPED_TRACE(pooled ? "on the threads of a pool" : "on threads of their own");
    const auto read = [&] {
      std::optional<WorkerPool> pool;
      std::optional<WorkerPool::Use> use;
      if (pooled) use.emplace(pool.emplace());
      return testing::main_story_streamed(part, limits, false, nullptr, BuildAsideOptions{1, 2}, prescan);
    };
    // On a busy machine the waiting thread may do most of the work itself before the workers
    // are scheduled, leaving them little or nothing that allocates: the sweep is run again until
    // they took a share worth failing (every sweep still checks every outcome).
    Failed failed;
    for (int sweep = 0; sweep < 25 && failed.allocations <= 10; ++sweep) {
      failed = fail_each_worker_allocation(one_thread, read);
    }
    EXPECT_GE(failed.workers, pooled ? std::min<size_t>(usable_cores() - 1, 3) : 3u);
    EXPECT_GT(failed.allocations, 10u);
  }
}

// The scan ahead, the paragraph batches and the table stretches handing their work to one pool
// of any size, as an open runs them: the one-thread read, and no more threads started than the
// pool may have. (Under ThreadSanitizer too: no allocation hook here.)
TEST(WorkerPoolRead, MainStoryReadOnAPoolOfAnySizeIsTheOneThreadRead) {
  const std::string part = small_body();
  const opc::ParseLimits limits;
  const std::string one_thread = testing::main_story_streamed(part, limits, false);
  const BlockPrescanOptions prescan = testing::small_prescan(256, 64);
  for (unsigned threads = 0; threads <= 3; ++threads) {
    reset_worker_thread_counts();
    for (int round = 0; round < 4; ++round) {
      WorkerPool pool(threads);
      const WorkerPool::Use use(pool);
      EXPECT_EQ(testing::main_story_streamed(part, limits, false, nullptr, BuildAsideOptions{1, 2}, prescan),
                one_thread)
          << threads << " threads";
    }
    const size_t started = worker_thread_counts().started;
    EXPECT_LE(started, 4 * std::min(threads, usable_cores() - 1)) << threads << " threads";
    if (threads > 0 && usable_cores() > 1) EXPECT_GT(started, 0u) << threads << " threads";
    EXPECT_LE(worker_thread_counts().most_at_once, threads) << threads << " threads";
  }
}

// The package's hash, on a thread of its own for a package of some size.
TEST(WorkerAllocationFailure, PackageHashedOnAWorker) {
#ifdef QMD_NO_ALLOCATION_HOOK
  GTEST_SKIP() << "no allocation hook under ThreadSanitizer";
#endif
  if (usable_cores() < 2) GTEST_SKIP() << "no worker threads on one core";
  std::string filler;
  for (uint32_t x = 1; filler.size() < (size_t{160} << 10); x = x * 1103515245u + 12345u)
    filler.push_back(static_cast<char>(x >> 24));
  testing::ZipBuilder zip;
  zip.add_stored("_rels/.rels",
                 R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                 R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/)"
                 R"(relationships/officeDocument" Target="word/document.xml"/></Relationships>)")
      .add_deflated("word/document.xml",
                    std::string(kRoot) + "<w:p><w:r><w:t>hashed</w:t></w:r></w:p></w:body></w:document>")
      .add_stored("word/media/noise.bin", filler);
  const std::string package = zip.build();
  const auto read = [&]() -> std::string {
    auto opened = open_package(package, OpenRequest{}, opc::ParseLimits{});
    if (!opened.ok()) return opc::package_error_display(opened.error());
    return opened->package_sha256 + json::to_json_text(opened->model);
  };
  reset_worker_thread_counts();
  const std::string one_thread = read();
  ASSERT_EQ(worker_thread_counts().started, 1u);
  EXPECT_GT(fail_each_worker_allocation(one_thread, read).out_of_memory, 0u);
}

}  // namespace
}  // namespace qmd::docx::worker_allocation_failure_test
