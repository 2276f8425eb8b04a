/*
 * Gives paragraphs new IDs in two places that have to agree: the stories of the save request and
 * the XML text of the source parts. apply_para_id_plan checks the whole plan, stamps the stories
 * and returns repaired part texts. patch_comment_para_ids handles the comments part, whose IDs are
 * also keys in companion parts, and moves those keys along with it. Both read the output table
 * without changing it, so storing the returned texts is left to the caller.
 */
#include "docx_write/para_id_plan.hpp"

#include <fmt/format.h>

#include "docx_model/document_body.hpp"
#include "docx_model/document_body_remap.hpp"
#include "docx_read/para_id_collection.hpp"
#include "docx_read/paragraph_identity.hpp"
#include "docx_write/relationships_part_editing.hpp"
#include "docx_write/save_errors.hpp"
#include "docx_write/story_json_walks.hpp"
#include "xml/xml_tag_scanner.hpp"

namespace qmd::docx {

namespace {

// Checks every ID before any stamping, so a malformed one at the very end of the plan still leaves
// the request unchanged.
Status<opc::PackageError> validate_plan_identities(const ParaIdPlan& plan) {
  auto check = [](const std::string& id) -> Status<opc::PackageError> {
    if (parse_para_id(id)) return Ok{};
    return make_err(save_error(fmt::format("{} is not a paragraph ID", id)));
  };
  for (const StoryParaIdAssignment& a : plan.story_assignments) QMD_TRY(check(a.para_id));
  for (const PartParaIdAssignments& part : plan.part_assignments) {
    for (const auto& [ordinal, id] : part.assignments) QMD_TRY(check(id));
  }
  return Ok{};
}

// Null means the plan assigns nothing to the part's story, and callers then skip it.
const ParaIdRemap* remap_of(const std::map<std::string, ParaIdRemap, std::less<>>& remaps, std::string_view part) {
  const auto it = remaps.find(part);
  return it == remaps.end() ? nullptr : &it->second;
}

// Entries are keyed by relationship ID while remaps are keyed by part name, so each goes from ID
// to relationship to resolved target to remap. An entry whose relationship is missing, external or
// unresolvable is skipped without an error. Two IDs that name the same part both get that part's
// remap.
Status<opc::PackageError> stamp_header_footers(HeaderFooterEntries& entries,
                                               const std::map<std::string, ParaIdRemap, std::less<>>& remaps,
                                               const RelationshipIndex& relationships, std::string_view main_part) {
  for (auto& [id, story] : entries) {
    const opc::Relationship* r = relationships.find(id);
    if (!r || r->target_mode == opc::TargetMode::External) continue;
    const auto name = resolve_target_or_none(main_part, r->target);
    if (!name) continue;
    if (const ParaIdRemap* remap = remap_of(remaps, *name)) QMD_TRY(remap_header_footer_paragraph_ids(story, *remap));
  }
  return Ok{};
}

Status<opc::PackageError> stamp_stories(const std::map<std::string, ParaIdRemap, std::less<>>& remaps,
                                        SaveRequest& request, const RelationshipIndex& relationships,
                                        std::string_view main_part) {
  if (const ParaIdRemap* remap = remap_of(remaps, main_part)) {
    // The body's remap counts the main part's paragraphs; the comments' are another part's.
    std::optional<std::vector<Comment>> comments;
    comments.swap(request.body.comments);
    auto stamped = remap_document_body_paragraph_ids(
        request.body, [remap](json::Value& value) { remap_paragraph_ids_in_json(value, *remap); });
    // The comments go back before the result is checked, so a failed remap does not lose them, and
    // the comments step below finds them in place.
    request.body.comments.swap(comments);
    QMD_TRY(std::move(stamped));
  }
  if (const ParaIdRemap* remap = remap_of(remaps, kCommentsPart); remap && request.body.comments) {
    QMD_TRY(remap_comment_paragraph_ids(*request.body.comments, *remap));
  }
  QMD_TRY(stamp_header_footers(request.header_entries, remaps, relationships, main_part));
  QMD_TRY(stamp_header_footers(request.footer_entries, remaps, relationships, main_part));
  if (const ParaIdRemap* remap = remap_of(remaps, "word/footnotes.xml")) {
    // Separator notes belong to the same part as the ordinary ones, so both lists take the one
    // remap.
    QMD_TRY(remap_note_paragraph_ids(request.footnotes, *remap));
    QMD_TRY(remap_note_paragraph_ids(request.footnote_separators, *remap));
  }
  if (const ParaIdRemap* remap = remap_of(remaps, "word/endnotes.xml")) {
    QMD_TRY(remap_note_paragraph_ids(request.endnotes, *remap));
    QMD_TRY(remap_note_paragraph_ids(request.endnote_separators, *remap));
  }
  return Ok{};
}

bool is_valid_utf8(std::string_view bytes) { return !first_utf8_failure(bytes); }

// Drops the prefix, "w15:paraId" giving "paraId", so that the match does not depend on the prefix
// a part declares.
std::string_view local_name(std::string_view name) {
  const size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The companion's paraId and paraIdParent values that the remap moves, rewritten in place.
std::optional<std::string> remap_companion(std::string_view text, const std::map<uint32_t, std::string>& remap) {
  if (!is_valid_utf8(text)) return std::nullopt;
  const auto tags = xml::scan_xml_tags(text);
  if (!tags) return std::nullopt;
  // Edits are collected first and applied together, since the tag offsets refer to the unedited
  // text.
  std::vector<TextInsertion> insertions;
  for (const xml::LexicalTag& tag : *tags) {
    for (const xml::LexicalAttribute& a : tag.attributes) {
      const std::string_view local = local_name(a.name);
      // The parent reference goes through the same map, so a reply still finds its parent's entry
      // after the parent's ID moves.
      if (local != "paraId" && local != "paraIdParent") continue;
      const auto decoded = decode_xml_attribute_value(a.value_in(text));
      const auto value = decoded ? parse_para_id(*decoded) : std::nullopt;
      if (!value) continue;
      const auto moved = remap.find(*value);
      // Each value is looked up once, by its old ID. A remap of A to B and B to A therefore swaps
      // the two and does not chain them.
      if (moved != remap.end()) insertions.push_back(TextInsertion{a.value_start, a.value_end, moved->second});
    }
  }
  return apply_text_insertions(text, insertions);
}

}  // namespace

Result<AppliedPlan, opc::PackageError> apply_para_id_plan(const ParaIdPlan& plan, SaveRequest& request,
                                                          const RelationshipIndex& relationships,
                                                          const OutputPartTable& table) {
  QMD_TRY(validate_plan_identities(plan));
  std::map<std::string, ParaIdRemap, std::less<>> remaps;
  // A later assignment for the same part and ordinal replaces the earlier one.
  for (const StoryParaIdAssignment& a : plan.story_assignments) remaps[a.part][a.source_ordinal] = a.para_id;
  if (!remaps.empty()) QMD_TRY(stamp_stories(remaps, request, relationships, table.main_part_name()));

  AppliedPlan applied;
  for (const PartParaIdAssignments& part : plan.part_assignments) {
    // A repeated part name replaces the earlier assignments as a whole; the two are not merged.
    applied.part_assignments.insert_or_assign(part.part, part.assignments);
  }
  for (const auto& [name, assignments] : applied.part_assignments) {
    // The comments part keeps its assignments in the result but gets no repaired text here,
    // because its companions have to change with it, as patch_comment_para_ids does.
    if (name == kCommentsPart) continue;
    // Works from the source bytes, so a put made earlier in the save cannot shift the paragraphs
    // the ordinals count. A part the source package lacks is passed over.
    const auto source = table.source_part_bytes(name);
    if (!source) continue;
    // A part that cannot be repaired is left out of the result and does not fail the save.
    if (auto repaired = repair_part_para_ids(*source, assignments)) {
      applied.repaired.insert_or_assign(name, std::move(*repaired));
    }
  }
  return applied;
}

// Each item pairs a paragraph's ordinal in the source comments part with its new ID. The patch is
// all or nothing: an empty result means that some part could not be edited consistently. Otherwise
// the comments part comes first, followed by the companions whose text changed.
std::optional<std::vector<std::pair<std::string, std::string>>> patch_comment_para_ids(
    const OutputPartTable& table, const std::vector<std::pair<uint32_t, std::string>>& items) {
  const auto comments = table.source_part_bytes(kCommentsPart);
  if (!comments || !is_valid_utf8(*comments)) return std::nullopt;
  const auto tags = scan_fragment_para_ids(*comments);
  if (!tags) return std::nullopt;
  // Counts how many paragraphs carry each ID, by parsed value and not by spelling, for the
  // uniqueness check below.
  std::map<uint32_t, size_t> occurrences;
  for (const ParagraphTagInfo& tag : *tags) {
    if (const auto id = tag.para_id ? parse_para_id(*tag.para_id) : std::nullopt) ++occurrences[*id];
  }
  using Companion = std::pair<std::string_view, std::optional<std::string_view>>;
  const Companion companions[] = {{kCommentsExtendedPart, table.source_part_bytes(kCommentsExtendedPart)},
                                  {kCommentsIdsPart, table.source_part_bytes(kCommentsIdsPart)}};
  UsedParaIds companion;
  for (const auto& [name, part] : companions) {
    if (!part) continue;
    const UsedParaIds found = collect_xml_para_ids(*part);
    companion.insert(found.begin(), found.end());
  }

  // Holds just the moves the companions must follow. If paragraph 2 has the ID 00000005, a
  // companion mentions it, and the item is 2 with "0000000A", then 5 maps to "0000000A".
  std::map<uint32_t, std::string> remap;
  for (const auto& [ordinal, text] : items) {
    // An ordinal past the last paragraph means the items do not fit this part, so nothing is
    // patched.
    if (ordinal >= tags->size()) return std::nullopt;
    const auto& old_text = (*tags)[ordinal].para_id;
    const auto old = old_text ? parse_para_id(*old_text) : std::nullopt;
    // With no valid old ID there is no key a companion could hold; the new ID is still passed to
    // the repair below.
    if (!old) continue;
    if (parse_para_id(text) == old) continue;
    // An ID that no companion mentions can change freely, even when several paragraphs share it.
    if (!companion.contains(*old)) continue;
    // A shared identity cannot be moved: the companions could not tell whose entry it keys.
    if (occurrences[*old] != 1) return std::nullopt;
    remap.insert_or_assign(*old, text);
  }

  // Takes all the items, including those that needed no companion move.
  auto patched = repair_part_para_ids(*comments, items);
  if (!patched) return std::nullopt;
  std::vector<std::pair<std::string, std::string>> parts;
  parts.emplace_back(std::string(kCommentsPart), std::move(*patched));
  for (const auto& [name, part] : companions) {
    if (!part) continue;
    auto changed = remap_companion(*part, remap);
    if (!changed) return std::nullopt;
    // An unchanged companion is not returned, so the caller has no reason to replace it.
    if (*changed != *part) parts.emplace_back(std::string(name), std::move(*changed));
  }
  return parts;
}

}  // namespace qmd::docx
