// A Python object made once per process (the class type objects, the exception classes, the
// Sequence class). A thread that finds another thread making it waits with the interpreter
// lock released, so two importing threads cannot deadlock on each other.
#pragma once

#include <Python.h>

#include <atomic>
#include <mutex>

namespace qmd::python {

class ProcessOnce {
 public:
  // Gives the object (borrowed; it lives for the process), making it with `make` on first use.
  // `make` returns a new reference or nullptr with the error set; a failure is retried on the
  // next call.
  template <class Make>
  PyObject* get(Make&& make) {
    if (PyObject* ready = value_.load(std::memory_order_acquire)) return ready;
    PyThreadState* ts = PyEval_SaveThread();
    std::unique_lock lock(mutex_);
    PyEval_RestoreThread(ts);
    if (PyObject* ready = value_.load(std::memory_order_acquire)) return ready;
    PyObject* made = make();
    if (made) value_.store(made, std::memory_order_release);
    return made;
  }

 private:
  std::atomic<PyObject*> value_{nullptr};
  std::mutex mutex_;
};

}  // namespace qmd::python
