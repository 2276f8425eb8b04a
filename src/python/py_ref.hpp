// An owned reference to a Python object, released when it goes out of scope. Only ever used
// with the interpreter lock held.
#pragma once

#include <Python.h>

#include <utility>

namespace qmd::python {

class PyRef {
 public:
  PyRef() = default;
  // Takes over a new reference (nullptr allowed: a failed call).
  static PyRef steal(PyObject* o) { return PyRef(o); }
  // Adds a reference of its own to a borrowed one.
  static PyRef borrow(PyObject* o) {
    Py_XINCREF(o);
    return PyRef(o);
  }

  PyRef(const PyRef&) = delete;
  PyRef& operator=(const PyRef&) = delete;
  PyRef(PyRef&& other) noexcept : o_(std::exchange(other.o_, nullptr)) {}
  PyRef& operator=(PyRef&& other) noexcept {
    if (this != &other) {
      Py_XDECREF(o_);
      o_ = std::exchange(other.o_, nullptr);
    }
    return *this;
  }
  ~PyRef() { Py_XDECREF(o_); }

  PyObject* get() const { return o_; }
  explicit operator bool() const { return o_ != nullptr; }
  // Hands the reference to the caller (a return value, or a function that steals it).
  PyObject* release() { return std::exchange(o_, nullptr); }

 private:
  explicit PyRef(PyObject* o) : o_(o) {}
  PyObject* o_ = nullptr;
};

}  // namespace qmd::python
