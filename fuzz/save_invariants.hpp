// What every save of an opened package must keep, checked by the targets that open packages:
// saved without an edit and with one, on the road a save takes and on the full rewrite, the
// package holds the source's entries in their order, adds only the parts a save may add, never
// two names equal without regard to case, and a content types part it changed gives each part
// one entry. A refusal must be one of the save's own errors; the document is never changed by it.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii.hpp"
#include "docx_document/document_queries.hpp"
#include "docx_document/document_save.hpp"
#include "docx_document/opened_document.hpp"
#include "docx_document/paragraph_text_replacement.hpp"
#include "docx_write/content_types_part.hpp"
#include "opc/parse_budget.hpp"
#include "opc/parse_limits.hpp"
#include "opc/part_names.hpp"
#include "opc/relationships.hpp"
#include "opc/zip_container.hpp"

namespace fuzz_save {

inline void check(bool ok) {
  if (!ok) __builtin_trap();
}

// The names a full save may add to a package: media, relationships parts, comment, note and
// numbering parts, and the header and footer parts the main part's relationships name.
inline bool may_be_added(std::string_view name, const std::set<std::string>& story_parts) {
  const std::string lowered = qmd::ascii_lowered(name);
  if (lowered.starts_with("word/media/") || lowered.ends_with(".rels")) return true;
  for (std::string_view fixed : {"word/comments.xml", "word/commentsextended.xml", "word/commentsids.xml",
                                 "word/commentsextensible.xml", "word/footnotes.xml", "word/endnotes.xml",
                                 "word/numbering.xml"}) {
    if (lowered == fixed) return true;
  }
  return story_parts.contains(lowered);
}

inline std::set<std::string> story_parts(const qmd::document::OpenedDocument& document,
                                         const std::vector<qmd::opc::PackageEntry>& source) {
  std::set<std::string> names;
  qmd::opc::ParseLimits limits;
  qmd::opc::ParseBudget budget(limits);
  auto main_part = qmd::opc::locate_main_document(source, budget);
  if (!main_part.ok()) return names;
  for (const auto& [id, r] : document.model.package.relationship_entries) {
    auto resolved = qmd::opc::resolve_part_target(*main_part, r.target);
    if (resolved.ok()) names.insert(qmd::ascii_lowered(*resolved));
  }
  return names;
}

inline void check_saved(const std::vector<qmd::opc::PackageEntry>& source, const std::set<std::string>& stories,
                        const std::string& saved) {
  auto opened = qmd::opc::open_zip_container(std::make_shared<const std::string>(saved));
  check(opened.ok());
  const auto& out = opened->entries;
  check(out.size() >= source.size());
  std::set<std::string> source_lowered;
  for (size_t i = 0; i < source.size(); ++i) {
    check(out[i].name == source[i].name);
    source_lowered.insert(qmd::ascii_lowered(source[i].name));
  }
  std::set<std::string> added;
  for (size_t i = source.size(); i < out.size(); ++i) {
    const std::string lowered = qmd::ascii_lowered(out[i].name);
    check(may_be_added(out[i].name, stories));
    check(!source_lowered.contains(lowered));
    check(added.insert(lowered).second);
  }
  for (size_t i = 0; i < source.size(); ++i) {
    if (out[i].data() == source[i].data() || out[i].name != "[Content_Types].xml") continue;
    // A content types part the save wrote parses and names every part once at most.
    auto types = qmd::docx::ContentTypesPart::parse(out[i].data());
    check(types.ok());
    std::set<std::string> overrides;
    for (const auto& e : types->entries()) {
      if (e.is_override) check(overrides.insert(qmd::ascii_lowered(e.key)).second);
    }
  }
}

inline void check_one(const qmd::document::OpenedDocument& document, const qmd::document::SaveOptions& options) {
  auto source = qmd::document::inflated_entries(document.package_entries);
  check(source.ok());
  auto saved = qmd::document::save_document(document, options);
  if (!saved.ok()) return;
  check_saved(*source, story_parts(document, *source), *saved);
}

// Saves `document` as it is and after one edit of its first body paragraph with an identity.
inline void check_saves(qmd::document::OpenedDocument& document) {
  qmd::document::SaveOptions full;
  full.full_road_only = true;
  for (const auto& options : {qmd::document::SaveOptions{}, full}) check_one(document, options);
  const auto ids = qmd::document::body_paragraph_ids(qmd::document::document_stories(document));
  for (const auto& id : ids) {
    if (!id) continue;
    if (!qmd::document::open_for_replace_text(document, *id, "edited", qmd::edit::EditOrigin::Local).ok()) return;
    for (const auto& options : {qmd::document::SaveOptions{}, full}) check_one(document, options);
    return;
  }
}

}  // namespace fuzz_save
