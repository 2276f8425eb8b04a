/*
 * Splits a rendered Markdown result and joins it again as one Python dict. The Markdown and the
 * anchors are taken out before the remainder is written as JSON; later that remainder is parsed
 * and the two are set on the dict it gives.
 */
#include "python/markdown_objects.hpp"

#include <utility>

#include "docx_document/markdown_rendering.hpp"
#include "python/record_objects.hpp"
#include "python/result_objects.hpp"

namespace qmd::python {

namespace {

bool put(PyObject* dict, const char* key, PyRef value) {
  if (!value) return false;
  const PyRef k = PyRef::steal(PyUnicode_InternFromString(key));
  return k && PyDict_SetItem(dict, k.get(), value.get()) == 0;
}

}  // namespace

MarkdownParts markdown_parts(markdown::MarkdownResult result) {
  MarkdownParts parts;
  // exchange leaves a definite empty value behind, which the JSON written below relies on.
  parts.markdown = std::exchange(result.markdown, std::string());
  parts.anchors = std::exchange(result.anchors, {});
  parts.rest = document::markdown_result_json(result);
  return parts;
}

PyRef markdown_objects(const MarkdownParts& parts) {
  const CollectorPause paused;
  PyRef result = result_objects(parts.rest);
  if (!result) return {};
  const std::string& markdown = parts.markdown;
  // Setting a key the dict already holds replaces the value and keeps the key's place.
  if (!put(result.get(), "markdown",
           PyRef::steal(PyUnicode_DecodeUTF8(markdown.data(), static_cast<Py_ssize_t>(markdown.size()), nullptr))) ||
      !put(result.get(), "anchors", markdown_anchor_objects(parts.anchors))) {
    return {};
  }
  return result;
}

}  // namespace qmd::python
