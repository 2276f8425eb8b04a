/*
 * Gathers the paragraph identities found in raw XML text and marks the model's paragraphs whose
 * identity came up before. Collection tokenizes each part and merges the parsed values into one
 * set. Marking walks the blocks with a set the caller passes in, so passing the same set for one
 * story after another leaves the first paragraph met unmarked and marks later ones. ReadParaIds
 * tells beforehand whether that walk can find a repeat.
 */
#include "docx_read/para_id_collection.hpp"

#include <algorithm>
#include <functional>
#include <string>

#include "docx_read/paragraph_rewrite.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

using namespace qmd::xml;
using namespace qmd::opc;

namespace {

bool ends_with_xml(std::string_view name) {
  if (name.size() < 4) return false;
  const std::string_view tail = name.substr(name.size() - 4);
  // Folds only A to Z, so the match does not depend on the locale.
  for (size_t i = 0; i < 4; ++i) {
    const char c = tail[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != ".xml"[i]) return false;
  }
  return true;
}

// A document type declaration can define entities; nothing after one is trusted.
bool holds_doctype(std::string_view text) { return text.find("<!DOCTYPE") != std::string_view::npos; }

// Both overloads return true for a new identity, which lets one template serve either set type.
bool newly_seen(UsedParaIds& seen, uint32_t id) { return seen.insert(id).second; }
bool newly_seen(SeenParaIds& seen, uint32_t id) { return seen.insert(id); }

// Replaced by a marked copy when it repeats an identity seen before.
template <class Seen>
bool flag_paragraph(json::Shared<Paragraph>& p, Seen& seen) {
  if (!p->para_id) return false;
  const auto value = parse_para_id(*p->para_id);
  if (!value) return false;
  if (newly_seen(seen, *value)) return false;
  // A paragraph already marked needs no copy.
  if (p->repeated_para_id == std::optional<bool>(true)) return false;
  Paragraph copy = *p;
  copy.repeated_para_id = true;
  p = json::Shared<Paragraph>(std::move(copy));
  return true;
}

}  // namespace

UsedParaIds collect_xml_para_ids(std::string_view xml) {
  UsedParaIds ids;
  XmlTagScanner scanner(xml);
  LexicalTag tag;
  size_t scanned_to = 0;
  while (true) {
    const XmlTagScanner::Step step = scanner.next(tag);
    const size_t gap_end = step == XmlTagScanner::Step::kTag ? tag.start : xml.size();
    // Searched before the tag's attributes are read, so no identity after a declaration is
    // collected.
    if (gap_end > scanned_to && holds_doctype(xml.substr(scanned_to, gap_end - scanned_to))) break;
    if (step != XmlTagScanner::Step::kTag) break;
    scanned_to = tag.end;
    for (const LexicalAttribute& a : tag.attributes) {
      const std::string_view local = local_name(a.name);
      if (local != "paraId" && local != "paraIdParent") continue;
      const auto value = decode_xml_attribute_value(a.value_in(xml));
      if (!value) continue;
      if (auto id = parse_para_id(*value)) ids.insert(*id);
    }
  }
  return ids;
}

UsedParaIds collect_para_ids(const std::vector<PackageEntry>& entries) {
  UsedParaIds ids;
  for (const PackageEntry& e : entries) {
    if (!ends_with_xml(e.name)) continue;
    ids.merge(collect_xml_para_ids(e.data()));
  }
  return ids;
}

Result<UsedParaIds, PackageError> collect_para_ids(const StoredPackage& package) {
  UsedParaIds ids;
  for (size_t i = 0; i < package.size(); ++i) {
    if (!ends_with_xml(package[i].name)) continue;
    QMD_TRY_ASSIGN(const SharedBytes bytes, package.inflate(i));
    ids.merge(collect_xml_para_ids(*bytes));
  }
  return ids;
}

namespace {

template <class Seen>
void flag_duplicates(std::vector<BlockContent>& blocks, Seen& seen) {
  auto flag = [&](json::Shared<Paragraph>& p) { return flag_paragraph(p, seen); };
  rewrite_paragraphs(blocks, flag);
}

}  // namespace

bool SeenParaIds::insert(uint32_t id) {
  // Keeps the table at most half full, so probing always reaches an empty slot: 64 slots take 32
  // identities, and the next insert (33 * 2 > 64) doubles them.
  if ((count_ + 1) * 2 > slots_.size()) {
    std::vector<uint64_t> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, 0);
    // Reinserting the old values counts them again.
    count_ = 0;
    for (uint64_t v : old)
      if (v != 0) insert(static_cast<uint32_t>(v - 1));
  }
  // The size is 64 doubled some number of times, so size - 1 works as a bit mask.
  const size_t mask = slots_.size() - 1;
  // Fibonacci hashing spreads the sequential identities that writers often give.
  for (size_t slot = (uint64_t{id} * 0x9E3779B97F4A7C15ull) >> 32 & mask;; slot = (slot + 1) & mask) {
    // Stored as id + 1 in 64 bits, so identity 0 differs from an empty slot and the largest one
    // does not wrap.
    if (slots_[slot] == uint64_t{id} + 1) return false;
    if (slots_[slot] == 0) {
      slots_[slot] = uint64_t{id} + 1;
      ++count_;
      return true;
    }
  }
}

bool ReadParaIds::any_repeated() {
  // No neighbour pair with left >= right means strictly rising, hence no repeats: 3, 5, 9 ends
  // here, while 3, 9, 3 is sorted to 3, 3, 9 and its equal neighbours are found.
  if (std::adjacent_find(ids_.begin(), ids_.end(), std::greater_equal<>()) == ids_.end()) return false;
  std::sort(ids_.begin(), ids_.end());
  return std::adjacent_find(ids_.begin(), ids_.end()) != ids_.end();
}

void flag_duplicate_para_ids(std::vector<BlockContent>& blocks, UsedParaIds& seen) { flag_duplicates(blocks, seen); }
void flag_duplicate_para_ids(std::vector<BlockContent>& blocks, SeenParaIds& seen) { flag_duplicates(blocks, seen); }

}  // namespace qmd::docx
