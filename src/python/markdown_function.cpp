// The module function render_docx_markdown: structured content a caller already holds, rendered
// without a Document.
#include "python/markdown_function.hpp"

#include <array>

#include "docx_document/markdown_rendering.hpp"
#include "python/arg_binder.hpp"
#include "python/arg_convert.hpp"
#include "python/engine_error_raise.hpp"
#include "python/entry_guard.hpp"
#include "python/exceptions.hpp"
#include "python/json_bridge.hpp"
#include "python/result_objects.hpp"

namespace qmd::python {

namespace {

constexpr const char kDoc[] =
    QMD_DOC("render_docx_markdown(content, *, max_bytes=8388608)",
            "Render structured content (an `export_structured` dict) as Markdown.");

// The content leaves Python through json.dumps, is read by the engine and rendered, and comes back
// as objects. Content that dumps rejects raises dumps' own error.
PyObject* render_docx_markdown(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                               PyObject* kwnames) {
  static const Signature sig("", kDoc);
  std::array<PyObject*, 2> a;
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  uint32_t max_bytes = 0;
  // The same default stands in kDoc's signature; change both together.
  if (!u32_arg(a[1], "max_bytes", 8388608, max_bytes)) return nullptr;
  PyRef json = import_json_module();
  if (!json) return nullptr;
  PyRef content_text = json_dumps_object(json.get(), a[0]);
  if (!content_text) return nullptr;
  // dumps writes ASCII escapes, so its text is read as it is.
  Py_ssize_t size = 0;
  // The pointer is into content_text's own buffer, so content_text must stay alive until the
  // content has been read.
  const char* utf8 = PyUnicode_AsUTF8AndSize(content_text.get(), &size);
  if (!utf8) return nullptr;
  auto content = read_markdown_content(std::string_view(utf8, static_cast<size_t>(size)));
  content_text = PyRef();
  if (!content) return raise_engine_error(content.error());
  // No Python object may be touched in here; the lambda uses only C++ values.
  auto rendered = without_gil([&] { return render_markdown(*content, max_bytes); });
  if (!rendered) return raise_engine_error(rendered.error());
  return result_objects(markdown_result_json(*rendered)).release();
}

// PyCFunction takes two arguments and this function four, hence the cast through void (*)(). The
// flags tell the interpreter the real signature, so the two must change together.
PyMethodDef kDef = {
    "render_docx_markdown",
    reinterpret_cast<PyCFunction>(
        reinterpret_cast<void (*)()>(guard_fastcall<render_docx_markdown>)),
    METH_FASTCALL | METH_KEYWORDS, kDoc};

}  // namespace

PyMethodDef* render_docx_markdown_def() { return &kDef; }

}  // namespace qmd::python
