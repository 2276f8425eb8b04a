// Module start-up: one execution step that fills the module, in a fixed order, with
// __version__, the 13 classes, the 7 exception classes, render_docx_markdown and the two pixmap
// caps, each also listed in __all__.
#include <Python.h>

#include "python/arg_convert.hpp"
#include "python/entry_guard.hpp"
#include "python/exceptions.hpp"
#include "python/markdown_function.hpp"
#include "python/module_classes.hpp"
#include "python/py_ref.hpp"
#include "python/test_hooks.hpp"

namespace qmd::python {

namespace {

constexpr long kMaxPixmapDim = 16384;
// 16777216 pixels. A square of kMaxPixmapDim on each side would hold 16 times as many, so neither
// cap implies the other.
constexpr long kMaxPixmapPixels = 4096L * 4096L;

// Appends `name` to the module's __all__ (made empty when the module has none yet) and sets the
// attribute. Steals `value`.
bool add(PyObject* module, const char* name, PyRef value) {
  // Callers pass a freshly made object unchecked; when making it failed, its error is still set
  // and is reported from here.
  if (!value) return false;
  PyRef all = PyRef::steal(PyObject_GetAttrString(module, "__all__"));
  if (!all) {
    // Only a missing attribute means that the list has yet to be made; any other error is passed
    // on.
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return false;
    PyErr_Clear();
    all = PyRef::steal(PyList_New(0));
    if (!all || PyObject_SetAttrString(module, "__all__", all.get()) != 0) return false;
  }
  if (!PyList_Check(all.get())) {
    PyErr_SetString(PyExc_TypeError, "__all__ must be a list");
    return false;
  }
  PyRef text = PyRef::steal(PyUnicode_FromString(name));
  if (!text || PyList_Append(all.get(), text.get()) != 0) return false;
  return PyObject_SetAttrString(module, name, value.get()) == 0;
}


// Stops at the first failure with -1 and the Python error set, which makes the import fail.
int exec_module(PyObject* module) {
  if (!PyModule_Check(module)) {
    raise_not_instance(module, "PyModule");
    return -1;
  }
  if (!add(module, "__version__", PyRef::steal(PyUnicode_FromString("0.2.0")))) return -1;

  for (size_t i = 0; i < static_cast<size_t>(ModuleClass::Count); ++i) {
    const auto c = static_cast<ModuleClass>(i);
    PyObject* type = reinterpret_cast<PyObject*>(module_class(c));
    if (!type || !add(module, module_class_name(c), PyRef::borrow(type))) return -1;
  }
  for (size_t i = 0; i < static_cast<size_t>(ModuleException::Count); ++i) {
    const auto e = static_cast<ModuleException>(i);
    // The reference is borrowed, so add is given one of its own through PyRef::borrow.
    PyObject* type = module_exception(e);
    if (!type || !add(module, module_exception_info(e).name, PyRef::borrow(type))) return -1;
  }

  PyRef module_name = PyRef::steal(PyModule_GetNameObject(module));
  if (!module_name) return -1;
  PyMethodDef* def = render_docx_markdown_def();
  // The function object keeps a pointer to `def`, so the definition must outlive it. The module
  // becomes the function's self, and the name its __module__.
  if (!add(module, def->ml_name, PyRef::steal(PyCFunction_NewEx(def, module, module_name.get()))))
    return -1;

  if (!add(module, "MAX_PIXMAP_DIM", PyRef::steal(PyLong_FromLong(kMaxPixmapDim)))) return -1;
  if (!add(module, "MAX_PIXMAP_PIXELS", PyRef::steal(PyLong_FromLong(kMaxPixmapPixels))))
    return -1;
  if (!add_test_hooks(module)) return -1;
  return 0;
}

int guarded_exec(PyObject* module) noexcept {
  return guarded<int>(-1, [&] { return exec_module(module); });
}

// The zero entry ends the table; the interpreter reads slots until it meets it.
PyModuleDef_Slot kSlots[] = {{Py_mod_exec, reinterpret_cast<void*>(guarded_exec)},
                             {0, nullptr}};

// The 0 is the size of the per-module state: there is none, and what the classes share is held for
// the process.
PyModuleDef kModuleDef = {PyModuleDef_HEAD_INIT, "_quillmere_docx", "", 0, nullptr, kSlots,
                          nullptr, nullptr, nullptr};

}  // namespace

}  // namespace qmd::python

// Gives back only the definition. The import machinery then creates the module from it and runs
// the exec slot, so nothing is filled in yet when this returns.
PyMODINIT_FUNC PyInit__quillmere_docx() { return PyModuleDef_Init(&qmd::python::kModuleDef); }
