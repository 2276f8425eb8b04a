#include "docx_document/content_control_listing.hpp"

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "docx_document/document_save.hpp"
#include "docx_document/markdown_rendering.hpp"
#include "docx_source/part_index.hpp"

namespace qmd::document {

namespace {

// The entries the listing's part index is made of, and whether the listing needs a session. The
// index keeps the story parts and their relationship parts alone, which the story entries hold
// with the same bytes, so once the answer is known the rest of the package is not inflated.
struct ListingEntries {
  std::vector<opc::PackageEntry> entries;
  bool needs_session = true;
  // The main part left uninflated: no entry holds "sdt", so the seeding, if the listing seeds at
  // all, reads that part again only for a raw block's tree.
  bool main_left = false;
};

Result<ListingEntries, EngineError> listing_entries(const OpenedDocument& state) {
  ListingEntries out;
  std::optional<EngineError> failure;
  bool found_here = false;
  std::call_once(state.listing_scan.once, [&] {
    auto all = inflated_entries(state.package_entries);
    if (!all.ok()) {
      failure = std::move(all).error();
      return;
    }
    out.entries = std::move(all).value();
    out.needs_session = listing::listing_needs_session(out.entries);
    state.listing_scan.needs_session = out.needs_session;
    found_here = true;
  });
  if (failure) return make_err(std::move(*failure));
  if (found_here) return out;
  if (state.listing_scan.needs_session) {
    out.needs_session = *state.listing_scan.needs_session;
    std::optional<size_t> controls_free_main;
    if (!out.needs_session && state.main_part_controls) controls_free_main = state.main_part_controls->entry;
    QMD_TRY_ASSIGN(out.entries, inflated_story_entries(state.package_entries, controls_free_main));
    out.main_left = controls_free_main.has_value();
    return out;
  }
  QMD_TRY_ASSIGN(out.entries, inflated_entries(state.package_entries));
  out.needs_session = listing::listing_needs_session(out.entries);
  return out;
}

}  // namespace

Result<listing::ContentControlListing, EngineError> list_document_control_records(
    const OpenedDocument& state, const listing::ListingOptions& options, const listing::ContentControlQuery* query) {
  QMD_TRY_ASSIGN(ListingEntries read, listing_entries(state));
  const bool needs_session = read.needs_session;
  source::PackagePartIndex index = source::package_part_index(std::move(read.entries));
  if (read.main_left) index.bytes_again = stored_part_bytes(state.package_entries);
  auto listed = listing::read_content_controls(state.model, std::move(index), options, query, needs_session);
  if (!listed.ok()) {
    if (const auto* refused = std::get_if<structured::ExportFailure>(&listed.error())) return make_err(export_refusal(*refused));
    const auto& failed = std::get<listing::SessionFailure>(listed.error());
    return make_err(EngineError{engine_error::StoryEdit{edit::StoryEditError{edit::story_edit::InvalidUpdate{failed.message}}}});
  }
  return std::move(listed).value();
}

Result<std::string, EngineError> list_document_controls(const OpenedDocument& state,
                                                        const listing::ListingOptions& options,
                                                        const listing::ContentControlQuery* query) {
  QMD_TRY_ASSIGN(const listing::ContentControlListing listed, list_document_control_records(state, options, query));
  return listing::write_listing(listed);
}

}  // namespace qmd::document
