// The objects of a Markdown export, made from its record rather than from its whole JSON text:
// the Markdown itself and the anchors are built straight from the record (the anchors as
// record_objects builds a structured export's), and only the rest (the diagnostics, the
// truncation flag) goes through its compact text and result_objects. The objects are the ones
// json.loads gives of the whole result's text, in the same key order; the Markdown, most of a
// result, is never escaped into text and read back.
#pragma once

#include <Python.h>

#include <string>
#include <vector>

#include "markdown/markdown_render.hpp"
#include "python/py_ref.hpp"

namespace qmd::python {

struct MarkdownParts {
  std::string markdown;
  markdown::AnchorChunks anchors;  // in the order of their markers
  // The result's text with an empty Markdown and no anchors.
  std::string rest;
};

// Plain C++: runs without the interpreter lock.
MarkdownParts markdown_parts(markdown::MarkdownResult result);

// Needs the interpreter lock; null with the Python error set when building failed.
PyRef markdown_objects(const MarkdownParts& parts);

}  // namespace qmd::python
