// The nine read-only view classes as Python objects. An object holds its view: a paragraph or a
// run the model's record, shared; the others their view record by shared immutable reference.
// Every property builds new Python values from it, so two reads give distinct objects with
// equal content.
#pragma once

#include <Python.h>

#include <memory>
#include <vector>

#include "docx_document/views.hpp"
#include "python/module_classes.hpp"

namespace qmd::python {

// The binding speaks the engine's vocabulary throughout.
using namespace qmd::document;

// A new object of the view's class holding `view`; nullptr with the error set on failure.
PyObject* new_view_object(ParagraphView view);
template <class View>
PyObject* new_view_object(std::shared_ptr<const View> view);

// A new list of new view objects, in order.
PyObject* new_view_list(std::vector<ParagraphView> views);
// The same for the paragraph records, each view sharing its record.
PyObject* new_paragraph_view_list(
    const std::vector<const json::Shared<docx::Paragraph>*>& records);
template <class View>
PyObject* new_view_list(const std::vector<std::shared_ptr<const View>>& views);

}  // namespace qmd::python
