// Every function the interpreter calls goes through these wrappers: no C++ exception may
// unwind into the interpreter. Running out of memory becomes MemoryError; any other escape is
// an internal fault and becomes SystemError.
#pragma once

#include <Python.h>

#include <exception>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>

namespace qmd::python {

void raise_from_current_exception() noexcept;

// Calls `f` and turns an escaping C++ exception into the Python error; `failed` is the
// interpreter's failure value for the slot (nullptr, -1).
template <class R, class F>
R guarded(R failed, F&& f) noexcept {
  try {
    return std::forward<F>(f)();
  } catch (...) {
    raise_from_current_exception();
    return failed;
  }
}

// Runs `f` with the interpreter lock released. A C++ exception thrown there is carried across
// and rethrown once the lock is back, so that only lock holders touch Python.
template <class F>
auto without_gil(F&& f) -> decltype(f()) {
  std::exception_ptr thrown;
  using R = decltype(f());
  if constexpr (std::is_void_v<R>) {
    Py_BEGIN_ALLOW_THREADS
    try {
      f();
    } catch (...) {
      thrown = std::current_exception();
    }
    Py_END_ALLOW_THREADS
    if (thrown) std::rethrow_exception(thrown);
  } else {
    std::optional<R> result;
    Py_BEGIN_ALLOW_THREADS
    try {
      result.emplace(f());
    } catch (...) {
      thrown = std::current_exception();
    }
    Py_END_ALLOW_THREADS
    if (thrown) std::rethrow_exception(thrown);
    return std::move(*result);
  }
}

// Slot and method adapters, so every table entry is guarded by construction.
template <auto F>
PyObject* guard_fastcall(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                         PyObject* kwnames) noexcept {
  return guarded<PyObject*>(nullptr, [&] { return F(self, args, nargs, kwnames); });
}
template <auto F>
PyObject* guard_getter(PyObject* self, void* closure) noexcept {
  return guarded<PyObject*>(nullptr, [&] { return F(self, closure); });
}
template <auto F>
int guard_setter(PyObject* self, PyObject* value, void* closure) noexcept {
  return guarded<int>(-1, [&] { return F(self, value, closure); });
}
template <auto F>
PyObject* guard_unary(PyObject* self) noexcept {
  return guarded<PyObject*>(nullptr, [&] { return F(self); });
}
template <auto F>
PyObject* guard_binary(PyObject* self, PyObject* other) noexcept {
  return guarded<PyObject*>(nullptr, [&] { return F(self, other); });
}
template <auto F>
Py_ssize_t guard_length(PyObject* self) noexcept {
  return guarded<Py_ssize_t>(-1, [&] { return F(self); });
}

}  // namespace qmd::python
