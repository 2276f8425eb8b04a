#include "base/worker_threads.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>
#endif

namespace qmd {

namespace {

// Initial-exec, unlike every other thread-local of the engine: a shared object that holds one
// has its whole thread-local block placed in the static block that each new thread gets with its
// stack, rather than allocated by the C library on the thread's first touch, where a failed
// allocation ends the process ("cannot allocate memory for thread-local data"). A thread that
// cannot have the block is then one that does not start.
[[gnu::tls_model("initial-exec")]] thread_local size_t t_worker_number = 0;
[[gnu::tls_model("initial-exec")]] thread_local WorkerPool* t_current_pool = nullptr;

std::atomic<size_t> g_started{0};
std::atomic<unsigned> g_running{0};
std::atomic<unsigned> g_most_at_once{0};

struct SetUp {};

#if defined(__linux__)
// A small file of the kernel's, whole; nothing when it cannot be read.
std::optional<std::string> read_small_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || text.size() > 65536) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}
#endif

// The leading decimal number of `text` after blanks, or nothing.
std::optional<int64_t> leading_number(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  int64_t value = 0;
  size_t digits = 0;
  for (; digits < text.size() && digits < 18 && text[digits] >= '0' && text[digits] <= '9'; ++digits)
    value = value * 10 + (text[digits] - '0');
  if (digits == 0) return std::nullopt;
  return negative ? -value : value;
}

std::optional<unsigned> cores_of_quota(std::optional<int64_t> quota, std::optional<int64_t> period) {
  if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
  const int64_t cores = (*quota + *period - 1) / *period;
  return static_cast<unsigned>(std::clamp<int64_t>(cores, 1, 1 << 20));
}

// cgroup v2: "max 100000", or "<quota> <period>".
std::optional<unsigned> v2_limit(const std::string& dir) {
#if defined(__linux__)
  const std::optional<std::string> text = read_small_file(dir + "/cpu.max");
  if (!text) return std::nullopt;
  const size_t blank = text->find(' ');
  if (blank == std::string::npos) return std::nullopt;
  return cores_of_quota(leading_number(*text), leading_number(std::string_view(*text).substr(blank + 1)));
#else
  (void)dir;
  return std::nullopt;
#endif
}

// cgroup v1: a quota of -1 is none.
std::optional<unsigned> v1_limit(const std::string& dir) {
#if defined(__linux__)
  const std::optional<std::string> quota = read_small_file(dir + "/cpu.cfs_quota_us");
  const std::optional<std::string> period = quota ? read_small_file(dir + "/cpu.cfs_period_us") : std::nullopt;
  if (!quota || !period) return std::nullopt;
  return cores_of_quota(leading_number(*quota), leading_number(*period));
#else
  (void)dir;
  return std::nullopt;
#endif
}

// The smallest limit `limit_in` finds in `mount` + `path` and in each of its ancestors up to
// `mount` itself: a group may be limited by any group above it, and inside a container the path
// may name the group as the host sees it, above the container's own mount.
template <class LimitIn>
std::optional<unsigned> smallest_up_the_tree(const std::string& mount, std::string_view path, LimitIn limit_in) {
  std::optional<unsigned> smallest;
  if (path.find("..") != std::string_view::npos) return smallest;
  for (;;) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    if (const std::optional<unsigned> limit = limit_in(mount + std::string(path)))
      smallest = smallest ? std::min(*smallest, *limit) : *limit;
    if (path.empty()) return smallest;
    path = path.substr(0, path.rfind('/'));
  }
}

unsigned count_usable_cores() noexcept {
  unsigned cores = std::thread::hardware_concurrency();
#if defined(__linux__)
  // The CPUs this process may run on, which a container or a pinned process has fewer of; sets
  // of ever more CPUs until the kernel's fits.
  for (size_t cpus = 1024; cpus <= (size_t{1} << 16); cpus *= 2) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (!set) break;
    const size_t bytes = CPU_ALLOC_SIZE(cpus);
    const int got = sched_getaffinity(0, bytes, set);
    const int error = errno;
    if (got == 0) cores = static_cast<unsigned>(CPU_COUNT_S(bytes, set));
    CPU_FREE(set);
    if (got == 0 || error != EINVAL) break;
  }
  try {
    if (const std::optional<std::string> groups = read_small_file("/proc/self/cgroup"))
      if (const std::optional<unsigned> limit = cgroup_cpu_limit(*groups, "/sys/fs/cgroup"))
        cores = std::min(cores, *limit);
  } catch (...) {  // no room to read the files: the affinity alone
  }
#endif
  return std::max(cores, 1u);
}

}  // namespace

std::optional<unsigned> cgroup_cpu_limit(std::string_view proc_self_cgroup, const std::string& mount_root) {
  std::optional<unsigned> smallest;
  const auto note = [&](std::optional<unsigned> limit) {
    if (limit) smallest = smallest ? std::min(*smallest, *limit) : *limit;
  };
  while (!proc_self_cgroup.empty()) {
    const size_t end = std::min(proc_self_cgroup.find('\n'), proc_self_cgroup.size());
    const std::string_view line = proc_self_cgroup.substr(0, end);
    proc_self_cgroup.remove_prefix(std::min(end + 1, proc_self_cgroup.size()));
    // "<id>:<controllers>:<path>"; the unified hierarchy has no controllers listed.
    const size_t first = line.find(':');
    const size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    const std::string_view controllers = line.substr(first + 1, second - first - 1);
    const std::string_view path = line.substr(second + 1);
    if (path.empty() || path.front() != '/') continue;
    if (controllers.empty()) {
      note(smallest_up_the_tree(mount_root, path, v2_limit));
      continue;
    }
    bool cpu = false;
    for (std::string_view rest = controllers; !rest.empty();) {
      const size_t comma = std::min(rest.find(','), rest.size());
      cpu = cpu || rest.substr(0, comma) == "cpu";
      rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
    if (!cpu) continue;
    for (const char* mount : {"/cpu,cpuacct", "/cpuacct,cpu", "/cpu"})
      note(smallest_up_the_tree(mount_root + mount, path, v1_limit));
  }
  return smallest;
}

unsigned usable_cores() noexcept {
  static const unsigned cores = count_usable_cores();
  return cores;
}

WorkerThreadCounts worker_thread_counts() noexcept {
  return {g_started.load(std::memory_order_relaxed), g_most_at_once.load(std::memory_order_relaxed)};
}

void reset_worker_thread_counts() noexcept {
  g_started.store(0, std::memory_order_relaxed);
  g_most_at_once.store(g_running.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

size_t current_worker_number() noexcept { return t_worker_number; }

namespace worker_detail {

bool take_core() noexcept {
  const unsigned beside_caller = usable_cores() - 1;
  unsigned running = g_running.load(std::memory_order_relaxed);
  do {
    if (running >= beside_caller) return false;
  } while (!g_running.compare_exchange_weak(running, running + 1, std::memory_order_relaxed));
  unsigned most = g_most_at_once.load(std::memory_order_relaxed);
  while (running + 1 > most && !g_most_at_once.compare_exchange_weak(most, running + 1, std::memory_order_relaxed)) {
  }
  return true;
}

void give_back_core() noexcept { g_running.fetch_sub(1, std::memory_order_relaxed); }

bool set_up_thread() noexcept {
  // The first throw of a thread is where the exception machinery finds its per-thread state:
  // met here, before any work, rather than in the middle of it.
  try {
    throw SetUp{};
  } catch (const SetUp&) {
  } catch (...) {
    return false;
  }
  t_worker_number = g_started.fetch_add(1, std::memory_order_relaxed) + 1;
  return true;
}

}  // namespace worker_detail

WorkerPool::WorkerPool(unsigned most_threads) noexcept : most_threads_(most_threads) {
  try {
    started_.reserve(most_threads_);
  } catch (...) {  // no room to list threads: the callers do all the work
    most_threads_ = 0;
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : started_) thread.join();
}

WorkerPool::Use::Use(WorkerPool& pool) noexcept : previous_(t_current_pool) { t_current_pool = &pool; }

WorkerPool::Use::~Use() { t_current_pool = previous_; }

WorkerPool* WorkerPool::current() noexcept { return t_current_pool; }

bool WorkerPool::hand(worker_detail::Task& task) noexcept {
  using State = worker_detail::Task::State;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    if (free_ > 0) {
      --free_;
      task.state = State::waiting;
      task.next = nullptr;
      (last_queued_ ? last_queued_->next : first_queued_) = &task;
      last_queued_ = &task;
      work_.notify_one();
      return true;
    }
    if (threads_ >= most_threads_) return false;
    ++threads_;
    task.state = State::running;  // the new thread's first
  }
  std::thread thread;
  if (worker_detail::take_core()) {
    try {
      thread = std::thread([this, first = &task] { serve(first); });
    } catch (...) {  // no thread (std::system_error), or no room for its state
      worker_detail::give_back_core();
    }
  }
  const bool started = thread.joinable();
  if (started) {
    std::lock_guard lock(mutex_);
    started_.push_back(std::move(thread));  // room made for each: cannot throw
  } else {
    std::lock_guard lock(mutex_);
    --threads_;
    task.state = State::waiting;
  }
  return started;
}

bool WorkerPool::join(worker_detail::Task& task) noexcept {
  using State = worker_detail::Task::State;
  std::unique_lock lock(mutex_);
  if (task.state == State::waiting) {
    // No thread has taken it: taken back, for the caller to do; the thread it was queued for is
    // free again.
    worker_detail::Task** link = &first_queued_;
    worker_detail::Task* before = nullptr;
    while (*link && *link != &task) {
      before = *link;
      link = &(*link)->next;
    }
    if (*link) {
      *link = task.next;
      if (last_queued_ == &task) last_queued_ = before;
      task.next = nullptr;
      ++free_;
    }
    task.state = State::declined;
    return false;
  }
  done_.wait(lock, [&] { return task.state != State::running; });
  return task.state == State::ran;
}

void WorkerPool::serve(worker_detail::Task* first) noexcept {
  using State = worker_detail::Task::State;
  if (!worker_detail::set_up_thread()) {
    {
      std::lock_guard lock(mutex_);
      first->state = State::declined;
      --threads_;
      // A thread that cannot set itself up is not tried again.
      most_threads_ = threads_;
    }
    done_.notify_all();
    worker_detail::give_back_core();
    return;
  }
  t_current_pool = this;
  worker_detail::Task* task = first;
  std::unique_lock lock(mutex_);
  for (;;) {
    lock.unlock();
    task->run();
    lock.lock();
    task->state = State::ran;
    done_.notify_all();
    ++free_;
    work_.wait(lock, [&] { return stopping_ || first_queued_; });
    if (!first_queued_) break;
    task = first_queued_;
    first_queued_ = task->next;
    if (!first_queued_) last_queued_ = nullptr;
    task->next = nullptr;
    task->state = State::running;
  }
  lock.unlock();
  worker_detail::give_back_core();
}

}  // namespace qmd
