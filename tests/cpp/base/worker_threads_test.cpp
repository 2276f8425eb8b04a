#include "base/worker_threads.hpp"

#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/split_across_cores.hpp"

namespace qmd::worker_threads_test {
namespace {

namespace fs = std::filesystem;

// A cgroup file system laid out in a fresh folder: each (file, text) written under it.
class CgroupTree {
 public:
  explicit CgroupTree(const std::vector<std::pair<std::string, std::string>>& files) {
    root_ = fs::temp_directory_path() / ("qmd_cgroup_" + std::to_string(::getpid()) + "_" + std::to_string(++made_));
    fs::remove_all(root_);
    for (const auto& [file, text] : files) {
      const fs::path path = root_ / file;
      fs::create_directories(path.parent_path());
      std::ofstream(path) << text;
    }
  }
  ~CgroupTree() { fs::remove_all(root_); }
  std::string root() const { return root_.string(); }

 private:
  static inline int made_ = 0;
  fs::path root_;
};

// The quota of the group and of every group above it counts, rounded up to whole cores; v1's
// -1 and v2's "max" are none; the group's own path may be one a container does not show.
TEST(UsableCores, CgroupQuotaOfTheGroupAndItsAncestors) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    const char* proc_self_cgroup;
    std::optional<unsigned> limit;
  };
  const Case cases[] = {
      {"v2 no quota", {{"cpu.max", "max 100000\n"}, {"a/cpu.max", "max 100000\n"}}, "0::/a\n", std::nullopt},
      {"v2 own", {{"a/b/cpu.max", "250000 100000\n"}}, "0::/a/b\n", 3u},
      {"v2 ancestor smaller", {{"a/cpu.max", "100000 100000\n"}, {"a/b/cpu.max", "400000 100000\n"}}, "0::/a/b\n", 1u},
      {"v2 container root", {{"cpu.max", "150000 100000\n"}}, "0::/docker/1234abcd\n", 2u},
      {"v2 tiny quota", {{"a/cpu.max", "1000 100000\n"}}, "0::/a\n", 1u},
      {"v1 quota",
       {{"cpu,cpuacct/s/cpu.cfs_quota_us", "200000\n"}, {"cpu,cpuacct/s/cpu.cfs_period_us", "100000\n"}},
       "12:memory:/s\n4:cpu,cpuacct:/s\n0::/s\n", 2u},
      {"v1 none",
       {{"cpu/s/cpu.cfs_quota_us", "-1\n"}, {"cpu/s/cpu.cfs_period_us", "100000\n"}}, "3:cpuacct,cpu:/s\n",
       std::nullopt},
      {"v1 controller without cpu",
       {{"cpu,cpuacct/s/cpu.cfs_quota_us", "100000\n"}, {"cpu,cpuacct/s/cpu.cfs_period_us", "100000\n"}},
       "5:cpuacct:/s\n", std::nullopt},
      {"path climbing out", {{"cpu.max", "100000 100000\n"}}, "0::/../etc\n", std::nullopt},
      {"unreadable lines", {{"cpu.max", "100000 100000\n"}}, "garbage\n0:\n", std::nullopt},
  };
  for (const Case& c : cases) {
    const CgroupTree tree(c.files);
    EXPECT_EQ(cgroup_cpu_limit(c.proc_self_cgroup, tree.root()), c.limit) << c.name;
  }
}

TEST(UsableCores, NoMoreThanTheAffinityAllows) {
  cpu_set_t set;
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  EXPECT_GE(usable_cores(), 1u);
  EXPECT_LE(usable_cores(), static_cast<unsigned>(CPU_COUNT(&set)));
}

// What a worker throws reaches the thread that waits; a worker that starts has a number, and
// never more of them work at once than the cores beside the caller.
TEST(WorkerThread, HandsItsFailureToTheWaiter) {
  reset_worker_thread_counts();
  WorkerThread worker;
  size_t number = 0;
  if (!worker.start([&] {
        number = current_worker_number();
        throw std::bad_alloc();
      })) {
    GTEST_SKIP() << "no core beside this one";
  }
  ASSERT_TRUE(worker.join());
  EXPECT_EQ(number, 1u);
  EXPECT_EQ(current_worker_number(), 0u);
  ASSERT_TRUE(worker.failure());
  EXPECT_THROW(std::rethrow_exception(worker.failure()), std::bad_alloc);
  const WorkerThreadCounts counts = worker_thread_counts();
  EXPECT_EQ(counts.started, 1u);
  EXPECT_EQ(counts.most_at_once, 1u);
}

TEST(WorkerThread, NeverMoreAtOnceThanTheCoresBesideTheCaller) {
  reset_worker_thread_counts();
  std::atomic<bool> release = false;
  std::vector<WorkerThread> workers(usable_cores() + 2);
  size_t started = 0;
  for (WorkerThread& w : workers)
    started += w.start([&] {
      while (!release) std::this_thread::yield();
    });
  EXPECT_EQ(started, usable_cores() - 1);
  release = true;
  for (WorkerThread& w : workers) w.join();
  EXPECT_EQ(worker_thread_counts().most_at_once, usable_cores() - 1);
  // The cores are given back: one can start again.
  WorkerThread again;
  EXPECT_EQ(again.start([] {}), usable_cores() > 1);
}

// Every piece runs once, on a worker or on the caller, and the first failure in piece order is
// thrown once all are done.
TEST(SplitAcrossCores, FailureOfAPieceIsThrownAfterEveryPiece) {
  if (usable_cores() < 2) GTEST_SKIP() << "one piece only";
  std::vector<std::atomic<int>> runs(4);
  try {
    split_across_cores(4000, 1000, 4, [&](size_t, size_t, size_t i) {
      ++runs[i];
      if (i % 2 == 1) throw std::runtime_error("piece " + std::to_string(i));
    });
    ADD_FAILURE() << "nothing thrown";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "piece 1");
  }
  const size_t pieces = std::min<size_t>(4, usable_cores());
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(runs[i], i < pieces ? 1 : 0) << i;
}

// A pool starts a thread only when work comes and none of its threads is free, never more than
// it may have, and a thread does one piece of work after another: work the pool cannot take at
// once stays with the caller, and the failure of each piece reaches its own waiter.
TEST(WorkerPool, StartsAThreadOnlyWhenNoneIsFreeAndHandsEachFailureToItsWaiter) {
  if (usable_cores() < 2) GTEST_SKIP() << "no core beside this one";
  reset_worker_thread_counts();
  WorkerPool pool(1);
  const WorkerPool::Use use(pool);
  std::vector<std::atomic<size_t>> numbers(3);
  for (size_t i = 0; i < 3; ++i) {
    WorkerThread worker;
    ASSERT_TRUE(worker.start([&numbers, i] {
      numbers[i] = current_worker_number();
      if (i == 1) throw std::runtime_error("piece 1");
    }));
    // Joined once its thread has it: before, the waiter would take it back.
    while (numbers[i] == 0) std::this_thread::yield();
    ASSERT_TRUE(worker.join());
    if (i == 1) {
      ASSERT_TRUE(worker.failure());
      EXPECT_THROW(std::rethrow_exception(worker.failure()), std::runtime_error);
    } else {
      EXPECT_FALSE(worker.failure());
    }
  }
  for (const std::atomic<size_t>& number : numbers) EXPECT_EQ(number, 1u);
  // Its one thread busy, the pool takes no more work: the caller's to do.
  std::atomic<bool> taken = false, release = false;
  WorkerThread busy;
  ASSERT_TRUE(busy.start([&] {
    taken = true;
    while (!release) std::this_thread::yield();
  }));
  WorkerThread refused;
  EXPECT_FALSE(refused.start([] {}));
  EXPECT_FALSE(refused.join());
  while (!taken) std::this_thread::yield();
  release = true;
  EXPECT_TRUE(busy.join());
  EXPECT_EQ(worker_thread_counts().started, 1u);
  EXPECT_EQ(worker_thread_counts().most_at_once, 1u);
}

// Work handed to a free thread that has not taken it yet is taken back by its waiter, which
// does it; the work of a pool's thread goes to the same pool; a pool of no threads leaves every
// piece with its caller.
TEST(WorkerPool, WorkNoThreadHasTakenIsTheWaiters) {
  if (usable_cores() < 3) GTEST_SKIP() << "two cores beside this one wanted";
  reset_worker_thread_counts();
  {
    WorkerPool pool(2);
    const WorkerPool::Use use(pool);
    // Two threads started, both free again.
    {
      std::atomic<int> running = 0;
      WorkerThread a, b;
      const auto both = [&] {
        ++running;
        while (running < 2) std::this_thread::yield();
      };
      ASSERT_TRUE(a.start(both));
      ASSERT_TRUE(b.start(both));
    }
    // Pieces of a split go to the pool's threads or stay here; each runs once. A piece that
    // splits again hands its own pieces to the same two threads.
    std::vector<std::atomic<int>> runs(16);
    // Fewer cores than four make fewer, longer pieces: each counts every unit it covers.
    split_across_cores(4, 1, 4, [&](size_t begin, size_t end, size_t) {
      for (size_t outer = begin; outer < end; ++outer) {
        split_across_cores(4, 1, 4, [&](size_t first, size_t last, size_t) {
          for (size_t inner = first; inner < last; ++inner) ++runs[outer * 4 + inner];
        });
      }
    });
    for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i], 1) << i;
    EXPECT_EQ(worker_thread_counts().started, 2u);
    EXPECT_LE(worker_thread_counts().most_at_once, 2u);
  }
  WorkerPool none(0);
  const WorkerPool::Use use(none);
  WorkerThread worker;
  EXPECT_FALSE(worker.start([] {}));
  std::vector<int> runs(4, 0);
  EXPECT_EQ(split_across_cores(4, 1, 4,
                               [&](size_t begin, size_t end, size_t) {
                                 for (size_t i = begin; i < end; ++i) ++runs[i];
                               }),
            std::min<size_t>(4, usable_cores()));
  EXPECT_EQ(runs, std::vector<int>(4, 1));
  EXPECT_EQ(worker_thread_counts().started, 2u);
}

}  // namespace
}  // namespace qmd::worker_threads_test
