#include "python/shared_key_dicts.hpp"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "python/py_ref.hpp"

namespace qmd::python {

namespace {

struct KeyTemplate {
  std::vector<PyObject*> keys;  // owned
  PyObject* dict;               // owned
};

// Only read and grown with the interpreter lock held.
std::vector<KeyTemplate>& key_templates() {
  static auto* made = new std::vector<KeyTemplate>();  // never freed: its dictionaries live on
  return *made;
}

bool same_key_list(const std::vector<PyObject*>& held, std::span<PyObject* const> keys) {
  return std::equal(held.begin(), held.end(), keys.begin(), keys.end(), [](PyObject* a, PyObject* b) {
    return a == b || PyUnicode_Compare(a, b) == 0;
  });
}

PyRef plain_key_dict(std::span<PyObject* const> keys) {
  PyRef dict = PyRef::steal(PyDict_New());
  if (!dict) return dict;
  for (PyObject* key : keys) {
    if (PyDict_SetItem(dict.get(), key, Py_None) != 0) return PyRef();
  }
  return dict;
}

// The attribute dictionary of the first instance of a class of its own, whose attributes are the
// keys in order: the class's table takes each key as it is set. Null, with no error set, when a
// key is not an attribute name that an instance dictionary holds (a dunder may be the class's).
PyRef instance_key_dict(std::span<PyObject* const> keys) {
  for (PyObject* key : keys) {
    if (!PyUnicode_Check(key) || PyUnicode_GetLength(key) < 1 || PyUnicode_ReadChar(key, 0) == '_') return PyRef();
  }
  PyRef members = PyRef::steal(PyDict_New());
  if (!members) return PyRef();
  PyRef type = PyRef::steal(PyObject_CallFunction(reinterpret_cast<PyObject*>(&PyType_Type), "s()O",
                                                  "structured_record", members.get()));
  if (!type) return PyRef();
  PyRef first = PyRef::steal(PyObject_CallNoArgs(type.get()));
  if (!first) return PyRef();
  for (PyObject* key : keys) {
    if (PyObject_SetAttr(first.get(), key, Py_None) != 0) return PyRef();
  }
  // Each instance made after the first lowers the room the class's table keeps for keys it does
  // not hold yet (down to one key's), and with it the values each copy allocates: more instances
  // than the most keys such a table takes leave it at its least.
  for (int i = 0; i < 40; ++i) {
    if (!PyRef::steal(PyObject_CallNoArgs(type.get()))) return PyRef();
  }
  return PyRef::steal(PyObject_GenericGetDict(first.get(), nullptr));
}

Py_ssize_t copy_size_of(PyObject* dict) {
  const PyRef copy = PyRef::steal(PyDict_Copy(dict));
  if (!copy) return -1;
  const PyRef size = PyRef::steal(PyObject_CallMethod(copy.get(), "__sizeof__", nullptr));
  return size ? PyLong_AsSsize_t(size.get()) : -1;
}

// Whether a copy of `dict` holds exactly `keys`, in order, each bound to None.
bool copy_holds_keys_in_order(PyObject* dict, std::span<PyObject* const> keys) {
  const PyRef copy = PyRef::steal(PyDict_Copy(dict));
  if (!copy || PyDict_Size(copy.get()) != static_cast<Py_ssize_t>(keys.size())) return false;
  Py_ssize_t at = 0;
  PyObject* key = nullptr;
  PyObject* value = nullptr;
  for (size_t i = 0; PyDict_Next(copy.get(), &at, &key, &value); ++i) {
    if (value != Py_None || PyUnicode_Compare(key, keys[i]) != 0) return false;
  }
  return true;
}

// The shared dictionary when its copies are the smaller, else the plain one.
PyRef key_template_of(std::span<PyObject* const> keys) {
  PyRef plain = plain_key_dict(keys);
  if (!plain) return plain;
  PyRef shared = instance_key_dict(keys);
  if (!shared || !copy_holds_keys_in_order(shared.get(), keys)) {
    // Any failure of the shared road leaves the plain dictionary, which holds the same.
    PyErr_Clear();
    return plain;
  }
  const Py_ssize_t shared_size = copy_size_of(shared.get());
  const Py_ssize_t plain_size = copy_size_of(plain.get());
  if (shared_size < 0 || plain_size < 0) {
    PyErr_Clear();
    return plain;
  }
  return shared_size < plain_size ? std::move(shared) : std::move(plain);
}

}  // namespace

PyObject* shared_key_template(std::span<PyObject* const> keys) {
  std::vector<KeyTemplate>& templates = key_templates();
  for (const KeyTemplate& made : templates) {
    if (same_key_list(made.keys, keys)) return made.dict;
  }
  PyRef dict = key_template_of(keys);
  if (!dict) return nullptr;
  // Making it ran the interpreter, which may have let another thread make the same meanwhile.
  for (const KeyTemplate& made : templates) {
    if (same_key_list(made.keys, keys)) return made.dict;
  }
  templates.push_back(KeyTemplate{{keys.begin(), keys.end()}, dict.get()});
  for (PyObject* key : keys) Py_INCREF(key);
  return dict.release();
}

}  // namespace qmd::python
