// The engine calls behind Document's exports and content-control listings, compiled apart from
// the rest of the Document type: their results are the costliest records the binding builds.
#pragma once

#include <Python.h>

#include <string>

#include "base/result.hpp"
#include "control_listing/control_listing.hpp"
#include "docx_document/engine_error.hpp"
#include "docx_document/structured_export_call.hpp"

namespace qmd::document {
struct OpenedDocument;
}  // namespace qmd::document

namespace qmd::python {

// Both exports' compact JSON text, which the tests read through json.loads beside the objects;
// only which engine entry runs differs.
using ExportEntry = Result<std::string, document::EngineError> (*)(const document::OpenedDocument&,
                                                        const structured_export::ExportRequest&);

// The work runs without the interpreter lock; the result's objects are then built from its
// record under the lock, never written into JSON text and read back.
template <ExportEntry Entry>
PyObject* run_export(PyObject* self, const structured_export::ExportRequest& request);
extern template PyObject* run_export<&document::export_structured>(PyObject*, const structured_export::ExportRequest&);
extern template PyObject* run_export<&document::export_markdown>(PyObject*, const structured_export::ExportRequest&);

PyObject* list_controls(PyObject* self, const listing::ListingOptions& options,
                        const listing::ContentControlQuery* query);

}  // namespace qmd::python
