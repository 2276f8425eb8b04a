// The `limits` dictionary of the opening methods, read into ParseLimits.
#pragma once

#include <Python.h>

#include <optional>

#include "opc/parse_limits.hpp"

namespace qmd::python {

// `limits` is nullptr (left out), None or a dict, as the caller has checked. Gives nothing,
// with the Python error set, at the first item refused; its errors carry no argument note.
std::optional<opc::ParseLimits> read_parse_limits(PyObject* limits);

}  // namespace qmd::python
