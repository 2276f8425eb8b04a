/*
 * Replaces changed w:p elements in the text of a part and keeps the rest as it stands. The new
 * text of a paragraph comes either from the paragraph writer run on the model or from a range cut
 * out of a complete rewrite. Both routes demand equal paragraph counts and one range per identity,
 * and collect every replacement before applying any, so all offsets refer to the unaltered current
 * text. An empty optional means that the patch was declined, not that an error occurred.
 */
#include "docx_write/paragraph_id_patch.hpp"

#include "docx_read/paragraph_identity.hpp"
#include "docx_write/paragraph_census.hpp"
#include "docx_write/paragraph_writer.hpp"
#include "docx_write/save_request.hpp"

namespace qmd::docx {

namespace {

// The single range of `id`, if it has exactly one.
std::optional<std::pair<size_t, size_t>> single_span(const ParagraphSpanIndex& index, std::string_view id) {
  const auto it = index.spans.find(id);
  // With two ranges for one identity there is no telling which is meant, so a duplicate is treated
  // like a missing one.
  if (it == index.spans.end() || it->second.size() != 1) return std::nullopt;
  return it->second.front();
}

}  // namespace

Result<std::optional<std::string>, opc::PackageError> patch_story_paragraphs(const std::vector<BlockContent>& blocks,
                                                                             std::string_view current,
                                                                             const std::vector<std::string>& changed,
                                                                             SerializerContext& ctx) {
  using Patched = std::optional<std::string>;
  const ChangedParaIdSet ids(changed.begin(), changed.end());
  ParagraphCensus census;
  census.changed_ids = &ids;
  if (!census_blocks(census, blocks) || census.refused) return Patched();
  // This shortcut comes after the census, so a model that the census refuses gives nothing even
  // when no paragraph changed.
  if (changed.empty()) return Patched(std::string(current));
  const auto index = scan_paragraph_spans(current);
  // Unique identities alone would not reveal an added or removed paragraph. With 12 in the text
  // and 13 in the model, the patch is declined although each changed paragraph could be found.
  if (!index || index->paragraph_count != census.paragraph_count) return Patched();

  std::vector<TextInsertion> replacements;
  replacements.reserve(changed.size());
  for (const std::string& id : changed) {
    const auto span = single_span(*index, id);
    const auto model = census.paragraphs.find(id);
    if (!span || model == census.paragraphs.end() || model->second.size() != 1) return Patched();
    QMD_TRY_ASSIGN(std::string written, write_paragraph(model->second.front(), ctx));
    replacements.push_back(TextInsertion{span->first, span->second, std::move(written)});
  }
  // Overlapping ranges (a changed paragraph inside another, an identity listed twice) are refused.
  return apply_text_insertions(current, replacements);
}

std::optional<std::string> patch_story_from_rewrite(std::string_view current, std::string_view rewritten,
                                                    const std::vector<std::string>& changed) {
  // Here the shortcut comes first, so neither text is scanned when nothing changed.
  if (changed.empty()) return std::string(current);
  const auto source = scan_paragraph_spans(current);
  const auto written = scan_paragraph_spans(rewritten);
  if (!source || !written || source->paragraph_count != written->paragraph_count) return std::nullopt;
  std::vector<TextInsertion> replacements;
  replacements.reserve(changed.size());
  for (const std::string& id : changed) {
    const auto from = single_span(*source, id);
    const auto to = single_span(*written, id);
    if (!from || !to) return std::nullopt;
    // The offsets on the left belong to the current text and those on the right to the rewrite;
    // the two must not be mixed, as the same paragraph may stand at different places.
    replacements.push_back(
        TextInsertion{from->first, from->second, std::string(rewritten.substr(to->first, to->second - to->first))});
  }
  // Overlapping ranges (a changed paragraph inside another, an identity listed twice) are refused.
  return apply_text_insertions(current, replacements);
}

}  // namespace qmd::docx
