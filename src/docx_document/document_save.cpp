#include "docx_document/document_save.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "base/worker_threads.hpp"
#include "docx_document/view_builders.hpp"
#include "docx_write/edited_identities.hpp"
#include "docx_write/edited_paragraph_patch.hpp"
#include "docx_write/output_part_table.hpp"
#include "docx_write/package_parts_editing.hpp"
#include "docx_write/serializer_context.hpp"
#include "opc/part_deflate.hpp"
#include "opc/part_names.hpp"
#include "opc/relationships.hpp"
#include "opc/zip_writer.hpp"
#include "xml/xml_reader.hpp"

namespace qmd::document {

namespace {

constexpr uint16_t kDeflated = 8;  // the zip method

EngineError package_failure(opc::PackageError error) { return EngineError{engine_error::Package{std::move(error)}}; }

EngineError unsavable(std::string_view part, std::string reason) {
  return EngineError{engine_error::UnsavableEdit{std::string(part), std::move(reason)}};
}

// The entry the open read under `name`: the main part names its entry exactly, a fixed part such
// as the core properties is the first whose name equals it without regard to case.
enum class NameMatch : bool { exact, fixed_part };
std::optional<size_t> entry_index(const opc::StoredPackage& package, std::string_view name, NameMatch match) {
  for (size_t i = 0; i < package.size(); ++i) {
    if (match == NameMatch::exact ? package[i].name == name : opc::ascii_iequals(package[i].name, name)) return i;
  }
  return std::nullopt;
}

// The main part as the open located it: through the package relationships, which alone are
// inflated again.
Result<std::string, EngineError> main_part_name(const opc::StoredPackage& package) {
  std::vector<opc::PackageEntry> names;
  names.reserve(package.size());
  for (size_t i = 0; i < package.size(); ++i) {
    names.push_back(opc::PackageEntry{package[i].name, nullptr});
    if (package[i].name != opc::kPackageRelationshipsPart) continue;
    auto bytes = package.inflate(i);
    if (!bytes.ok()) return make_err(package_failure(std::move(bytes).error()));
    names.back().bytes = std::move(bytes).value();
  }
  const opc::ParseLimits limits;
  opc::ParseBudget budget(limits);
  auto located = opc::locate_main_document(names, budget);
  if (!located.ok()) return make_err(package_failure(std::move(located).error()));
  return std::move(located).value();
}

// The edited body paragraphs, each with the identity its source element carries and its place
// among the body's paragraphs.
Result<std::vector<docx::EditedParagraph>, EngineError> edited_paragraphs(
    const OpenedDocument& document, const std::vector<const docx::Paragraph*>& paragraphs,
    const std::vector<std::string>& changed, std::string_view part) {
  docx::EditedIdentities<std::optional<uint64_t>> ordinals;
  for (const std::string& id : changed) {
    if (!ordinals.add(id)) return make_err(unsavable(part, fmt::format("paragraph {} is listed twice", id)));
  }
  for (uint64_t i = 0; i < paragraphs.size(); ++i) {
    const auto& id = paragraphs[i]->para_id;
    if (!id) continue;
    std::optional<uint64_t>* ordinal = ordinals.find(*id);
    if (!ordinal) continue;
    if (*ordinal) return make_err(unsavable(part, fmt::format("more than one body paragraph has the ID {}", *id)));
    *ordinal = i;
  }
  std::vector<docx::EditedParagraph> edits;
  edits.reserve(changed.size());
  for (const std::string& id : changed) {
    const std::optional<uint64_t> ordinal = *ordinals.find(id);
    if (!ordinal) return make_err(unsavable(part, fmt::format("no body paragraph has the ID {}", id)));
    std::string_view source_id = id;
    if (const auto it = document.edited_reidentified.find(id); it != document.edited_reidentified.end()) {
      source_id = it->second;
    }
    edits.push_back(docx::EditedParagraph{paragraphs[*ordinal], source_id, *ordinal});
  }
  return edits;
}

// The main part with the edited paragraphs patched into its source bytes, held as spans of the
// source text and of the paragraphs' new bytes, so that a long part is not copied to be written.
// A part in another character set than UTF-8 is transcoded once, its declaration saying UTF-8.
struct PatchedMainPart {
  size_t index = 0;
  opc::SharedBytes source;
  std::optional<std::string> transcoded;
  std::vector<docx::TextInsertion> insertions;
  std::vector<std::string_view> spans;  // into the two above, which therefore never move
  std::vector<opc::PartChange> changes;  // the insertions in order, of the source's own text
};

Result<std::unique_ptr<PatchedMainPart>, EngineError> patched_main_part(const OpenedDocument& document, size_t index,
                                                                        const std::vector<std::string>& changed) {
  const std::string_view part = document.package_entries[index].name;
  auto bytes = document.package_entries.inflate(index);
  if (!bytes.ok()) return make_err(package_failure(std::move(bytes).error()));
  auto patched = std::make_unique<PatchedMainPart>();
  patched->source = std::move(bytes).value();
  std::string_view text = *patched->source;
  if (!xml::read_as_utf8(text)) {
    patched->transcoded = xml::transcoded_to_utf8(text);
    if (!patched->transcoded) return make_err(unsavable(part, "its characters do not decode"));
    text = *patched->transcoded;
  }
  const std::vector<docx::BlockContent>& body = document.model.package.document.content;
  const std::vector<const docx::Paragraph*> paragraphs = collect_paragraphs(body);
  QMD_TRY_ASSIGN(const std::vector<docx::EditedParagraph> edits, edited_paragraphs(document, paragraphs, changed, part));
  auto insertions = docx::edited_paragraph_insertions(text, edits, paragraphs.size());
  if (!insertions.ok()) return make_err(unsavable(part, std::move(insertions).error().reason));
  patched->insertions = std::move(insertions).value();
  auto spans = docx::patched_spans(text, patched->insertions);
  if (!spans.ok()) return make_err(unsavable(part, std::move(spans).error().reason));
  patched->spans = std::move(spans).value();
  if (!patched->transcoded) {
    for (const docx::TextInsertion& i : patched->insertions) {
      patched->changes.push_back(opc::PartChange{i.start, i.end, i.text});
    }
    std::stable_sort(patched->changes.begin(), patched->changes.end(),
                     [](const opc::PartChange& a, const opc::PartChange& b) { return a.start < b.start; });
  }
  patched->index = index;
  return patched;
}

// The core properties part with the save's clock or author, when the options ask for either and
// the package has the part.
Result<std::optional<std::pair<size_t, std::string>>, EngineError> updated_core_properties(
    const OpenedDocument& document, const SaveOptions& options, std::string_view clock) {
  using Updated = std::optional<std::pair<size_t, std::string>>;
  const bool set_author = options.modified_by && !options.modified_by->empty();
  if (!options.update_modified_date && !set_author) return Updated();
  const auto index = entry_index(document.package_entries, docx::kCorePropertiesPart, NameMatch::fixed_part);
  if (!index) return Updated();
  auto bytes = document.package_entries.inflate(*index);
  if (!bytes.ok()) return make_err(package_failure(std::move(bytes).error()));
  const std::vector<opc::PackageEntry> core{opc::PackageEntry{document.package_entries[*index].name, bytes.value()}};
  docx::OutputPartTable table(core, std::string(opc::kDefaultMainDocumentPart), std::string());
  std::optional<std::string> author;
  if (set_author) author = options.modified_by;
  auto updated = docx::update_core_properties(options.update_modified_date, author, table, clock);
  if (!updated.ok()) return make_err(package_failure(std::move(updated).error()));
  const auto text = table.find_part(docx::kCorePropertiesPart);
  if (!text || *text == *bytes.value()) return Updated();
  return Updated(std::pair{*index, std::string(*text)});
}

// The package with the replaced parts (each as consecutive spans) deflated anew, the main part
// keeping its source stream's symbols where it can (with `main_stream`, that stream's index), and
// every other entry's stored bytes copied as they are, in the source's order.
Result<std::string, EngineError> package_with(const opc::StoredPackage& package,
                                              const std::map<size_t, std::vector<std::string_view>>& replaced,
                                              const PatchedMainPart* main_part,
                                              const opc::DeflateStreamIndex* main_stream) {
  std::vector<opc::ZipEntryInput> inputs;
  inputs.reserve(package.size());
  const std::string_view source = package.source();
  for (size_t i = 0; i < package.size(); ++i) {
    if (const auto it = replaced.find(i); it != replaced.end()) {
      inputs.push_back(opc::ZipEntryInput::of(package[i].name, {}));
      inputs.back().spans = it->second;
      if (main_part && main_stream && main_part->index == i && !main_part->changes.empty()) {
        // The source's compressed symbols serve where the edits left the text alone.
        const opc::StoredLocation& at = package.location(i);
        inputs.back().source_index = main_stream;
        inputs.back().source_stream = source.substr(at.data_offset, at.stored_size);
        inputs.back().source_text = *main_part->source;
        inputs.back().changes = main_part->changes;
      }
      continue;
    }
    const opc::StoredLocation& at = package.location(i);
    inputs.push_back(opc::ZipEntryInput::of(package[i].name, source.substr(at.data_offset, at.stored_size), &at));
  }
  auto written = opc::write_zip_package(inputs);
  if (!written.ok()) return make_err(package_failure(std::move(written).error()));
  return std::move(written).value();
}

}  // namespace

Result<std::string, EngineError> save_document(const OpenedDocument& document, const SaveOptions& options) {
  const std::string clock = options.now.value_or(document.timestamp);
  auto checked = docx::check_serializer_clock(document.source_sha256, clock);
  if (!checked.ok()) return make_err(package_failure(std::move(checked).error()));
  if (options.full_road_only) return save_full_road(document, options);

  std::map<size_t, std::vector<std::string_view>> replaced;
  std::unique_ptr<PatchedMainPart> main_part;
  std::optional<opc::DeflateStreamIndex> main_stream;
  const std::vector<std::string>& changed = options.changed_paragraph_ids.value_or(document.changed_paragraph_ids());
  if (!changed.empty()) {
    QMD_TRY_ASSIGN(const std::string main, main_part_name(document.package_entries));
    const auto index = entry_index(document.package_entries, main, NameMatch::exact);
    if (!index) return make_err(unsavable(main, "the package has no such part"));
    // A long deflated main part's stream is read for the places where its symbols can be kept,
    // on another core while the part is inflated and patched.
    const opc::StoredLocation& at = document.package_entries.location(*index);
    const std::string_view stored = document.package_entries.source().substr(at.data_offset, at.stored_size);
    const auto read_stream = [&main_stream, stored, size = at.size] {
      main_stream = opc::index_deflate_stream(stored, size);
    };
    const bool worth_it = at.method == kDeflated && at.size > opc::kDeflatePieceBytes;
    WorkerThread reader;  // after main_stream, which it writes: joined before it goes
    const bool on_worker = worth_it && reader.start(read_stream);
    QMD_TRY_ASSIGN(main_part, patched_main_part(document, *index, changed));
    const bool read = on_worker && reader.join();
    if (read && reader.failure()) std::rethrow_exception(reader.failure());
    if (!read && worth_it && !main_part->changes.empty()) read_stream();
    replaced.emplace(*index, main_part->spans);
  }
  QMD_TRY_ASSIGN(const auto core, updated_core_properties(document, options, clock));
  if (core) replaced.emplace(core->first, std::vector<std::string_view>{core->second});
  return package_with(document.package_entries, replaced, main_part.get(), main_stream ? &*main_stream : nullptr);
}

}  // namespace qmd::document
