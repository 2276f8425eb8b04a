/*
 * Carries values between C++ and Python as JSON text by calling the interpreter's json module.
 * Both directions take the same path: the one argument is packed into a tuple, then loads or dumps
 * is looked up by name and called. A null reference from any step means the Python error is
 * already set, so each caller just hands it on.
 */
#include "python/json_bridge.hpp"

#include "json/text_writer.hpp"

#include <fmt/format.h>

#include "python/exceptions.hpp"

namespace qmd::python {

namespace {

PyRef one_tuple(PyRef item) {
  // Lets json_loads_with_module pass str_from's result unchecked: a null item comes out as a null
  // tuple, its error untouched.
  if (!item) return {};
  PyRef tuple = PyRef::steal(PyTuple_New(1));
  if (!tuple) return {};
  // PyTuple_SetItem steals the item's reference.
  if (PyTuple_SetItem(tuple.get(), 0, item.release()) != 0) return {};
  return tuple;
}

PyRef str_from(std::string_view text) {
  return PyRef::steal(
      PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
}

}  // namespace

PyRef import_json_module() {
  PyRef name = PyRef::steal(PyUnicode_FromString("json"));
  if (!name) return {};
  return PyRef::steal(PyImport_Import(name.get()));
}

PyRef call_module_function(PyObject* module, const char* name, PyRef args) {
  PyRef function = PyRef::steal(PyObject_GetAttrString(module, name));
  if (!function) return {};
  return PyRef::steal(PyObject_Call(function.get(), args.get(), nullptr));
}

PyRef json_loads_with_module(PyObject* json_module, std::string_view text) {
  PyRef args = one_tuple(str_from(text));
  if (!args) return {};
  return call_module_function(json_module, "loads", std::move(args));
}

PyRef json_loads_text(const JsonWriteResult& written) {
  if (!written.ok()) {
    const auto& f = written.error();
    PyObject* docx_error = module_exception(ModuleException::DocxError);
    if (!docx_error) return {};
    raise_message(docx_error, f.line != 0 ? fmt::format("{} at line {} column {}", f.message,
                                                        f.line, f.column)
                                          : f.message);
    return {};
  }
  PyRef json = import_json_module();
  if (!json) return {};
  return json_loads_with_module(json.get(), written.value());
}

PyRef json_dumps_object(PyObject* json_module, PyObject* obj) {
  PyRef args = one_tuple(PyRef::borrow(obj));
  if (!args) return {};
  return call_module_function(json_module, "dumps", std::move(args));
}

void append_json_string(std::string& out, std::string_view text) {
  json::TextSink sink{out};
  json::write_string(sink, text);
}

}  // namespace qmd::python
