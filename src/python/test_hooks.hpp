// Hidden functions that development installs add to the module (QMD_PYTHON_TEST_HOOKS), so that
// tests reach what no public call reaches yet. Release builds add nothing.
#pragma once

#include <Python.h>

namespace qmd::document {
struct OpenedDocument;
}  // namespace qmd::document

namespace qmd::python {

// Adds the hooks, neither listed in __all__ nor part of the documented order; true when the
// build has none.
bool add_test_hooks(PyObject* module);

// Whether the exports and listings of the calling thread answer with their compact JSON text
// read by json.loads instead of the objects built from their records: only inside
// `_with_text_results_for_tests`.
bool text_results_of_thread();

#ifdef QMD_PYTHON_TEST_HOOKS
// The opened document a Document holds; null with a Python error set when it is none.
const document::OpenedDocument* opened_state(PyObject* document);
// The hooks that read a Document's model records (model_test_hooks.cpp).
PyObject* chart_entries(PyObject*, PyObject* document);
PyObject* body_drawing_items(PyObject*, PyObject* document);
PyObject* body_drawing_sizes(PyObject*, PyObject* document);
#endif

}  // namespace qmd::python
