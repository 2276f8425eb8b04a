#include "docx_read/header_footer_reader.hpp"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>

#include "opc/part_names.hpp"
#include "docx_read/main_story_reader.hpp"
#include "docx_read/watermark_detection.hpp"
#include "docx_read/part_tree.hpp"

namespace qmd::docx {

using namespace qmd::xml;
using namespace qmd::opc;

namespace {

enum class Story { header, footer };

// Only the transitional types: a strict package's headers are not recognised.
std::optional<Story> story_of(const Relationship& r) {
  if (r.type == kHeaderRelationshipType) return Story::header;
  if (r.type == kFooterRelationshipType) return Story::footer;
  return std::nullopt;
}

// The record of one part; none when its tree has no root element.
Result<std::optional<HeaderFooter>, PackageError> read_part(const std::vector<PackageEntry>& entries,
                                                            const PackageEntry& entry, Story story,
                                                            const RelationshipMap& main_relationships,
                                                            const MediaTable& media,
                                                            const StoryReadContext& document_context) {
  ParseBudget& budget = *document_context.inline_context.budget;
  RelationshipMap own_relationships;
  const RelationshipMap* relationships = &main_relationships;
  const std::string rels_name = relationships_part_name(entry.name);
  if (const PackageEntry* rels = find_entry_by_fixed_name(entries, rels_name)) {
    QMD_TRY_ASSIGN(own_relationships, read_relationships(rels->data(), rels_name, budget));
    relationships = &own_relationships;
  }

  QMD_TRY_ASSIGN(XmlDocument roots, parse_part_tree(entry.bytes, entry.name, budget));
  if (roots.empty()) return std::optional<HeaderFooter>{};
  const XmlElement& root = roots.front();

  StoryReadContext ctx = document_context;
  ctx.inline_context.part_name = entry.name;
  ctx.inline_context.relationships = relationships;

  HeaderFooter record;
  record.type = story == Story::header ? "header" : "footer";
  // A part whose root is not the story's own element still gives a record: its bindings and
  // watermark may be all a writer needs to put it back.
  if (local_name(root.name) == (story == Story::header ? "hdr" : "ftr")) {
    QMD_TRY_ASSIGN(record.content, read_block_content(ctx, root, 0, true));
  }
  record.custom_root_bindings = custom_root_bindings(root.attributes);
  if (story == Story::header) record.watermark = detect_watermark(root, *relationships, media);
  return std::optional<HeaderFooter>(std::move(record));
}

}  // namespace

Result<HeaderFooterParts, PackageError> read_header_footer_parts(const std::vector<PackageEntry>& entries,
                                                                 std::string_view main_part,
                                                                 const RelationshipMap& main_relationships,
                                                                 const MediaTable& media,
                                                                 const StoryReadContext& document_context) {
  HeaderFooterParts parts;
  // A picture watermark shares its media entry's data URL, but every header record that holds it
  // writes it out again in the model's JSON forms. Many relationships to one small header, or
  // many headers showing one large image, would multiply that text far beyond what the package
  // holds, so every copy after an image's first counts as text read.
  std::set<std::string, std::less<>> pictures_held;
  for (const Relationship& r : main_relationships.items()) {
    const std::optional<Story> story = story_of(r);
    if (!story || r.target_mode == TargetMode::External) continue;
    QMD_TRY_ASSIGN(const std::string part_name, resolve_part_target(main_part, r.target));
    const PackageEntry* entry = find_entry_by_fixed_name(entries, part_name);
    if (!entry) continue;
    QMD_TRY_ASSIGN(std::optional<HeaderFooter> record,
                   read_part(entries, *entry, *story, main_relationships, media, document_context));
    if (!record) continue;
    if (const auto* picture = record->watermark ? std::get_if<PictureWatermark>(&*record->watermark) : nullptr;
        picture && picture->media_path && picture->data_url && !pictures_held.insert(*picture->media_path).second) {
      QMD_TRY(document_context.inline_context.budget->count_xml_text_bytes((*picture->data_url)->size(), entry->name));
    }
    (*story == Story::header ? parts.headers : parts.footers).emplace_back(r.id, std::move(*record));
  }
  return parts;
}

}  // namespace qmd::docx
