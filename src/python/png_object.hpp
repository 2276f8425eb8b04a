// The Python Png around one rendered page: made only by Document.render_png.
#pragma once

#include <Python.h>

#include "docx_document/render_call.hpp"

namespace qmd::python {

// A new Png object holding `value`; nullptr with the error set.
PyObject* new_png_object(document::RenderedPng value);

}  // namespace qmd::python
