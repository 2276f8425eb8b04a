// Linked into the release tree's test programs (QMD_THREAD_START_CHECK): a test that starts a
// thread, by any road (the engine's workers, std::thread, a library), fails unless its file is
// one that the ThreadSanitizer tree builds and runs, or one set aside from it with its reason
// (tests/cpp/threaded_tests.cmake). That tree builds the listed files alone, so a threaded test
// outside the lists would never meet its checks.
//
// The count comes from the program's own pthread_create, which the dynamic linker finds before
// the C library's for every caller, the standard library's std::thread included; it hands on to
// the C library's. The sanitizer trees intercept pthread_create themselves and do not link this.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "thread_start_check_files.hpp"  // generated: QMD_THREADED_TEST_FILES

namespace {

std::atomic<size_t> threads_started{0};

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*body)(void*),
                              void* argument) noexcept {
  using Start = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const Start start = reinterpret_cast<Start>(dlsym(RTLD_NEXT, "pthread_create"));
  threads_started.fetch_add(1, std::memory_order_relaxed);
  return start(thread, attributes, body, argument);
}

namespace qmd::testing::thread_start_check {
namespace {

// Whether `file` (as the compiler spelled the test's source: absolute, relative, or through a
// batch) is one of the files of either list, named from tests/cpp.
bool listed(std::string_view file) {
  std::string path(file);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  for (std::string_view entry : QMD_THREADED_TEST_FILES) {
    const std::string tail = "/" + std::string(entry);
    if (path == entry || (path.size() > tail.size() && path.ends_with(tail))) return true;
  }
  return false;
}

class ThreadStarts final : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { before_ = threads_started.load(); }
  // Called while the test is still current, so the failure is the test's own.
  void OnTestEnd(const ::testing::TestInfo& info) override {
    const size_t started = threads_started.load() - before_;
    if (started > 0 && !listed(info.file())) {
      ADD_FAILURE_AT(info.file(), info.line())
          << info.test_suite_name() << "." << info.name() << " started " << started
          << " thread(s), but its file is not in tests/cpp/threaded_tests.cmake: the ThreadSanitizer tree "
             "builds only the files listed there, so this test would never run under it";
    }
  }
  size_t before_ = 0;
};

// Appended before GoogleTest's own printer, which is called first at a test's end: the failure
// shows in the test's output and in the summary.
const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ThreadStarts);
  return true;
}();

}  // namespace
}  // namespace qmd::testing::thread_start_check
