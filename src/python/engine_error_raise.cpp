#include "python/engine_error_raise.hpp"

#include "python/exceptions.hpp"
#include "python/json_bridge.hpp"
#include "python/py_ref.hpp"

namespace qmd::python {

namespace {

// The refusal as {"code","target","message"}, set as `failure` on the raised ExportError. A
// failure of this step leaves the exception without the attribute; it is never what the caller
// sees.
void attach_export_failure(const engine_error::ExportRefused& refused) {
  PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  if (value) {
    std::string text = "{\"code\":";
    append_json_string(text, export_refusal_code_name(refused.code));
    text += ",\"target\":";
    text += refused.target_json ? *refused.target_json : "null";
    text += ",\"message\":";
    append_json_string(text, refused.message);
    text += '}';
    PyRef failure = json_loads_text(JsonWriteResult(std::move(text)));
    if (!failure || PyObject_SetAttrString(value, "failure", failure.get()) != 0) PyErr_Clear();
  }
  PyErr_Restore(type, value, traceback);
}

}  // namespace

PyObject* raise_engine_error(const EngineError& error) {
  PyObject* type = exception_class(engine_error_exception(error));
  if (!type) return nullptr;
  raise_message(type, engine_error_display(error));
  if (const auto* refused = std::get_if<engine_error::ExportRefused>(&error.kind)) {
    attach_export_failure(*refused);
  }
  return nullptr;
}

}  // namespace qmd::python
