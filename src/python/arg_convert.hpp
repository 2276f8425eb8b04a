// Conversion of bound arguments to the engine's types. Every converter that takes a name adds
// the note "while processing '{name}'" to its error, whatever the error's class; each gives
// false with the Python error set on failure.
#pragma once

#include <Python.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "python/py_ref.hpp"

namespace qmd::python {

// TypeError "'{type}' object is not an instance of '{expected}'" ("'None' is not an instance
// of '{expected}'" for None). Always gives nullptr.
PyObject* raise_not_instance(PyObject* given, std::string_view expected);

// Adds the argument note to the current error.
void add_argument_note(std::string_view argument);

// Sets the note and gives false, for `return fail_argument(name);` after raising.
bool fail_argument(std::string_view argument);

// A bytes object (or a subclass); the view borrows from `value`.
bool bytes_arg(PyObject* value, std::string_view name, std::string_view& out);

// A str (or a subclass) as UTF-8; the view borrows from `value`.
bool str_arg(PyObject* value, std::string_view name, std::string_view& out);
// None (or left out) gives no text.
bool optional_str_arg(PyObject* value, std::string_view name,
                      std::optional<std::string_view>& out);

// A bool, or a NumPy boolean scalar; left out gives `fallback`.
bool bool_arg(PyObject* value, std::string_view name, bool fallback, bool& out);

// An integer read through the signed 64-bit conversion, then fitted to 0..UINT32_MAX; left out
// gives `fallback`.
bool u32_arg(PyObject* value, std::string_view name, uint32_t fallback, uint32_t& out);

// An int (bool included) or an object with __index__, in 0..2^64-1, with the interpreter's own
// errors and no note.
bool u64_value(PyObject* value, uint64_t& out);

// None, or a dict (or a subclass).
bool optional_dict_arg(PyObject* value, std::string_view name);

// A path argument: os.fspath, which must give a str, encoded with the file-system encoding.
struct PathArg {
  PyRef text;           // the path as a str, for OSError
  std::string encoded;  // the bytes handed to the operating system
};
bool path_arg(PyObject* value, std::string_view name, PathArg& out);

// None (or left out) gives no selection; a str is refused; any sequence gives its items, each
// a str.
bool stories_arg(PyObject* value, std::string_view name,
                 std::optional<std::vector<std::string>>& out);

}  // namespace qmd::python
