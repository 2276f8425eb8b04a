// Engine values as new Python objects. Each gives a new reference, or nullptr with the
// interpreter's error set (only when it runs out of memory, or for text that is not UTF-8).
#pragma once

#include <Python.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qmd::python {

inline PyObject* new_none() {
  Py_INCREF(Py_None);
  return Py_None;
}

inline PyObject* to_python(std::string_view text) {
  // An empty view may hold no pointer at all, which the interpreter reads as a request for
  // an uninitialised string.
  const char* data = text.empty() ? "" : text.data();
  return PyUnicode_FromStringAndSize(data, static_cast<Py_ssize_t>(text.size()));
}
inline PyObject* to_python(const std::string& text) { return to_python(std::string_view(text)); }
inline PyObject* to_python(bool flag) { return PyBool_FromLong(flag ? 1 : 0); }
inline PyObject* to_python(double number) { return PyFloat_FromDouble(number); }
inline PyObject* to_python(uint64_t count) { return PyLong_FromUnsignedLongLong(count); }
inline PyObject* to_python(uint32_t count) { return PyLong_FromUnsignedLong(count); }

template <class T>
PyObject* to_python(const std::vector<T>& values);

// None when absent.
template <class T>
PyObject* to_python(const std::optional<T>& value) {
  return value ? to_python(*value) : new_none();
}

// A new list whose items `make(i)` builds, in order; nothing partial is returned on failure.
template <class Make>
PyObject* new_list(size_t count, Make&& make) {
  PyObject* list = PyList_New(static_cast<Py_ssize_t>(count));
  if (!list) return nullptr;
  for (size_t i = 0; i < count; ++i) {
    PyObject* item = make(i);
    if (!item) {
      Py_DECREF(list);
      return nullptr;
    }
    PyList_SetItem(list, static_cast<Py_ssize_t>(i), item);  // steals item
  }
  return list;
}

template <class T>
PyObject* to_python(const std::vector<T>& values) {
  return new_list(values.size(), [&](size_t i) { return to_python(values[i]); });
}

}  // namespace qmd::python
