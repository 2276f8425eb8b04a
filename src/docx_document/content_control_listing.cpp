#include "docx_document/content_control_listing.hpp"

#include <vector>

#include "docx_document/document_save.hpp"
#include "docx_document/markdown_rendering.hpp"
#include "docx_source/part_index.hpp"

namespace qmd::document {

Result<listing::ContentControlListing, EngineError> list_document_control_records(
    const OpenedDocument& state, const listing::ListingOptions& options, const listing::ContentControlQuery* query,
    ExportRoad road) {
  QMD_TRY_ASSIGN(std::vector<opc::PackageEntry> entries, inflated_entries(state.package_entries));
  const bool needs_session = listing::listing_needs_session(entries);
  source::PackagePartIndex index = source::package_part_index(std::move(entries));
  auto listed = road == ExportRoad::current
                    ? listing::read_content_controls(state.model, std::move(index), options, query, needs_session)
                    : listing::read_content_controls_reference(model_copy(state), index, options, query);
  if (!listed.ok()) {
    if (const auto* refused = std::get_if<structured::ExportFailure>(&listed.error())) return make_err(export_refusal(*refused));
    const auto& failed = std::get<listing::SessionFailure>(listed.error());
    return make_err(EngineError{engine_error::StoryEdit{edit::StoryEditError{edit::story_edit::InvalidUpdate{failed.message}}}});
  }
  return std::move(listed).value();
}

Result<std::string, EngineError> list_document_controls(const OpenedDocument& state,
                                                        const listing::ListingOptions& options,
                                                        const listing::ContentControlQuery* query, ExportRoad road) {
  QMD_TRY_ASSIGN(const listing::ContentControlListing listed, list_document_control_records(state, options, query, road));
  return listing::write_listing(listed);
}

}  // namespace qmd::document
