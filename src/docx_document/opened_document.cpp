#include "docx_document/opened_document.hpp"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <memory>
#include <utility>

#include "docx_read/package_opener.hpp"
#include "docx_read/para_id_collection.hpp"
#include "docx_read/paragraph_rewrite.hpp"
#include "docx_document/view_builders.hpp"

namespace qmd::document {

using namespace qmd::xml;
using namespace qmd::opc;
using namespace qmd::docx;

namespace {

constexpr std::array<std::string_view, 4> kEditOriginNames{"local", "agent", "remote", "system"};

}  // namespace

// No seed: the opener takes the SHA-256 of the package, which the document keeps, and hashes it
// while it reads the container.
docx::OpenRequest document_open_request() {
  docx::OpenRequest request;
  request.read_headers_footers = true;
  request.read_notes = true;
  request.collect_template_variables = true;
  request.compute_canonical_digest = false;
  request.record_source_ordinals = false;
  return request;
}

SyntheticIdentities assign_synthetic_identities(
    std::vector<docx::BlockContent>& blocks,
    const std::function<docx::UsedParaIds()>& identities_in_use) {
  SyntheticIdentities table;
  std::map<uint64_t, std::string> fresh;
  std::optional<docx::UsedParaIds> in_use;
  const auto paragraphs = collect_paragraphs(blocks);
  for (uint64_t ordinal = 0; ordinal < paragraphs.size(); ++ordinal) {
    const docx::Paragraph& p = *paragraphs[ordinal];
    if (p.repeated_para_id != true) continue;
    if (!in_use) in_use = identities_in_use();
    const auto id = docx::next_free_para_id(fmt::format("body#{}", ordinal), *in_use);
    if (!id) continue;
    in_use->insert(*id);
    std::string text = docx::format_para_id(*id);
    if (p.para_id) table.emplace(ordinal, SyntheticIdentity{text, *p.para_id});
    fresh.emplace(ordinal, std::move(text));
  }
  if (fresh.empty()) return table;
  // The rewrite meets the paragraphs in the order collect_paragraphs gave their ordinals.
  uint64_t ordinal = 0;
  auto write_fresh = [&](json::Shared<docx::Paragraph>& p) {
    const auto it = fresh.find(ordinal++);
    if (it == fresh.end()) return false;
    docx::Paragraph changed = *p;
    changed.para_id = it->second;
    changed.repeated_para_id.reset();
    p = json::Shared<docx::Paragraph>(std::move(changed));
    return true;
  };
  docx::rewrite_paragraphs(blocks, write_fresh);
  return table;
}

std::span<const docx::BlockContent> section_range(std::span<const docx::BlockContent> body, uint64_t content_start,
                                                  uint64_t content_end) {
  if (content_end > body.size() || content_end < content_start) return {};
  return body.subspan(static_cast<size_t>(content_start), static_cast<size_t>(content_end - content_start));
}

std::vector<docx::BlockContent> section_blocks(
    const std::vector<docx::BlockContent>& body, uint64_t content_start,
    uint64_t content_end) {
  const std::span<const docx::BlockContent> range = section_range(body, content_start, content_end);
  return {range.begin(), range.end()};
}

std::optional<std::vector<docx::Section>> working_sections(
    const docx::ParsedDocumentBody& body) {
  if (!body.sections) return std::nullopt;
  std::vector<docx::Section> out;
  out.reserve(body.sections->size());
  for (const docx::SectionContentRange& s : *body.sections) {
    out.push_back(docx::Section{s.id, s.properties,
                                      section_blocks(body.content, s.content_start, s.content_end)});
  }
  return out;
}

std::string_view edit_origin_name(EditOrigin origin) {
  return kEditOriginNames[static_cast<size_t>(origin)];
}

std::optional<EditOrigin> edit_origin_from_name(std::string_view name) {
  for (size_t i = 0; i < kEditOriginNames.size(); ++i) {
    if (kEditOriginNames[i] == name) return static_cast<EditOrigin>(i);
  }
  return std::nullopt;
}

Result<std::unique_ptr<OpenedDocument>, EngineError> open_document(
    std::string bytes, const opc::ParseLimits& limits) {
  auto opened = docx::open_package(std::make_shared<const std::string>(std::move(bytes)), document_open_request(),
                                   limits);
  if (!opened.ok()) return make_err(EngineError{engine_error::Package{std::move(opened).error()}});

  const auto finishing = std::chrono::steady_clock::now();
  auto state = std::make_unique<OpenedDocument>();
  state->model = std::move(opened->model);
  state->package_entries = std::move(opened->package_entries);
  state->open_phase_times = opened->phase_times;
  state->source_sha256 = std::move(opened->package_sha256);
  docx::ParsedDocumentBody& body = state->model.package.document;
  // The identities in use come from every XML part, inflated again one at a time. Only running
  // out of memory can fail that; the open then fails as a whole.
  std::optional<opc::PackageError> inflate_failure;
  if (opened->repeated_para_ids) {
    state->synthetic_identities = assign_synthetic_identities(body.content, [&] {
      auto ids = docx::collect_para_ids(state->package_entries);
      if (!ids.ok()) {
        inflate_failure = std::move(ids).error();
        return docx::UsedParaIds{};
      }
      return std::move(ids).value();
    });
  }
  if (inflate_failure) return make_err(EngineError{engine_error::Package{std::move(*inflate_failure)}});
  state->open_phase_times.finish += std::chrono::steady_clock::now() - finishing;
  return state;
}

}  // namespace qmd::document
