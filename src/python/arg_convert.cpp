/*
 * Converts one bound argument at a time from a Python object to a C++ value, and reports a refusal
 * as a Python exception and a false result. The named converters pass their failures through
 * fail_argument, which attaches the argument's name to the exception already set; u64_value leaves
 * its error bare for the caller to reword or drop. A null value means the argument was left out,
 * and the optional converters turn it into a fallback or an empty result. Text and bytes come out
 * as views into the Python object, so that object must outlive them.
 */
#include "python/arg_convert.hpp"

#include <fmt/format.h>

#include <limits>

#include "python/exceptions.hpp"
#include "python/process_once.hpp"

namespace qmd::python {

namespace {

// Runs while an error message is being built, so its own failures are cleared and answered with
// "object" instead of replacing the refusal being raised.
std::string type_name(PyObject* obj) {
  PyRef name = PyRef::steal(PyType_GetName(Py_TYPE(obj)));
  if (!name) {
    PyErr_Clear();
    return "object";
  }
  Py_ssize_t len = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(name.get(), &len);
  if (!utf8) {
    PyErr_Clear();
    return "object";
  }
  return std::string(utf8, static_cast<size_t>(len));
}

// NumPy's boolean scalar, recognised without importing NumPy.
bool is_numpy_bool(PyObject* value) {
  PyTypeObject* type = Py_TYPE(value);
  PyRef module =
      PyRef::steal(PyObject_GetAttrString(reinterpret_cast<PyObject*>(type), "__module__"));
  // A type without a readable "__module__" is simply not NumPy's; the lookup error is cleared so
  // that the caller can raise its own.
  if (!module) {
    PyErr_Clear();
    return false;
  }
  const char* module_name =
      PyUnicode_Check(module.get()) ? PyUnicode_AsUTF8AndSize(module.get(), nullptr) : nullptr;
  if (!module_name) {
    PyErr_Clear();
    return false;
  }
  const std::string name = type_name(value);
  // Both names are accepted because NumPy 2 calls the type "bool" where earlier releases call it
  // "bool_". The module test keeps apart other types of the same name.
  return std::string_view(module_name) == "numpy" && (name == "bool_" || name == "bool");
}

// Holds the class found by the first successful import, so later refusals need not import it
// again.
ProcessOnce g_sequence_class;

// collections.abc.Sequence's name, for the refusal of a non-sequence.
PyObject* sequence_class() {
  return g_sequence_class.get([]() -> PyObject* {
    PyRef abc = PyRef::steal(PyImport_ImportModule("collections.abc"));
    if (!abc) return nullptr;
    return PyObject_GetAttrString(abc.get(), "Sequence");
  });
}

}  // namespace

PyObject* raise_not_instance(PyObject* given, std::string_view expected) {
  // None is shown as a value, not as its type: "'None' is not an instance of 'str'" where an int
  // gives "'int' object is not an instance of 'str'".
  if (given == Py_None) {
    return raise_message(PyExc_TypeError,
                         fmt::format("'None' is not an instance of '{}'", expected));
  }
  return raise_message(PyExc_TypeError, fmt::format("'{}' object is not an instance of '{}'",
                                                    type_name(given), expected));
}

void add_argument_note(std::string_view argument) {
  PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
  // The error is taken out of the thread state first, because add_note is a Python call and must
  // not run with an exception set. With no error pending there is nothing to annotate.
  PyErr_Fetch(&type, &value, &traceback);
  if (!type) return;
  // A fetched error may still be a class with a bare message; normalizing makes the instance on
  // which add_note can be called.
  PyErr_NormalizeException(&type, &value, &traceback);
  if (value) {
    const std::string note = fmt::format("while processing '{}'", argument);
    PyRef done = PyRef::steal(PyObject_CallMethod(value, "add_note", "s", note.c_str()));
    // A note that cannot be added must not replace the error it belongs to.
    if (!done) PyErr_Clear();
  }
  // Puts the error back and hands over the three references, so none is released here.
  PyErr_Restore(type, value, traceback);
}

bool fail_argument(std::string_view argument) {
  add_argument_note(argument);
  return false;
}

bool bytes_arg(PyObject* value, std::string_view name, std::string_view& out) {
  if (!PyBytes_Check(value)) {
    raise_not_instance(value, "bytes");
    return fail_argument(name);
  }
  char* data = nullptr;
  Py_ssize_t len = 0;
  if (PyBytes_AsStringAndSize(value, &data, &len) != 0) return fail_argument(name);
  out = std::string_view(data, static_cast<size_t>(len));
  return true;
}

bool str_arg(PyObject* value, std::string_view name, std::string_view& out) {
  if (!PyUnicode_Check(value)) {
    raise_not_instance(value, "str");
    return fail_argument(name);
  }
  Py_ssize_t len = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(value, &len);
  // Fails for a str holding a lone surrogate, which has no UTF-8 form. The interpreter's
  // UnicodeEncodeError stays set and gets the note.
  if (!utf8) return fail_argument(name);
  out = std::string_view(utf8, static_cast<size_t>(len));
  return true;
}

bool optional_str_arg(PyObject* value, std::string_view name,
                      std::optional<std::string_view>& out) {
  // Cleared first, so a failed conversion does not leave an earlier text behind.
  out.reset();
  if (!value || value == Py_None) return true;
  std::string_view text;
  if (!str_arg(value, name, text)) return false;
  out = text;
  return true;
}

bool bool_arg(PyObject* value, std::string_view name, bool fallback, bool& out) {
  if (!value) {
    out = fallback;
    return true;
  }
  if (PyBool_Check(value)) {
    out = value == Py_True;
    return true;
  }
  if (is_numpy_bool(value)) {
    // The truth test can itself fail with -1, which must not be read as true.
    const int truth = PyObject_IsTrue(value);
    if (truth < 0) return fail_argument(name);
    out = truth != 0;
    return true;
  }
  // No truthiness is applied: 1, 0 or a non-empty str is refused like any other object that is not
  // a boolean.
  raise_not_instance(value, "bool");
  return fail_argument(name);
}

bool u32_arg(PyObject* value, std::string_view name, uint32_t fallback, uint32_t& out) {
  if (!value) {
    out = fallback;
    return true;
  }
  const long long wide = PyLong_AsLongLong(value);
  // -1 is both the error mark and a legal result, so the pending error decides. A real -1 goes on
  // to the range check and is refused there.
  if (wide == -1 && PyErr_Occurred()) return fail_argument(name);
  // Compared in 64 bits before narrowing: 4294967295 passes, while 4294967296 would otherwise wrap
  // to 0.
  if (wide < 0 || wide > static_cast<long long>(std::numeric_limits<uint32_t>::max())) {
    raise_message(PyExc_OverflowError, "out of range integral type conversion attempted");
    return fail_argument(name);
  }
  out = static_cast<uint32_t>(wide);
  return true;
}

bool u64_value(PyObject* value, uint64_t& out) {
  PyRef index;
  if (!PyLong_Check(value)) {
    index = PyRef::steal(PyNumber_Index(value));
    if (!index) return false;
    // From here value borrows from index, which lives until the function returns.
    value = index.get();
  }
  const unsigned long long v = PyLong_AsUnsignedLongLong(value);
  // The error mark equals 2^64-1, itself a legal value, so the result counts as a failure only
  // when an error is pending.
  if (v == static_cast<unsigned long long>(-1) && PyErr_Occurred()) return false;
  out = v;
  return true;
}

bool optional_dict_arg(PyObject* value, std::string_view name) {
  if (!value || value == Py_None || PyDict_Check(value)) return true;
  raise_not_instance(value, "dict");
  return fail_argument(name);
}

bool path_arg(PyObject* value, std::string_view name, PathArg& out) {
  // Accepts a str, bytes or an object with __fspath__. A bytes result passes this step and is
  // refused by the str check below.
  PyRef fs = PyRef::steal(PyOS_FSPath(value));
  if (!fs) return fail_argument(name);
  if (!PyUnicode_Check(fs.get())) {
    raise_not_instance(fs.get(), "str");
    return fail_argument(name);
  }
  PyRef encoded = PyRef::steal(PyUnicode_EncodeFSDefault(fs.get()));
  if (!encoded) return fail_argument(name);
  char* data = nullptr;
  Py_ssize_t len = 0;
  if (PyBytes_AsStringAndSize(encoded.get(), &data, &len) != 0) return fail_argument(name);
  out.encoded.assign(data, static_cast<size_t>(len));
  // Moved last, after the encoding has been made from it. The str is kept because an OSError shows
  // the path as Python text, not as encoded bytes.
  out.text = std::move(fs);
  return true;
}

bool stories_arg(PyObject* value, std::string_view name,
                 std::optional<std::vector<std::string>>& out) {
  out.reset();
  if (!value || value == Py_None) return true;
  // Tested before the sequence check, which a str would pass and then be split into one-letter
  // names.
  if (PyUnicode_Check(value)) {
    raise_message(PyExc_TypeError, "a str cannot be taken as a list of story names");
    return fail_argument(name);
  }
  if (!PySequence_Check(value)) {
    PyObject* sequence = sequence_class();
    if (!sequence) return fail_argument(name);
    PyRef expected = PyRef::steal(PyType_GetName(reinterpret_cast<PyTypeObject*>(sequence)));
    const char* expected_name =
        expected ? PyUnicode_AsUTF8AndSize(expected.get(), nullptr) : nullptr;
    if (!expected_name) return fail_argument(name);
    raise_not_instance(value, expected_name);
    return fail_argument(name);
  }
  PyRef iterator = PyRef::steal(PyObject_GetIter(value));
  if (!iterator) return fail_argument(name);
  std::vector<std::string> names;
  // A null item ends the loop both at the end of the sequence and on an error; the PyErr_Occurred
  // test after it tells them apart.
  while (PyRef item = PyRef::steal(PyIter_Next(iterator.get()))) {
    std::string_view text;
    if (!str_arg(item.get(), name, text)) return false;
    // Copied at once, since the view dies with the item at the end of this pass.
    names.emplace_back(text);
  }
  if (PyErr_Occurred()) return fail_argument(name);
  // Assigned only after the whole sequence was read. An empty sequence gives an engaged, empty
  // list, which is not the same as no selection.
  out = std::move(names);
  return true;
}

}  // namespace qmd::python
