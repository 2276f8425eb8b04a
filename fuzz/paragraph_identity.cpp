// Lexical paragraph-identity rewrites on arbitrary text: the scan, the repair and the
// fragment listing must never crash, and a repair must keep every byte it does not replace.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <string>
#include <string_view>

#include "docx_read/paragraph_identity.hpp"
#include "registry.hpp"

namespace qmd::fuzz::paragraph_identity_fuzz {
using namespace qmd::docx;
using namespace qmd::xml;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// Tame names are those of namespace-well-formed XML as far as a repair can tell: no quotes,
// at most one colon in an attribute name (so every declared prefix is a plain name).
bool has_quote(std::string_view s) { return s.find_first_of("'\"") != std::string_view::npos; }

// Tags lie in order inside the text, bracketed, with their attribute values inside them.
void check_tags(std::string_view text, const std::vector<LexicalTag>& tags) {
  size_t previous_end = 0;
  for (const LexicalTag& tag : tags) {
    check(tag.start >= previous_end && tag.start < tag.end && tag.end <= text.size());
    check(text[tag.start] == '<' && text[tag.end - 1] == '>');
    check(tag.closing == text.substr(tag.start).starts_with("</"));
    check(!(tag.closing && tag.self_closing) && !(tag.closing && !tag.attributes.empty()));
    for (const LexicalAttribute& a : tag.attributes) {
      check(tag.start < a.value_start && a.value_start <= a.value_end && a.value_end < tag.end);
      check(text[a.value_start - 1] == text[a.value_end]);
      check(a.name.data() >= text.data() + tag.start &&
            a.name.data() + a.name.size() <= text.data() + tag.end);
    }
    previous_end = tag.end;
  }
}

// The output is the input with each insertion's span swapped for its text, and nothing else.
void check_splice(std::string_view text, const std::vector<TextInsertion>& insertions,
                  std::string_view out, bool tame_names) {
  std::vector<size_t> order(insertions.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return insertions[a].start < insertions[b].start ||
           (insertions[a].start == insertions[b].start && a > b);
  });
  size_t cursor = 0;
  size_t at = 0;
  for (size_t i : order) {
    const TextInsertion& ins = insertions[i];
    check(ins.start >= cursor && ins.end >= ins.start && ins.end <= text.size());
    // Only attribute values are replaced, and only from quote to quote.
    if (ins.end > ins.start) check(ins.start > 0 && text[ins.start - 1] == text[ins.end]);
    // Inserted names come from the text's own prefixes: only tame names keep quotes paired.
    if (tame_names) check(std::count(ins.text.begin(), ins.text.end(), '"') % 2 == 0);
    std::string_view kept = text.substr(cursor, ins.start - cursor);
    check(out.substr(at, kept.size()) == kept);
    at += kept.size();
    check(out.substr(at, ins.text.size()) == ins.text);
    at += ins.text.size();
    cursor = ins.end;
  }
  check(out.substr(at) == text.substr(cursor));
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  auto tags = scan_xml_tags(text);
  auto fragment = scan_fragment_para_ids(text);
  check(tags.has_value() == fragment.has_value());
  if (!tags) {
    check(!repair_xml_para_ids(text, {}, true).has_value());
    return 0;
  }
  check_tags(text, *tags);

  size_t paragraph_tags = 0;
  bool tame_names = true;
  for (const LexicalTag& tag : *tags) {
    if (!tag.closing && tag.name == "w:p") ++paragraph_tags;
    tame_names = tame_names && !has_quote(tag.name);
    for (const LexicalAttribute& a : tag.attributes) {
      tame_names = tame_names && !has_quote(a.name) &&
                   std::count(a.name.begin(), a.name.end(), ':') <= 1;
    }
  }
  check(fragment->size() == paragraph_tags);
  for (size_t i = 0; i < fragment->size(); ++i) {
    const ParagraphTagInfo& info = (*fragment)[i];
    check(info.ordinal == i && text.substr(info.span.start, 4) == "<w:p");
  }

  // The input's length picks the options, so every input tries both.
  const bool declare_on_root = (size & 1) != 0;
  const size_t stride = 1 + (size >> 1) % 3;
  ParaIdRemap remap;
  for (size_t i = 0; i < paragraph_tags; i += stride) {
    remap[static_cast<uint32_t>(i)] = format_para_id(static_cast<uint32_t>(i * 7 + 1));
  }
  auto insertions = para_id_repair_insertions(text, remap, declare_on_root);
  auto repaired = repair_xml_para_ids(text, remap, declare_on_root);
  check(insertions.has_value() == repaired.has_value());
  if (!repaired) return 0;
  check_splice(text, *insertions, *repaired, tame_names);

  // An ordinal past the last paragraph is always refused.
  ParaIdRemap beyond = {{static_cast<uint32_t>(paragraph_tags), "00000001"}};
  check(!repair_xml_para_ids(text, beyond, declare_on_root).has_value());

  // Names without quotes keep the tag boundaries, so the repaired text scans to the same tags.
  // Unless the repair declared a namespace (which can turn an attribute it passed over into
  // the identity of a later look), every remapped paragraph now carries its identity.
  if (tame_names) {
    auto again = scan_fragment_para_ids(*repaired);
    check(again.has_value() && again->size() == paragraph_tags);
    auto retags = scan_xml_tags(*repaired);
    check(retags.has_value() && retags->size() == tags->size());
    const bool declared = std::any_of(insertions->begin(), insertions->end(), [](const auto& i) {
      return i.text.find("xmlns:") != std::string::npos;
    });
    if (!declared) {
      for (const auto& [ordinal, identity] : remap) check((*again)[ordinal].para_id == identity);
    }
  }
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::paragraph_identity_fuzz
