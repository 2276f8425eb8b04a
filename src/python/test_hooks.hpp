// Hidden functions that development installs add to the module (QMD_PYTHON_TEST_HOOKS), so that
// tests reach what no public call reaches yet. Release builds add nothing.
#pragma once

#include <Python.h>

namespace qmd::python {

// Adds the hooks, neither listed in __all__ nor part of the documented order; true when the
// build has none.
bool add_test_hooks(PyObject* module);

}  // namespace qmd::python
