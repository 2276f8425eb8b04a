/*
 * Turns a failed file operation into a raised OSError by calling the exception class with three
 * arguments.
 */
#include "python/os_error_raise.hpp"

#include "python/py_ref.hpp"

namespace qmd::python {

PyObject* raise_file_error(const FileError& error, PyObject* path_text) {
  // An absent number becomes None, which leaves the plain OSError class.
  PyRef number = error.error_number ? PyRef::steal(PyLong_FromLong(*error.error_number))
                                    : PyRef::borrow(Py_None);
  PyRef text = PyRef::steal(PyUnicode_FromStringAndSize(
      error.text.data(), static_cast<Py_ssize_t>(error.text.size())));
  if (!number || !text) return nullptr;
  PyRef args = PyRef::steal(PyTuple_Pack(3, number.get(), text.get(), path_text));
  if (!args) return nullptr;
  // OSError's constructor chooses the subclass (FileNotFoundError, ...) from the number.
  PyRef exception = PyRef::steal(PyObject_Call(PyExc_OSError, args.get(), nullptr));
  if (!exception) return nullptr;
  // Raised under the instance's own type, since the constructor may have returned a subclass of
  // OSError.
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.get())), exception.get());
  return nullptr;
}

}  // namespace qmd::python
