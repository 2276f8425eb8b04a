#include "python/parse_limits_dict.hpp"

#include <fmt/format.h>

#include <string_view>

#include "python/arg_convert.hpp"
#include "python/exceptions.hpp"

namespace qmd::python {

std::optional<opc::ParseLimits> read_parse_limits(PyObject* limits) {
  opc::ParseLimits result = opc::default_parse_limits();
  if (!limits || limits == Py_None) return result;

  Py_ssize_t pos = 0;
  PyObject* key = nullptr;
  PyObject* value = nullptr;
  // PyDict_Next walks the items in the dictionary's own order. The value's __index__ may run
  // Python code that changes the dictionary; the interpreter then stops the walk or gives the
  // items that remain, and either is an orderly end.
  while (PyDict_Next(limits, &pos, &key, &value)) {
    // Borrowed references may die if __index__ changes the dict, so hold our own.
    PyRef held_key = PyRef::borrow(key);
    PyRef held_value = PyRef::borrow(value);
    const char* name = PyUnicode_Check(key) ? PyUnicode_AsUTF8AndSize(key, nullptr) : nullptr;
    if (!name) {
      PyErr_Clear();
      raise_message(PyExc_TypeError, "parse limit names must be strings");
      return std::nullopt;
    }
    Py_ssize_t len = 0;
    const char* utf8 = PyUnicode_AsUTF8AndSize(key, &len);
    const std::string_view key_text(utf8, static_cast<size_t>(len));

    // The value is converted before the key is looked up: an unknown key with an unusable
    // value reports the value.
    uint64_t number = 0;
    if (!u64_value(held_value.get(), number)) return std::nullopt;
    auto field = opc::find_parse_limit(key_text);
    if (!field) {
      raise_message(PyExc_ValueError, fmt::format("unknown parse limit {}", key_text));
      return std::nullopt;
    }
    result.*field = number;
  }
  return result;
}

}  // namespace qmd::python
