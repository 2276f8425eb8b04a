// The engine side of `list_content_controls` and `find_content_controls`: the listing of the
// document's content controls, as records or as compact JSON text, on a copy of its model.
#pragma once

#include <string>

#include "base/result.hpp"
#include "control_listing/control_listing.hpp"
#include "docx_document/engine_error.hpp"

namespace qmd::document {

struct OpenedDocument;

// Runs without the interpreter lock. Seeding and session failures are edit errors; the
// listing's refusals are ExportRefused.
Result<listing::ContentControlListing, EngineError> list_document_control_records(
    const OpenedDocument& state, const listing::ListingOptions& options, const listing::ContentControlQuery* query);
Result<std::string, EngineError> list_document_controls(const OpenedDocument& state,
                                                        const listing::ListingOptions& options,
                                                        const listing::ContentControlQuery* query);

}  // namespace qmd::document
