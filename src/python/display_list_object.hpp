// The Python DisplayList around one display list value: made by DisplayList.from_json and, for
// each access, by Layout.display_list.
#pragma once

#include <Python.h>

#include "display_list/display_page.hpp"

namespace qmd::python {

// A new DisplayList object holding its own copy of `value`; nullptr with the error set.
PyObject* new_display_list_object(display::DisplayList value);

}  // namespace qmd::python
