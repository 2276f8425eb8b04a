// The engine's one way to use more than one core: how many the process may use, and the start
// of a thread that does a share of some work.
//
// A worker thread may never end the process, whatever its work meets: its body catches every
// failure and keeps it for the thread that waits, which reports it as the one-thread path would.
// A worker sets itself up before it does any work that can fail (its thread-local storage is in
// place when the thread starts, and it throws and catches once), and a worker that cannot be
// started, or has no core to run on, is not used: its share stays with the caller. So every pool
// gives the same result with any number of workers, none included.
#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace qmd {

// The cores this process may run on: the CPUs of its affinity mask, bounded by the CPU quota of
// its control group (cgroup v2 cpu.max, or v1 cpu.cfs_quota_us over cpu.cfs_period_us) where
// one is set; at least 1. Read once per process.
unsigned usable_cores() noexcept;

// The CPU quota, in whole cores rounded up, of the control group that `proc_self_cgroup` (the
// text of /proc/self/cgroup) names, under the cgroup file systems mounted at `mount_root`: the
// smallest of those set on the group and its ancestors, or nothing when none is.
std::optional<unsigned> cgroup_cpu_limit(std::string_view proc_self_cgroup, const std::string& mount_root);

// What the worker threads of the process have done since the counts were last reset: how many
// began work, and the most that held a core at one time. For the tests.
struct WorkerThreadCounts {
  size_t started = 0;
  unsigned most_at_once = 0;
};
WorkerThreadCounts worker_thread_counts() noexcept;
void reset_worker_thread_counts() noexcept;

// The number of the worker thread this runs on, in the order the workers began since the counts
// were last reset (from 1); 0 on a thread not started as a worker. For the tests.
size_t current_worker_number() noexcept;

namespace worker_detail {
// One of the cores beside the caller's, taken for a worker until it is given back; false when
// each is taken (usable_cores() - 1 workers at once).
bool take_core() noexcept;
void give_back_core() noexcept;
// First on a worker thread: false when the thread cannot be used.
bool set_up_thread() noexcept;
}  // namespace worker_detail

// One worker thread, joined when it goes.
class WorkerThread {
 public:
  WorkerThread() noexcept = default;
  WorkerThread(WorkerThread&&) noexcept = default;
  WorkerThread& operator=(WorkerThread&&) = delete;
  ~WorkerThread() { join(); }

  // Runs `work()` on a thread of its own; false when no thread is to be had (no core free, no
  // thread started): the work is then the caller's. `work` is copied to the thread.
  template <class Work>
  bool start(const Work& work) noexcept {
    if (thread_.joinable() || !worker_detail::take_core()) return false;
    try {
      auto outcome = std::make_unique<Outcome>();
      thread_ = std::thread([o = outcome.get(), work]() noexcept {
        if (worker_detail::set_up_thread()) {
          o->ran = true;
          try {
            work();
          } catch (...) {
            o->thrown = std::current_exception();
          }
        }
        worker_detail::give_back_core();
      });
      outcome_ = std::move(outcome);
      return true;
    } catch (...) {  // no thread (std::system_error), or no room for its state
      worker_detail::give_back_core();
      return false;
    }
  }

  // Waits for the thread, if one was started. True when it did its work, whose failure (if it
  // failed) is then failure(); false when no work was done there: the caller's to do.
  bool join() noexcept {
    if (thread_.joinable()) thread_.join();
    return outcome_ && outcome_->ran;
  }
  std::exception_ptr failure() const noexcept { return outcome_ ? outcome_->thrown : nullptr; }

 private:
  struct Outcome {
    std::exception_ptr thrown;
    bool ran = false;
  };
  std::unique_ptr<Outcome> outcome_;
  std::thread thread_;
};

}  // namespace qmd
