// Dictionaries of a fixed key list whose copies share one key table, as the attribute
// dictionaries of a class's instances share their class's. A copy (PyDict_Copy) of such a
// dictionary allocates its values alone: about half the room of a dictionary with a table of its
// own, and less to copy, free and fault in. It is a dict like any other: the same keys in the same
// order, and setting, adding and deleting keys behave as on any dictionary (the interpreter gives
// one its own table when a change needs it), so callers of a result cannot tell.
#pragma once

#include <Python.h>

#include <cstddef>
#include <span>

namespace qmd::python {

// A dictionary holding each of `keys` (strs, in this order) bound to None, made once per process
// for the key list, whose copies share its table; a plain dictionary of the same keys where the
// interpreter's shared tables would make copies no smaller. Borrowed, for the process's life:
// copy it, never change it. Null with the Python error set.
PyObject* shared_key_template(std::span<PyObject* const> keys);

// The same for a key list that a record's members decide (a description's record with the members
// its writer leaves out left out), of which a process may meet many: null with no error set, once
// the process holds kMostKeyTemplates templates and none of them is for `keys`.
constexpr size_t kMostKeyTemplates = 512;
PyObject* bounded_key_template(std::span<PyObject* const> keys);

}  // namespace qmd::python
