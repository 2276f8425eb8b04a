// The module's seven exception classes, made once per process by the interpreter's exception
// factory, and the raising helpers shared by every method.
#pragma once

#include <Python.h>

#include <string_view>

#include "docx_document/engine_error.hpp"

namespace qmd::python {

// The binding speaks the engine's vocabulary throughout.
using namespace qmd::document;

enum class ModuleException : uint8_t {
  DocxError,
  ParseError,
  EditError,
  UnsupportedEditError,
  LayoutError,
  RenderError,
  ExportError,
  Count,
};

struct ModuleExceptionInfo {
  const char* name;          // the attribute name in the module
  const char* qualified;     // "_quillmere_docx.Name"
  ModuleException base;      // Count for Exception
  const char* doc;
};

const ModuleExceptionInfo& module_exception_info(ModuleException e);

// Borrowed; made on first use. nullptr with the error set when it cannot be made.
PyObject* module_exception(ModuleException e);

// The Python class an engine failure is raised as (borrowed), or nullptr with the error set.
PyObject* exception_class(ExceptionClass c);

// Sets `type(message)` as the current error; always gives nullptr for a `return`.
PyObject* raise_message(PyObject* type, std::string_view message);

}  // namespace qmd::python
