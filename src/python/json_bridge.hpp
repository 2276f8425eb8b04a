// Dictionaries cross the boundary as JSON text, through the interpreter's own json module,
// imported anew on every use so that a replaced entry in sys.modules is honoured. All of these
// need the interpreter lock; each gives a null reference with the Python error set on failure.
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "python/py_ref.hpp"

namespace qmd::python {

// What an engine JSON writer gives: the text, or its failure with a position (0, 0 when the
// failure has none).
struct JsonWriteFailure {
  std::string message;
  uint64_t line = 0;
  uint64_t column = 0;
};
using JsonWriteResult = Result<std::string, JsonWriteFailure>;

PyRef import_json_module();

// Gets `name` from `module` and calls it with `args` (consumed) and no keywords.
PyRef call_module_function(PyObject* module, const char* name, PyRef args);

// `module.loads(text)`.
PyRef json_loads_with_module(PyObject* json_module, std::string_view text);

// A writer failure raises DocxError without importing json; text goes through `json.loads`.
PyRef json_loads_text(const JsonWriteResult& written);

// `module.dumps(obj)` with the module's default settings. Document.layout writes the same text
// for plain values itself (plain_json_text.hpp, its twin, held to the same bytes by a test).
PyRef json_dumps_object(PyObject* json_module, PyObject* obj);

// Appends `text` as a JSON string literal.
void append_json_string(std::string& out, std::string_view text);

}  // namespace qmd::python
