#include "python/test_hooks.hpp"

#ifdef QMD_PYTHON_TEST_HOOKS

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "python/engine_error_raise.hpp"
#include "python/entry_guard.hpp"
#include "python/exceptions.hpp"
#include "python/json_bridge.hpp"
#include "python/parse_limits_dict.hpp"
#include "python/py_ref.hpp"

namespace qmd::python {

namespace {

// The record a `limits` value (None or a dict) reads as, as {key: value} in field order.
PyObject* parse_limits(PyObject*, PyObject* limits) {
  if (limits != Py_None && !PyDict_Check(limits)) {
    return raise_message(PyExc_TypeError, "limits must be None or a dict");
  }
  auto read = read_parse_limits(limits);
  if (!read) return nullptr;
  PyRef out = PyRef::steal(PyDict_New());
  if (!out) return nullptr;
  for (const auto& f : docx_parse::kParseLimitFields) {
    PyRef value = PyRef::steal(PyLong_FromUnsignedLongLong((*read).*(f.field)));
    const std::string key(f.key);
    if (!value || PyDict_SetItemString(out.get(), key.c_str(), value.get()) != 0) return nullptr;
  }
  return out.release();
}

// Raises a sample failure of the module boundary, chosen by name.
PyObject* raise_sample(PyObject*, PyObject* name_object) {
  const char* utf8 = PyUnicode_Check(name_object)
                         ? PyUnicode_AsUTF8AndSize(name_object, nullptr)
                         : nullptr;
  if (!utf8) return raise_message(PyExc_TypeError, "the sample's name must be a str");
  const std::string_view name(utf8);
  using namespace engine_error;
  if (name == "Package")
    return raise_engine_error({Package{docx_parse::container_error("not a zip archive")}});
  if (name == "ParagraphNotFound") return raise_engine_error({ParagraphNotFound{"\"ab\""}});
  if (name == "NotPlainParagraph") return raise_engine_error({NotPlainParagraph{"\"ab\""}});
  if (name == "StoryEdit") return raise_engine_error({StoryEdit{{"story refused"}}});
  if (name == "RenderPixelCap") return raise_engine_error({RenderPixelCap{16777216, 5000, 4000}});
  if (name == "LayoutInput") return raise_engine_error({LayoutInput{2, "columns"}});
  if (name == "InvalidInput")
    return raise_engine_error({InvalidInput{"image relationship id is empty"}});
  if (name == "ExportRefused") {
    return raise_engine_error({ExportRefused{ExportRefusalCode::InvalidOptions, std::nullopt,
                                             "maxBlocks must be at least 1"}});
  }
  if (name == "ExportRefusedWithTarget") {
    return raise_engine_error({ExportRefused{ExportRefusalCode::StaleDocument,
                                             R"({"story":"body","block":2})", "say \"x\"\n"}});
  }
  if (name == "JsonWriterFailure") {
    return json_loads_text(make_err(JsonWriteFailure{"number is not finite", 0, 0})).release();
  }
  if (name == "JsonWriterFailureAt") {
    return json_loads_text(make_err(JsonWriteFailure{"bad text", 3, 7})).release();
  }
  if (name == "JsonText")
    return json_loads_text(std::string(R"({"b":1,"a":[true,null]})")).release();
  if (name == "bad_alloc") throw std::bad_alloc();
  if (name == "bad_alloc_without_gil") {
    without_gil([] { throw std::bad_alloc(); });
    Py_RETURN_NONE;
  }
  if (name == "logic_error") throw std::logic_error("broken invariant");
  return raise_message(PyExc_ValueError, "unknown sample");
}

#define QMD_HOOK(name, f, flags)                                                           \
  PyMethodDef {                                                                            \
    name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(guard_binary<f>)), \
        flags, nullptr                                                                     \
  }

PyMethodDef kHooks[] = {
    QMD_HOOK("_parse_limits_for_tests", parse_limits, METH_O),
    QMD_HOOK("_raise_sample_for_tests", raise_sample, METH_O),
};

}  // namespace

bool add_test_hooks(PyObject* module) {
  for (PyMethodDef& def : kHooks) {
    PyRef function = PyRef::steal(PyCFunction_NewEx(&def, module, nullptr));
    if (!function || PyModule_AddObjectRef(module, def.ml_name, function.get()) != 0)
      return false;
  }
  return true;
}

}  // namespace qmd::python

#else

namespace qmd::python {
bool add_test_hooks(PyObject*) { return true; }
}  // namespace qmd::python

#endif
