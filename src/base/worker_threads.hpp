// The engine's one way to use more than one core: how many the process may use, and the start
// of a thread that does a share of some work, alone or on the threads that the pools of one call
// (an open) share.
//
// A worker thread may never end the process, whatever its work meets: its body catches every
// failure and keeps it for the thread that waits, which reports it as the one-thread path would.
// A worker sets itself up before it does any work that can fail (its thread-local storage is in
// place when the thread starts, and it throws and catches once), and a worker that cannot be
// started, or has no core to run on, is not used: its share stays with the caller. So every pool
// gives the same result with any number of workers, none included.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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

class WorkerPool;

namespace worker_detail {
// One of the cores beside the caller's, taken for a worker until it is given back; false when
// each is taken (usable_cores() - 1 workers at once).
bool take_core() noexcept;
void give_back_core() noexcept;
// First on a worker thread: false when the thread cannot be used.
bool set_up_thread() noexcept;

// A piece of work handed to a thread, and what became of it.
struct Task {
  enum class State : unsigned char { waiting, running, ran, declined };
  virtual ~Task() = default;
  // The work, its failure kept for the waiter.
  void run() noexcept {
    try {
      work();
    } catch (...) {
      thrown = std::current_exception();
    }
  }
  virtual void work() = 0;

  std::exception_ptr thrown;
  State state = State::waiting;  // under its pool's lock, when it has one
  Task* next = nullptr;          // in its pool's queue
};

template <class Work>
struct TaskOf final : Task {
  explicit TaskOf(const Work& w) : work_(w) {}
  void work() override { work_(); }
  Work work_;
};
}  // namespace worker_detail

// The worker threads that one call of several pools shares (an open: the package's hash, the
// scan ahead, the builders, the pieces of a long range), so that it starts no more threads
// than it may use at once: the threads start as work comes and no thread of the pool is free,
// at most `most_threads` of them, and each takes work after work until the pool goes.
//
// Work is handed to a pool only when one of its threads is free or can be started: a thread
// that cannot start (no core, no thread, no room) leaves the work with the caller, as a lone
// WorkerThread would, and work a thread has not taken yet is taken back by its waiter. So no
// work ever waits for a thread, and a pool's work may hand work on to it.
class WorkerPool {
 public:
  explicit WorkerPool(unsigned most_threads = usable_cores() - 1) noexcept;
  // Stops and joins the threads. Every WorkerThread that handed work to it is joined before.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // While one lives, a WorkerThread started on this thread hands its work to `pool`; the pool's
  // own threads hand theirs to it as well.
  class Use {
   public:
    explicit Use(WorkerPool& pool) noexcept;
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    WorkerPool* previous_;
  };
  // The pool that work started on this thread goes to, or none.
  static WorkerPool* current() noexcept;

  // False when no thread is free and none can be started: the task is then the caller's.
  bool hand(worker_detail::Task& task) noexcept;
  // Waits for a task handed to the pool: true when a thread of the pool did it, false when none
  // did (taken back before one did, or declined by a thread that could not set itself up).
  bool join(worker_detail::Task& task) noexcept;

 private:
  void serve(worker_detail::Task* first) noexcept;

  unsigned most_threads_;
  std::mutex mutex_;
  std::condition_variable work_;  // a task waits, or the pool is to stop
  std::condition_variable done_;  // a task is done or declined
  // Threads waiting for work, less the tasks queued for them: a task is queued only while this
  // is above 0, and a thread that is started takes its first task along.
  unsigned free_ = 0;
  unsigned threads_ = 0;  // running or being started
  worker_detail::Task* first_queued_ = nullptr;
  worker_detail::Task* last_queued_ = nullptr;
  bool stopping_ = false;
  std::vector<std::thread> started_;  // room for most_threads_ made first
};

// One piece of work on a thread beside the caller's: a thread of the current WorkerPool when
// there is one, a thread of its own otherwise. Joined when it goes.
class WorkerThread {
 public:
  WorkerThread() noexcept = default;
  WorkerThread(WorkerThread&&) noexcept = default;
  WorkerThread& operator=(WorkerThread&&) = delete;
  ~WorkerThread() { join(); }

  // Runs `work()` on another thread; false when no thread is to be had (no core free, no
  // thread started, no room): the work is then the caller's. `work` is copied.
  template <class Work>
  bool start(const Work& work) noexcept {
    if (task_) return false;
    std::unique_ptr<worker_detail::Task> task;
    try {
      task = std::make_unique<worker_detail::TaskOf<Work>>(work);
    } catch (...) {
      return false;
    }
    if (WorkerPool* pool = WorkerPool::current()) {
      if (!pool->hand(*task)) return false;
      pool_ = pool;
      task_ = std::move(task);
      return true;
    }
    if (!worker_detail::take_core()) return false;
    try {
      thread_ = std::thread([t = task.get()]() noexcept {
        if (worker_detail::set_up_thread()) {
          t->state = worker_detail::Task::State::ran;
          t->run();
        }
        worker_detail::give_back_core();
      });
      task_ = std::move(task);
      return true;
    } catch (...) {  // no thread (std::system_error), or no room for its state
      worker_detail::give_back_core();
      return false;
    }
  }

  // Waits for the work, if it was started. True when another thread did it, whose failure (if
  // it failed) is then failure(); false when no work was done there: the caller's to do.
  bool join() noexcept {
    if (!task_) return false;
    if (pool_) return pool_->join(*task_);
    if (thread_.joinable()) thread_.join();
    return task_->state == worker_detail::Task::State::ran;
  }
  std::exception_ptr failure() const noexcept { return task_ ? task_->thrown : nullptr; }

 private:
  std::unique_ptr<worker_detail::Task> task_;
  WorkerPool* pool_ = nullptr;
  std::thread thread_;
};

}  // namespace qmd
