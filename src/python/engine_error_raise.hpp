// Turns an engine failure into the Python exception it is raised as. Called only once the
// interpreter lock is back.
#pragma once

#include <Python.h>

#include "python/core/engine_error.hpp"

namespace qmd::python {

// Always gives nullptr, for a `return`.
PyObject* raise_engine_error(const EngineError& error);

}  // namespace qmd::python
