#include "python/markdown_objects.hpp"

#include <utility>
#include <variant>

#include "docx_document/markdown_rendering.hpp"
#include "json/record.hpp"
#include "python/result_objects.hpp"
#include "structured/content_json.hpp"

namespace qmd::python {

namespace {

bool built_directly(const structured::Anchor& anchor) {
  return std::holds_alternative<structured::ParagraphAnchor>(anchor) ||
         std::holds_alternative<structured::TableAnchor>(anchor);
}

PyRef text_object(const std::string& text) {
  return PyRef::steal(PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr));
}

// One str per key and kind for the whole result, as result_objects shares its keys.
struct Names {
  PyRef markdown = PyRef::steal(PyUnicode_InternFromString("markdown"));
  PyRef anchors = PyRef::steal(PyUnicode_InternFromString("anchors"));
  PyRef marker = PyRef::steal(PyUnicode_InternFromString("marker"));
  PyRef anchor = PyRef::steal(PyUnicode_InternFromString("anchor"));
  PyRef kind = PyRef::steal(PyUnicode_InternFromString("kind"));
  PyRef story = PyRef::steal(PyUnicode_InternFromString("story"));
  PyRef para_id = PyRef::steal(PyUnicode_InternFromString("paraId"));
  PyRef table_index = PyRef::steal(PyUnicode_InternFromString("tableIndex"));
  PyRef paragraph = PyRef::steal(PyUnicode_InternFromString("paragraph"));
  PyRef table = PyRef::steal(PyUnicode_InternFromString("table"));
  bool ok() const {
    return markdown && anchors && marker && anchor && kind && story && para_id && table_index && paragraph && table;
  }
};

bool put(PyObject* dict, const PyRef& key, PyRef value) {
  return value && PyDict_SetItem(dict, key.get(), value.get()) == 0;
}

// The story ids of the anchors: nearly all name the one story just named before, so its str is
// shared (str objects are immutable).
class StoryTexts {
 public:
  PyRef of(const std::string& story) {
    if (!last_ || story != last_bytes_) {
      last_ = text_object(story);
      if (!last_) return {};
      last_bytes_ = story;
    }
    return PyRef::borrow(last_.get());
  }

 private:
  PyRef last_;
  std::string last_bytes_;
};

// The anchor's dictionary in the order its text gives: the kind first, then the record's fields.
PyRef anchor_object(const Names& names, StoryTexts& stories, const structured::Anchor& anchor, const std::string& text) {
  if (!built_directly(anchor)) return result_objects(text);
  PyRef dict = PyRef::steal(PyDict_New());
  if (!dict) return {};
  if (const auto* paragraph = std::get_if<structured::ParagraphAnchor>(&anchor)) {
    if (!put(dict.get(), names.kind, PyRef::borrow(names.paragraph.get())) ||
        !put(dict.get(), names.story, stories.of(paragraph->story)) ||
        !put(dict.get(), names.para_id, text_object(paragraph->para_id)))
      return {};
    return dict;
  }
  const auto& table = std::get<structured::TableAnchor>(anchor);
  if (!put(dict.get(), names.kind, PyRef::borrow(names.table.get())) ||
      !put(dict.get(), names.story, stories.of(table.story)) ||
      !put(dict.get(), names.table_index, PyRef::steal(PyLong_FromUnsignedLong(table.table_index))))
    return {};
  return dict;
}

PyRef build(const MarkdownParts& parts) {
  PyRef result = result_objects(parts.rest);
  if (!result) return {};
  const Names names;
  if (!names.ok()) return {};
  if (!put(result.get(), names.markdown, text_object(parts.markdown))) return {};
  PyRef anchors = PyRef::steal(PyList_New(static_cast<Py_ssize_t>(parts.anchors.size())));
  if (!anchors) return {};
  StoryTexts stories;
  for (size_t i = 0; i < parts.anchors.size(); ++i) {
    const structured::MarkdownAnchor& a = parts.anchors[i];
    PyRef item = PyRef::steal(PyDict_New());
    if (!item || !put(item.get(), names.marker, text_object(a.marker)) ||
        !put(item.get(), names.anchor, anchor_object(names, stories, a.anchor, parts.anchor_texts[i])))
      return {};
    if (PyList_SetItem(anchors.get(), static_cast<Py_ssize_t>(i), item.release()) != 0) return {};
  }
  if (!put(result.get(), names.anchors, std::move(anchors))) return {};
  return result;
}

}  // namespace

MarkdownParts markdown_parts(markdown::MarkdownResult result) {
  MarkdownParts parts;
  parts.markdown = std::exchange(result.markdown, std::string());
  parts.anchors = std::exchange(result.anchors, {});
  parts.anchor_texts.resize(parts.anchors.size());
  for (size_t i = 0; i < parts.anchors.size(); ++i) {
    if (!built_directly(parts.anchors[i].anchor)) parts.anchor_texts[i] = json::to_json_text(parts.anchors[i].anchor);
  }
  parts.rest = document::markdown_result_json(result);
  return parts;
}

PyRef markdown_objects(const MarkdownParts& parts) {
  const CollectorPause paused;
  return build(parts);
}

}  // namespace qmd::python
