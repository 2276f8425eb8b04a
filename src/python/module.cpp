// Module start-up. (Skeleton: only __version__ until the module surface lands.)
#include <Python.h>

namespace {

int exec_module(PyObject* module) {
  return PyModule_AddStringConstant(module, "__version__", "0.2.0");
}

PyModuleDef_Slot kSlots[] = {{Py_mod_exec, reinterpret_cast<void*>(exec_module)}, {0, nullptr}};

PyModuleDef kModuleDef = {PyModuleDef_HEAD_INIT, "_quillmere_docx", "", 0, nullptr, kSlots,
                          nullptr, nullptr, nullptr};

}  // namespace

PyMODINIT_FUNC PyInit__quillmere_docx() { return PyModuleDef_Init(&kModuleDef); }
