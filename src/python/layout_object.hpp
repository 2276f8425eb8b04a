// The Python Layout around one layout record: made only by Document.layout.
#pragma once

#include <Python.h>

#include "docx_document/layout_call.hpp"

namespace qmd::python {

// A new Layout object holding `value`; nullptr with the error set.
PyObject* new_layout_object(document::LayoutRecord value);

}  // namespace qmd::python
