#pragma once

#include <Python.h>

namespace qmd::python {

// The definition the module binds into its builtin function (it lives for the process).
PyMethodDef* render_docx_markdown_def();

}  // namespace qmd::python
