// The Python objects of a described record, built straight from the record by walking its JSON
// description (the records a paragraph holds many of by hand, to the same description), with no
// JSON text in between. The objects are the ones `json.loads` gives of the record's compact text
// (the text writers of json/record_engine.cpp are its twin): dictionaries in the text's key
// order, with the members the writers leave out left out; a number the text spells with a
// fraction or an exponent a float and any other an int; each key and name one shared str per
// result (interned), and equal short strings (a story's id, a paragraph's id) mostly one str too.
// result_objects builds the same from the text, and the differential tests check the two
// against json.loads. Needs the interpreter lock throughout.
#pragma once

#include <Python.h>

#include <vector>

#include "control_listing/control_records.hpp"
#include "markdown/markdown_render.hpp"
#include "python/py_ref.hpp"
#include "structured/content.hpp"

namespace qmd::python {

// Null with the Python error set when building failed. The record is used up: each of a
// structured result's top-level blocks is let go once its objects are built, so that the records
// and the objects are not held whole at once; a listing's controls go when the call ends.
PyRef structured_content_objects(structured::DocxStructuredContent&& content);
PyRef control_listing_objects(listing::ContentControlListing&& listing);

// The "anchors" list of a Markdown export, built the same way from its blocks' anchors, the i-th
// with the marker "docx-export:{i}".
PyRef markdown_anchor_objects(const markdown::AnchorChunks& anchors);

}  // namespace qmd::python
