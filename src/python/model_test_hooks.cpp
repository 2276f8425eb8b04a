// The test hooks that read a Document's model records: apart from test_hooks.cpp, since the
// records' codecs are most of a unit's compile and that unit was near the tree's limit.
#include "python/test_hooks.hpp"

#ifdef QMD_PYTHON_TEST_HOOKS

#include <optional>
#include <string>
#include <variant>

#include "docx_document/opened_document.hpp"
#include "docx_model/chart_json.hpp"
#include "docx_model/chart.hpp"
#include "docx_model/drawing_image.hpp"
#include "docx_model/drawing_shape.hpp"
#include "docx_model/story_content_json.hpp"
#include "python/json_bridge.hpp"
#include "python/py_ref.hpp"

namespace qmd::python {

using document::OpenedDocument;

namespace {

// Calls `visit` with each drawing, shape, rule, chart and kept drawing among the run items of the
// body's own paragraphs, in document order.
template <class Visit>
void for_each_body_drawing(const OpenedDocument& state, Visit visit) {
  for (const docx::BlockContent& block : state.model.package.document.content) {
    const auto* paragraph = std::get_if<json::Shared<docx::Paragraph>>(&block);
    if (!paragraph) continue;
    for (const docx::ParagraphContentItem& item : (*paragraph)->content) {
      const auto* node = std::get_if<docx::InlineNode>(&item);
      const auto* run = node ? std::get_if<docx::Run>(node) : nullptr;
      if (!run) continue;
      for (const docx::RunContent& content : run->content) {
        if (std::holds_alternative<docx::DrawingItem>(content) || std::holds_alternative<docx::ShapeItem>(content) ||
            std::holds_alternative<docx::HorizontalRuleItem>(content) ||
            std::holds_alternative<docx::ChartRunItem>(content) || std::holds_alternative<docx::OpaqueDrawingItem>(content))
          visit(content);
      }
    }
  }
}

// A list with one item per drawing of the body: `make` gives each one's new reference.
template <class Make>
PyObject* body_drawing_list(PyObject* document, Make make) {
  const OpenedDocument* state = opened_state(document);
  if (!state) return nullptr;
  PyRef list = PyRef::steal(PyList_New(0));
  if (!list) return nullptr;
  bool failed = false;
  for_each_body_drawing(*state, [&](const docx::RunContent& content) {
    if (failed) return;
    PyRef item = PyRef::steal(make(content));
    failed = !item || PyList_Append(list.get(), item.get()) != 0;
  });
  return failed ? nullptr : list.release();
}

}  // namespace

// The chart entries of a Document's model as their JSON form: [[key, chart], ...], a slot
// without a value as None.
PyObject* chart_entries(PyObject*, PyObject* document) {
  const OpenedDocument* state = opened_state(document);
  if (!state) return nullptr;
  return json_loads_text(json::to_json_text(state->model.package.chart_entries)).release();
}

// The compact JSON of each drawing of the body: a list of str.
PyObject* body_drawing_items(PyObject*, PyObject* document) {
  return body_drawing_list(document, [](const docx::RunContent& content) {
    const std::string text = json::to_json_text(content);
    return PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
  });
}

// The item type and size in EMU of each drawing of the body, (type, width, height), a size
// unknown as None: what a caller placing the drawings asks of them first.
PyObject* body_drawing_sizes(PyObject*, PyObject* document) {
  return body_drawing_list(document, [](const docx::RunContent& content) -> PyObject* {
    std::optional<docx::ImageSize> size;
    const char* type = "opaqueDrawing";
    if (const auto* d = std::get_if<docx::DrawingItem>(&content)) {
      type = "drawing";
      size = d->image->size;
    } else if (const auto* s = std::get_if<docx::ShapeItem>(&content)) {
      type = "shape";
      size = s->shape->size;
    } else if (const auto* c = std::get_if<docx::ChartRunItem>(&content)) {
      type = "chart";
      size = c->chart->size;
    } else if (std::holds_alternative<docx::HorizontalRuleItem>(content)) {
      type = "horizontalRule";
    }
    if (!size) return Py_BuildValue("(sOO)", type, Py_None, Py_None);
    return Py_BuildValue("(sdd)", type, size->width, size->height);
  });
}

}  // namespace qmd::python

#endif
