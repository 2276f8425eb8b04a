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
//
// A copy allocates a value slot for each key the class's table holds and each it still has room
// for, and each instance made lowers that room by one (down to one slot; a table made full by its
// keys keeps none). `before` instances are made before the keys are set and `after` after them:
// made just enough before, the keys fill the table and a copy allocates their slots alone (at 50,000
// paragraphs a structured result has 700,000 dictionaries, each one slot smaller); made after, the
// room ends at its least, one slot, whatever the interpreter's table starts with.
PyRef instance_key_dict(std::span<PyObject* const> keys, Py_ssize_t before, Py_ssize_t after) {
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
  for (Py_ssize_t i = 0; i < before; ++i) {
    if (!PyRef::steal(PyObject_CallNoArgs(type.get()))) return PyRef();
  }
  for (PyObject* key : keys) {
    if (PyObject_SetAttr(first.get(), key, Py_None) != 0) return PyRef();
  }
  for (Py_ssize_t i = 0; i < after; ++i) {
    if (!PyRef::steal(PyObject_CallNoArgs(type.get()))) return PyRef();
  }
  return PyRef::steal(PyObject_GenericGetDict(first.get(), nullptr));
}

Py_ssize_t size_of(PyObject* dict) {
  const PyRef size = PyRef::steal(PyObject_CallMethod(dict, "__sizeof__", nullptr));
  return size ? PyLong_AsSsize_t(size.get()) : -1;
}

Py_ssize_t copy_size_of(PyObject* dict) {
  const PyRef copy = PyRef::steal(PyDict_Copy(dict));
  return copy ? size_of(copy.get()) : -1;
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

// The keys a class's shared table holds at most, less the room its first instance takes: made
// this many instances before the keys, a table of the interpreter's usual size is left with room
// for exactly the keys.
constexpr Py_ssize_t kInstanceTableRoom = 29;
// More instances than the most keys such a table takes leave its room at its least.
constexpr Py_ssize_t kInstancesToLeastRoom = 40;

// The dictionary whose copies are the smallest of those the interpreter's shared tables give and a
// plain one.
PyRef key_template_of(std::span<PyObject* const> keys) {
  PyRef best = plain_key_dict(keys);
  if (!best) return best;
  Py_ssize_t best_size = copy_size_of(best.get());
  if (best_size < 0) {
    PyErr_Clear();
    return best;
  }
  // A copy with a slot for each key and none more cannot be beaten: the next road is not tried.
  const PyRef empty = PyRef::steal(PyDict_New());
  const Py_ssize_t least = empty ? size_of(empty.get()) : -1;
  if (least < 0) {
    PyErr_Clear();
    return best;
  }
  const Py_ssize_t key_count = static_cast<Py_ssize_t>(keys.size());
  const std::pair<Py_ssize_t, Py_ssize_t> roads[] = {{std::max<Py_ssize_t>(0, kInstanceTableRoom - key_count), 0},
                                                     {0, kInstancesToLeastRoom}};
  for (const auto& [before, after] : roads) {
    PyRef shared = instance_key_dict(keys, before, after);
    const Py_ssize_t size = shared && copy_holds_keys_in_order(shared.get(), keys) ? copy_size_of(shared.get()) : -1;
    if (size < 0) {
      // Any failure of a shared road leaves the dictionaries found before, which hold the same.
      PyErr_Clear();
      continue;
    }
    if (size < best_size) {
      best = std::move(shared);
      best_size = size;
    }
    if (best_size <= least + key_count * static_cast<Py_ssize_t>(sizeof(PyObject*))) break;
  }
  return best;
}

PyObject* key_template(std::span<PyObject* const> keys, bool bounded) {
  std::vector<KeyTemplate>& templates = key_templates();
  for (const KeyTemplate& made : templates) {
    if (same_key_list(made.keys, keys)) return made.dict;
  }
  if (bounded && templates.size() >= kMostKeyTemplates) return nullptr;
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

}  // namespace

PyObject* shared_key_template(std::span<PyObject* const> keys) { return key_template(keys, false); }

PyObject* bounded_key_template(std::span<PyObject* const> keys) { return key_template(keys, true); }

}  // namespace qmd::python
