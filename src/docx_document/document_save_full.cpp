// The full rewrite of a document from its model, beside the patching save of document_save.cpp:
// it copies the whole package into the writer's request, which the patching road never does.
#include "docx_document/document_save.hpp"

#include <new>
#include <string_view>
#include <utility>

#include "base/ascii.hpp"
#include "docx_source/part_index.hpp"
#include "opc/part_names.hpp"
#include "docx_write/save_driver.hpp"
#include "docx_write/save_request.hpp"

namespace qmd::document {

namespace {

// An absent list and a present but empty one both come out as an empty vector, so the request
// carries no trace of which it was.
template <class T>
std::vector<T> copy_or_empty(const std::optional<std::vector<T>>& list) {
  return list ? *list : std::vector<T>{};
}

// Builds the writer's input from copies. The restoration and the moves below touch only the local
// body, so the opened document keeps its own identities and content.
docx::SaveRequest save_request(const OpenedDocument& document, const SaveOptions& options) {
  const docx::DocumentPackage& package = document.model.package;
  docx::ParsedDocumentBody body = package.document;
  if (!document.synthetic_identities.empty()) restore_source_identities(body.content, document.synthetic_identities);

  docx::SaveRequest request;
  // The sections are taken after the restoration, so that they share the restored blocks.
  request.body.sections = working_sections(body);
  // Moving the content has to wait until the sections are built, because they are derived from the
  // body and a moved-from body no longer holds its blocks.
  request.body.content = std::move(body.content);
  request.body.final_section_properties = std::move(body.final_section_properties);
  request.body.custom_root_bindings = std::move(body.custom_root_bindings);
  request.body.comments = std::move(body.comments);
  request.determinism_seed = document.source_sha256;
  // Only an absent time falls back to the document's timestamp; a present value is passed on
  // unchecked, even an empty string.
  request.now = options.now.value_or(document.timestamp);
  request.header_entries = copy_or_empty(package.header_entries);
  request.footer_entries = copy_or_empty(package.footer_entries);
  request.footnotes = copy_or_empty(package.footnotes);
  request.endnotes = copy_or_empty(package.endnotes);
  request.footnote_separators = copy_or_empty(package.footnote_separators);
  request.endnote_separators = copy_or_empty(package.endnote_separators);
  request.relationship_entries = package.relationship_entries;
  request.numbering = package.numbering;
  if (options.modified_by && !options.modified_by->empty()) request.modified_by = options.modified_by;
  request.update_modified_date = options.update_modified_date;
  return request;
}

}  // namespace

// Keeps the package order, so entry i of the result is entry i of the package. The first entry
// that cannot be inflated ends the work, and no partial list is returned.
Result<std::vector<opc::PackageEntry>, EngineError> inflated_entries(const opc::StoredPackage& package) {
  std::vector<opc::PackageEntry> entries;
  entries.reserve(package.size());
  for (size_t i = 0; i < package.size(); ++i) {
    auto bytes = package.inflate(i);
    if (!bytes.ok()) return make_err(EngineError{engine_error::Package{std::move(bytes).error()}});
    entries.push_back(opc::PackageEntry{package[i].name, std::move(bytes).value()});
  }
  return entries;
}

namespace {

// The index must mean the same entry in the package and in the caller's list. On failure the entry
// keeps the bytes it had.
Status<EngineError> inflate_into(const opc::StoredPackage& package, size_t i, opc::PackageEntry& entry) {
  auto bytes = package.inflate(i);
  if (!bytes.ok()) return make_err(EngineError{engine_error::Package{std::move(bytes).error()}});
  entry.bytes = std::move(bytes).value();
  return Ok{};
}

// Letter case is ignored, so a name ending in ".RELS" counts too. The length test comes first
// because for a shorter name the subtraction would wrap around and substr would throw.
bool is_relationships_part(std::string_view name) {
  constexpr std::string_view kSuffix = ".rels";
  return name.size() >= kSuffix.size() && ascii_lowered(name.substr(name.size() - kSuffix.size())) == kSuffix;
}

}  // namespace

Result<std::vector<opc::PackageEntry>, EngineError> inflated_story_entries(const opc::StoredPackage& package,
                                                                          std::optional<size_t> controls_free_main) {
  // Copied in package order, so one index serves both lists. The relationship parts are inflated
  // before the story names are worked out from these entries.
  std::vector<opc::PackageEntry> entries(package.begin(), package.end());
  for (size_t i = 0; i < entries.size(); ++i)
    if (is_relationships_part(entries[i].name)) QMD_TRY(inflate_into(package, i, entries[i]));
  const source::StoryPartNames names = source::story_part_names(entries);
  // The index finds its main part as the first entry of that name; the open's may be another
  // (found under the caller's limits), and then nothing is known of the index's.
  std::optional<size_t> left;
  if (controls_free_main) {
    const opc::PackageEntry* main = opc::find_entry_by_fixed_name(entries, names.main_part);
    if (main != nullptr && static_cast<size_t>(main - entries.data()) == *controls_free_main) left = controls_free_main;
  }
  // An entry that already has bytes is not inflated twice. With no entry to leave out, comparing
  // an index with the empty optional is always unequal, so nothing is skipped on that account.
  for (size_t i = 0; i < entries.size(); ++i)
    if (!entries[i].bytes && i != left && names.lowered.contains(ascii_lowered(entries[i].name)))
      QMD_TRY(inflate_into(package, i, entries[i]));
  return entries;
}

// The returned function holds a reference to the package, so the package must outlive it. Each
// call searches and inflates afresh, and an unknown name gives null.
source::PartBytesAgain stored_part_bytes(const opc::StoredPackage& package) {
  return [&package](std::string_view name) -> opc::SharedBytes {
    for (size_t i = 0; i < package.size(); ++i) {
      if (package[i].name != name) continue;
      auto bytes = package.inflate(i);
      if (!bytes.ok()) throw std::bad_alloc();
      return std::move(bytes).value();
    }
    return nullptr;
  };
}

Result<std::string, EngineError> save_full_road(const OpenedDocument& document, const SaveOptions& options) {
  QMD_TRY_ASSIGN(const std::vector<opc::PackageEntry> entries, inflated_entries(document.package_entries));
  // The request, with its copy of the model, is built only once every entry has been inflated. The
  // writer's failure is wrapped as the Package kind, where engine_error_exception can still tell
  // an unsupported part from the rest.
  auto saved = docx::save_selective(save_request(document, options), entries);
  if (!saved.ok()) return make_err(EngineError{engine_error::Package{std::move(saved).error()}});
  return std::move(saved).value();
}

}  // namespace qmd::document
