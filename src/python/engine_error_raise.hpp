// Turns an engine failure into the Python exception it is raised as. Called only once the
// interpreter lock is back.
#pragma once

#include <Python.h>

#include "docx_document/engine_error.hpp"

namespace qmd::python {

// The binding speaks the engine's vocabulary throughout.
using namespace qmd::document;

// Always gives nullptr, for a `return`.
PyObject* raise_engine_error(const EngineError& error);

}  // namespace qmd::python
