/*
 * Answers read queries over a document through a light set of pointers and counts taken from its
 * model. Callers build that set once with document_stories and pass it to the queries, which walk
 * the blocks afresh and return views, counts, text or records. Lookups by identity share one
 * search that tells a missing paragraph from a repeated one, and lookup by position counts along
 * the same walk. The set owns no content, so the model must stay alive and its block lists in
 * place while it is used.
 */
#include "docx_document/document_queries.hpp"

#include <fmt/format.h>

#include "base/quoted_literal.hpp"

namespace qmd::document {

using namespace qmd::xml;
using namespace qmd::opc;
using namespace qmd::docx;

namespace {

const std::vector<docx::BlockContent>& body_of(const DocumentStories& d) {
  // Static because a reference to it is returned; a plain local would be gone by then. It lets a
  // default-made DocumentStories, whose body is null, read as an empty body.
  static const std::vector<docx::BlockContent> kNone;
  return d.body ? *d.body : kNone;
}

std::vector<SharedHeaderFooterView> header_footer_views(
    const std::vector<DocumentStories::HeaderFooter>& entries) {
  std::vector<SharedHeaderFooterView> out;
  out.reserve(entries.size());
  for (const auto& e : entries) {
    out.push_back(header_footer_view(e.rel_id, e.hdr_ftr_type, *e.blocks));
  }
  return out;
}

std::vector<DocumentStories::HeaderFooter> header_footer_stories(
    const std::optional<docx::HeaderFooterEntries>& entries) {
  std::vector<DocumentStories::HeaderFooter> out;
  if (!entries) return out;
  out.reserve(entries->size());
  for (const auto& [rel_id, part] : *entries) {
    // Takes the address of the part's content inside the model, not of a copy; this is why the
    // entries come in by reference.
    out.push_back({rel_id, part.hdr_ftr_type, &part.content});
  }
  return out;
}

// The one paragraph of the blocks whose identity is `id`, byte for byte, as its shared record.
std::variant<const json::Shared<docx::Paragraph>*, ParagraphIdMiss> find_record_by_id(
    const std::vector<docx::BlockContent>& blocks, std::string_view id) {
  // The walk goes through all the blocks even after a match, since only a full pass can show that
  // the identity is unique.
  const json::Shared<docx::Paragraph>* found = nullptr;
  bool more_than_one = false;
  walk_blocks(
      blocks,
      [&](const json::Shared<docx::Paragraph>& p) {
        if (!p->para_id || *p->para_id != id) return;
        // Must come before found is set, or the first match would count as its own duplicate. With
        // identities A, B, A and a search for A, the first A leaves this false and the second
        // makes it true.
        more_than_one = more_than_one || found;
        found = &p;
      },
      [](const json::Shared<docx::Table>&) {});
  // Tested first, because found is also set when there are several matches and then points at the
  // last one.
  if (more_than_one) return ParagraphIdMiss::MoreThanOne;
  if (!found) return ParagraphIdMiss::NotFound;
  return found;
}

}  // namespace

DocumentStories document_stories(const OpenedDocument& document) {
  const docx::DocumentPackage& package = document.model.package;
  DocumentStories d;
  d.body = &package.document.content;
  // An empty section list still yields a present, empty vector, so it stays distinct from a body
  // without a list. Both give no section views and a count of 0.
  if (const auto& ranges = package.document.sections) {
    d.sections.emplace();
    d.sections->reserve(ranges->size());
    for (const docx::SectionContentRange& s : *ranges) {
      // The blocks are a span over the body's own content, so a section shares its blocks with the
      // body and copies none.
      d.sections->push_back({&s.id, &s.properties, section_range(package.document.content, s.content_start, s.content_end)});
    }
  }
  d.headers = header_footer_stories(package.header_entries);
  d.footers = header_footer_stories(package.footer_entries);
  // Notes are kept as counts only; an absent part counts as 0, like an empty one.
  d.footnotes = package.footnotes ? package.footnotes->size() : 0;
  d.endnotes = package.endnotes ? package.endnotes->size() : 0;
  return d;
}

std::vector<ParagraphView> body_paragraph_views(const DocumentStories& d) {
  return paragraph_views(body_of(d));
}

uint64_t body_paragraph_count(const DocumentStories& d) { return count_paragraphs(body_of(d)); }

std::vector<const json::Shared<docx::Paragraph>*> body_paragraph_records(
    const DocumentStories& d) {
  std::vector<const json::Shared<docx::Paragraph>*> out;
  // Stores the addresses of the model's shared records, so the result is valid only while those
  // records stay where they are.
  walk_blocks(
      body_of(d), [&](const json::Shared<docx::Paragraph>& p) { out.push_back(&p); },
      [](const json::Shared<docx::Table>&) {});
  return out;
}

std::vector<std::optional<std::string>> body_paragraph_ids(const DocumentStories& d) {
  const auto paragraphs = collect_paragraphs(body_of(d));
  std::vector<std::optional<std::string>> out;
  out.reserve(paragraphs.size());
  // Paragraphs without an identity keep their place as an empty optional, so position i here is
  // paragraph i of the other body queries.
  for (const docx::Paragraph* p : paragraphs) out.push_back(p->para_id);
  return out;
}

std::vector<SharedTableView> body_table_views(const DocumentStories& d) {
  ViewBuilder builder;
  return builder.tables(body_of(d));
}

std::vector<SharedSectionView> section_views(const DocumentStories& d) {
  std::vector<SharedSectionView> out;
  if (!d.sections) return out;
  out.reserve(d.sections->size());
  for (const auto& s : *d.sections) out.push_back(section_view(*s.id, *s.properties, s.blocks));
  return out;
}

std::vector<SharedHeaderFooterView> header_views(const DocumentStories& d) {
  return header_footer_views(d.headers);
}

std::vector<SharedHeaderFooterView> footer_views(const DocumentStories& d) {
  return header_footer_views(d.footers);
}

StructureView document_structure(const DocumentStories& d) {
  StructureView s;
  s.body_paragraphs = body_paragraph_count(d);
  s.body_tables = count_tables(body_of(d));
  // A missing section list is reported as 0 here, and therefore in document_repr as well.
  s.sections = d.sections ? d.sections->size() : 0;
  s.headers = d.headers.size();
  s.footers = d.footers.size();
  s.footnotes = d.footnotes;
  s.endnotes = d.endnotes;
  return s;
}

std::string document_text(const DocumentStories& d) {
  return paragraphs_text(collect_paragraphs(body_of(d)));
}

void append_document_text(TextBuffer& out, const DocumentStories& d) {
  append_paragraphs_text(out, collect_paragraphs(body_of(d)));
}

std::string document_repr(const DocumentStories& d) {
  const StructureView s = document_structure(d);
  return fmt::format("Document(paragraphs={}, tables={}, sections={})", s.body_paragraphs,
                     s.body_tables, s.sections);
}

std::variant<const docx::Paragraph*, ParagraphIdMiss> find_paragraph_by_id(
    const std::vector<docx::BlockContent>& blocks, std::string_view id) {
  auto found = find_record_by_id(blocks, id);
  if (auto* miss = std::get_if<ParagraphIdMiss>(&found)) return *miss;
  // The first dereference reaches the shared record and the second its paragraph; the address
  // taken is the model's own, so the caller must not outlive it.
  return &**std::get<const json::Shared<docx::Paragraph>*>(found);
}

std::variant<ParagraphView, ParagraphIdMiss> paragraph_view_by_id(const DocumentStories& d,
                                                                    std::string_view id) {
  auto found = find_record_by_id(body_of(d), id);
  if (auto* miss = std::get_if<ParagraphIdMiss>(&found)) return *miss;
  return ParagraphView(*std::get<const json::Shared<docx::Paragraph>*>(found));
}

// Takes no miss reason, so a missing and a repeated identity give the same words.
std::string paragraph_id_miss_message(std::string_view id) {
  return fmt::format("no paragraph with ID {}", qmd::quoted_literal(id));
}

std::variant<ParagraphView, uint64_t> paragraph_view_by_index(const DocumentStories& d,
                                                              uint64_t index) {
  const json::Shared<docx::Paragraph>* found = nullptr;
  uint64_t count = 0;
  walk_blocks(
      body_of(d),
      [&](const json::Shared<docx::Paragraph>& p) {
        // Compares before it counts, so index is zero-based. With three paragraphs, index 1 picks
        // the second and the count still ends at 3; index 3 matches nothing and the caller gets 3
        // back.
        if (count++ == index) found = &p;
      },
      [](const json::Shared<docx::Table>&) {});
  if (!found) return count;
  return ParagraphView(*found);
}

}  // namespace qmd::document
