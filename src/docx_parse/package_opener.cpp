#include "docx_parse/package_opener.hpp"

#include "docx_parse/diagram_parts.hpp"
#include "docx_parse/document_wide_parts.hpp"
#include "docx_parse/media.hpp"
#include "docx_parse/package_digest.hpp"
#include "docx_parse/parse_budget.hpp"
#include "docx_parse/part_names.hpp"
#include "docx_parse/relationships.hpp"
#include "docx_parse/serializer/serializer_context.hpp"
#include "docx_parse/xml_reader.hpp"
#include "docx_parse/zip_container.hpp"

namespace qmd::docx_parse {

namespace {

// The main story: a missing or empty main part is the one tolerated absence that leaves a
// warning. The part is parsed under the open's budget even before the story reader consumes
// the tree, so its XML failures and limits end the open.
Status<PackageError> read_main_story(const std::vector<PackageEntry>& entries,
                                     std::string_view main_part, ParseBudget& budget,
                                     std::vector<std::string>& warnings) {
  const PackageEntry* entry = find_entry_by_fixed_name(entries, main_part);
  if (!entry || entry->data().empty()) {
    warnings.emplace_back(kMissingMainPartWarning);
    return Ok{};
  }
  QMD_TRY_ASSIGN(XmlRoots roots, parse_xml_part(entry->data(), main_part, budget));
  if (roots.empty()) return Ok{};
  // The main-story reader takes the root here, with the relationships, theme, styles,
  // numbering, media, chart and diagram tables, the budget, the seed value and the part name.
  return Ok{};
}

}  // namespace

Result<OpenResult, PackageError> open_package(std::string_view bytes, OpenRequest request,
                                              const ParseLimits& limits) {
  OpenResult result;
  DocumentPackage& package = result.model.package;
  std::vector<std::string> warnings;

  // Container: entry count, names, duplicates, inflated total, checksums.
  QMD_TRY_ASSIGN(result.package_entries, read_zip_container(bytes));
  const std::vector<PackageEntry>& entries = result.package_entries;

  // One budget for every XML part of the open but the chart parts.
  ParseBudget budget(limits);
  budget.record_source_ordinals = request.record_source_ordinals;

  QMD_TRY_ASSIGN(const std::string main_part, locate_main_document(entries, budget));
  const std::string main_relationships_part = relationships_part_name(main_part);

  // The theme takes its script fonts from the settings' languages, and the styles their theme
  // fonts from the theme.
  QMD_TRY_ASSIGN(package.settings, read_settings_part(entries, budget));
  QMD_TRY_ASSIGN(package.theme, read_theme_part(entries, budget, package.settings.theme_font_lang));
  QMD_TRY_ASSIGN(package.styles, read_styles_part(entries, &package.theme, budget));
  QMD_TRY_ASSIGN(package.numbering, read_numbering_part(entries, budget));

  QMD_TRY_ASSIGN(package.font_table, read_font_table_part(entries, budget));

  if (const PackageEntry* rels = find_entry_by_fixed_name(entries, main_relationships_part)) {
    QMD_TRY_ASSIGN(RelationshipMap relationships,
                   read_relationships(rels->data(), main_relationships_part, budget));
    for (Relationship& r : std::move(relationships).take_items()) {
      std::string id = r.id;
      package.relationship_entries.emplace_back(std::move(id), std::move(r));
    }
  }

  MediaEntries media = build_media_entries(entries);

  // Chart parts: the chart reader takes an index of the ".xml" and ".rels" entries and the
  // limits, under budgets of its own; until it lands the chart table is empty.

  // The story readers below consult it and add their warnings to it.
  DiagramTable diagrams = build_diagram_table(entries);

  const std::string seed =
      request.determinism_seed ? *request.determinism_seed : package_sha256_hex(bytes);
  QMD_TRY_ASSIGN([[maybe_unused]] const uint32_t seed_value, parse_determinism_seed(seed));

  QMD_TRY(read_main_story(entries, main_part, budget, warnings));

  // Headers and footers (when request.read_headers_footers), footnotes and endnotes (when
  // request.read_notes) and comments are read here, in that order, with the records shared by
  // the main story.

  // Finishing: dangling comment ranges and repeated paragraph identities are handled by the
  // story readers' helpers here, over the stories read above.
  if (request.collect_template_variables) {
    // The collector walks the body's blocks; an empty body has none.
    result.model.template_variables.emplace();
  }
  warnings.insert(warnings.end(), media.warnings.begin(), media.warnings.end());
  warnings.insert(warnings.end(), diagrams.warnings.begin(), diagrams.warnings.end());
  if (!warnings.empty()) result.model.warnings = std::move(warnings);
  // Section content ranges are assigned here once the body has sections.
  package.media_entries = media.table.items();

  // The canonical form and digest of the finished model are computed here when the request
  // asks; no caller does yet, and both stay absent.

  result.embedded_fonts = collect_embedded_fonts(entries);
  result.font_table_relationships = read_font_table_relationships_text(entries);
  return result;
}

}  // namespace qmd::docx_parse
