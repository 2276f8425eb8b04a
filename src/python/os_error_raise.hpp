// File failures of the path arguments as OSError(errno or None, text, path); the interpreter
// picks the subclass that belongs to the number.
#pragma once

#include <Python.h>

#include "docx_document/file_io.hpp"

namespace qmd::python {

// The binding speaks the engine's vocabulary throughout.
using namespace qmd::document;

// Always gives nullptr, for a `return`.
PyObject* raise_file_error(const FileError& error, PyObject* path_text);

}  // namespace qmd::python
