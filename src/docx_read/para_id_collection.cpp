#include "docx_read/para_id_collection.hpp"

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
  for (size_t i = 0; i < 4; ++i) {
    const char c = tail[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != ".xml"[i]) return false;
  }
  return true;
}

// A document type declaration can define entities; nothing after one is trusted.
bool holds_doctype(std::string_view text) { return text.find("<!DOCTYPE") != std::string_view::npos; }

// Replaced by a marked copy when it repeats an identity seen before.
bool flag_paragraph(json::Shared<Paragraph>& p, UsedParaIds& seen) {
  if (!p->para_id) return false;
  const auto value = parse_para_id(*p->para_id);
  if (!value) return false;
  if (seen.insert(*value).second) return false;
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

void flag_duplicate_para_ids(std::vector<BlockContent>& blocks, UsedParaIds& seen) {
  auto flag = [&](json::Shared<Paragraph>& p) { return flag_paragraph(p, seen); };
  rewrite_paragraphs(blocks, flag);
}

}  // namespace qmd::docx
