/*
 * Narrows a package to the entries that can hold a story. The names come first, from the main part
 * and its relationships; the entries whose lowered names are in that set are then moved into the
 * index, in their old order. Names are worked out before the move because that step reads the
 * entries' bytes.
 */
#include "docx_source/part_index.hpp"

#include <set>
#include <string_view>

#include "base/ascii.hpp"
#include "docx_read/header_footer_reader.hpp"
#include "docx_source/story_ids.hpp"
#include "opc/parse_budget.hpp"
#include "opc/part_names.hpp"
#include "opc/relationships.hpp"

namespace qmd::source {

std::vector<opc::PackageEntry> list_package_parts(const std::vector<opc::PackageEntry>& entries) {
  return entries;
}

StoryPartNames story_part_names(const std::vector<opc::PackageEntry>& entries) {
  const opc::ParseLimits limits = opc::default_parse_limits();
  opc::ParseBudget budget(limits);
  StoryPartNames names;
  auto main = opc::locate_main_document(entries, budget);
  // Failure to locate the main part is not reported: the default name stands in and the steps
  // below go on from it.
  names.main_part = main.ok() ? std::move(main.value()) : std::string(opc::kDefaultMainDocumentPart);

  std::vector<std::string> story_parts{names.main_part, std::string(kFootnotesPart),
                                       std::string(kEndnotesPart), std::string(kCommentsPart)};
  const std::string rels_name = opc::relationships_part_name(names.main_part);
  if (const opc::PackageEntry* rels = opc::find_entry_by_fixed_name(entries, rels_name)) {
    auto read = opc::read_relationships(rels->data(), rels->name, budget);
    if (read.ok()) {
      for (const opc::Relationship& r : read.value().items()) {
        if (r.type != docx::kHeaderRelationshipType && r.type != docx::kFooterRelationshipType) continue;
        if (r.target_mode == opc::TargetMode::External) continue;
        // Targets are relative to the main part: "header1.xml" beside "word/document.xml" becomes
        // "word/header1.xml". One that does not resolve is skipped alone.
        auto resolved = opc::resolve_part_target(names.main_part, r.target);
        if (resolved.ok()) story_parts.push_back(std::move(resolved.value()));
      }
    }
  }
  for (const std::string& part : story_parts) {
    // A header referenced twice collapses to one name in the set.
    names.lowered.insert(ascii_lowered(part));
    names.lowered.insert(ascii_lowered(opc::relationships_part_name(part)));
  }
  return names;
}

PackagePartIndex package_part_index(std::vector<opc::PackageEntry> entries) {
  StoryPartNames names = story_part_names(entries);
  PackagePartIndex index;
  index.main_part = std::move(names.main_part);
  for (opc::PackageEntry& e : entries)
    if (names.lowered.contains(ascii_lowered(e.name))) index.parts.push_back(std::move(e));
  return index;
}

}  // namespace qmd::source
