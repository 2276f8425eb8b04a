/*
 * Makes the module's exception classes on demand and turns C++ failures into the interpreter's
 * current error. The enum's value indexes both a table of names, docs and bases and a slot that
 * holds the class once made, so enum, table and slots must keep one order. An engine failure's
 * class is mapped to one of these or to a builtin, and raise_message then sets it with its text.
 * Every function here that makes or raises something needs the interpreter lock.
 */
#include "python/exceptions.hpp"

#include <array>

#include "python/entry_guard.hpp"
#include "python/process_once.hpp"
#include "python/py_ref.hpp"

namespace qmd::python {

namespace {

constexpr size_t kCount = static_cast<size_t>(ModuleException::Count);

// In the order the module adds them; each comes after its base.
constexpr std::array<ModuleExceptionInfo, kCount> kExceptions{{
    {"DocxError", "_quillmere_docx.DocxError", ModuleException::Count,
     "Base class for every error raised by the engine."},
    {"ParseError", "_quillmere_docx.ParseError", ModuleException::DocxError,
     "The document could not be read."},
    {"EditError", "_quillmere_docx.EditError", ModuleException::DocxError,
     "The engine rejected an edit."},
    {"UnsupportedEditError", "_quillmere_docx.UnsupportedEditError", ModuleException::EditError,
     "The engine cannot rewrite this paragraph yet."},
    {"LayoutError", "_quillmere_docx.LayoutError", ModuleException::DocxError,
     "Pagination or display-list construction failed."},
    {"RenderError", "_quillmere_docx.RenderError", ModuleException::DocxError,
     "Rasterization failed or exceeded a resource limit."},
    {"ExportError", "_quillmere_docx.ExportError", ModuleException::DocxError,
     "The engine refused a structured export's or a content-control listing's options."},
}};

std::array<ProcessOnce, kCount> g_exceptions;

}  // namespace

const ModuleExceptionInfo& module_exception_info(ModuleException e) {
  return kExceptions[static_cast<size_t>(e)];
}

PyObject* module_exception(ModuleException e) {
  const auto& info = module_exception_info(e);
  return g_exceptions[static_cast<size_t>(e)].get([&]() -> PyObject* {
    PyObject* base = PyExc_Exception;
    // Count marks a class that derives straight from Exception. Otherwise the base is made first:
    // UnsupportedEditError asks for EditError, which asks for DocxError, each through its own
    // slot.
    if (info.base != ModuleException::Count) {
      base = module_exception(info.base);
      if (!base) return nullptr;
    }
    return PyErr_NewExceptionWithDoc(info.qualified, info.doc, base, nullptr);
  });
}

PyObject* exception_class(ExceptionClass c) {
  switch (c) {
    case ExceptionClass::ParseError: return module_exception(ModuleException::ParseError);
    case ExceptionClass::EditError: return module_exception(ModuleException::EditError);
    case ExceptionClass::UnsupportedEditError:
      return module_exception(ModuleException::UnsupportedEditError);
    case ExceptionClass::LayoutError: return module_exception(ModuleException::LayoutError);
    case ExceptionClass::RenderError: return module_exception(ModuleException::RenderError);
    case ExceptionClass::ExportError: return module_exception(ModuleException::ExportError);
    case ExceptionClass::KeyError: return PyExc_KeyError;
    case ExceptionClass::ValueError: return PyExc_ValueError;
  }
  // Reached only by a value outside the cases above. The error must be set, since callers take
  // nullptr to mean that one is.
  PyErr_SetString(PyExc_SystemError, "unknown exception class");
  return nullptr;
}

PyObject* raise_message(PyObject* type, std::string_view message) {
  PyRef text = PyRef::steal(
      PyUnicode_FromStringAndSize(message.data(), static_cast<Py_ssize_t>(message.size())));
  // If the text cannot be made, for instance from invalid UTF-8, that error stays set in place of
  // `type`.
  if (text) PyErr_SetObject(type, text.get());
  return nullptr;
}

void raise_from_current_exception() noexcept {
  try {
    // Rethrows the exception being handled, so this may only be called inside a catch block.
    // bad_alloc is caught first because it is itself a std::exception.
    throw;
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& e) {
    PyErr_Format(PyExc_SystemError, "internal error in _quillmere_docx: %s", e.what());
  } catch (...) {
    PyErr_SetString(PyExc_SystemError, "internal error in _quillmere_docx");
  }
}

}  // namespace qmd::python
