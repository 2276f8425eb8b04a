#include "python/document_exports.hpp"

#include <utility>

#include "base/freed_memory.hpp"
#include "docx_document/content_control_listing.hpp"
#include "python/document.hpp"
#include "python/engine_error_raise.hpp"
#include "python/entry_guard.hpp"
#include "python/json_bridge.hpp"
#include "python/markdown_objects.hpp"
#include "python/module_classes.hpp"
#include "python/record_objects.hpp"
#include "python/test_hooks.hpp"

namespace qmd::python {

namespace {

const OpenedDocument& state_of(PyObject* self) { return *payload_of<DocumentRecord>(self).state; }

// The engine's compact JSON text of a result read by json.loads, which the tests hold the objects
// built from the records against.
PyObject* text_result(Result<std::string, EngineError> made) {
  if (!made.ok()) return raise_engine_error(made.error());
  return json_loads_text(JsonWriteResult(std::move(made).value())).release();
}

}  // namespace

// The engine work runs without the interpreter lock; the result's objects are then built from
// its record under the lock, never written into JSON text and read back.
template <ExportEntry Entry>
PyObject* run_export(PyObject* self, const structured_export::ExportRequest& request) {
  const OpenedDocument& state = state_of(self);
  if (text_results_of_thread()) return text_result(without_gil([&] { return Entry(state, request); }));
  if constexpr (Entry == &document::export_markdown) {
    auto parts = without_gil([&]() -> Result<MarkdownParts, EngineError> {
      QMD_TRY_ASSIGN(markdown::MarkdownResult rendered, document::export_markdown_result(state, request));
      release_freed_memory();
      return markdown_parts(std::move(rendered));
    });
    if (!parts.ok()) return raise_engine_error(parts.error());
    return markdown_objects(parts.value()).release();
  } else {
    auto content = without_gil([&] {
      auto made = document::export_structured_content(state, request);
      release_freed_memory();
      return made;
    });
    if (!content.ok()) return raise_engine_error(content.error());
    return structured_content_objects(std::move(content).value()).release();
  }
}

template PyObject* run_export<&document::export_structured>(PyObject*, const structured_export::ExportRequest&);
template PyObject* run_export<&document::export_markdown>(PyObject*, const structured_export::ExportRequest&);

PyObject* list_controls(PyObject* self, const listing::ListingOptions& options,
                        const listing::ContentControlQuery* query) {
  const OpenedDocument& state = state_of(self);
  if (text_results_of_thread())
    return text_result(without_gil([&] { return document::list_document_controls(state, options, query); }));
  auto listed = without_gil([&] { return document::list_document_control_records(state, options, query); });
  if (!listed.ok()) return raise_engine_error(listed.error());
  return control_listing_objects(std::move(listed).value()).release();
}

}  // namespace qmd::python
