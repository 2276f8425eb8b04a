// The identity passes over the body's paragraphs: the fresh identities given at opening and the
// source ones a save puts back. Apart from the other helpers, as each pass instantiates the
// rewrite of every block kind holding paragraphs.
#include <fmt/format.h>

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "docx_document/opened_document.hpp"
#include "docx_document/view_builders.hpp"
#include "docx_read/para_id_collection.hpp"
#include "docx_read/paragraph_rewrite.hpp"

namespace qmd::document {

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

void restore_source_identities(std::vector<docx::BlockContent>& blocks, const SyntheticIdentities& identities) {
  uint64_t ordinal = 0;
  auto restore = [&](json::Shared<docx::Paragraph>& p) {
    const auto it = identities.find(ordinal++);
    if (it == identities.end() || p->para_id != it->second.assigned) return false;
    docx::Paragraph changed = *p;
    changed.para_id = it->second.source;
    changed.repeated_para_id = true;
    p = json::Shared<docx::Paragraph>(std::move(changed));
    return true;
  };
  docx::rewrite_paragraphs(blocks, restore);
}

}  // namespace qmd::document
