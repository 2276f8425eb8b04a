// Paragraph seeding on arbitrary JSON read through the order-keeping reader: the value as a
// paragraph (its style members as the style data, see seeding_input.hpp,
// the document's own records as the formatting key table). Every call gives a result whose
// anchors stay within the segments. Break markers and records need not agree here: a field result
// holding something other than runs shows markers no record follows, which is why paragraph block
// seeding compares the two before it keeps the records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "json/content.hpp"
#include "json/script_text.hpp"
#include "json/value_writer.hpp"
#include "seeding/paragraph_seeding.hpp"
#include "seeding_input.hpp"
#include "registry.hpp"

namespace qmd::fuzz::seeding_paragraphs_fuzz {
namespace {

namespace json = qmd::json;
namespace seeding = qmd::seeding;

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto input = qmd::fuzzing::read_seeding_input(text);
  if (!input) return 0;
  const json::Value& v = input->value;
  const seeding::FormattingKeyTable& table = input->table;
  const seeding::StyleContext& context = input->context;

  const seeding::SeededParagraph p = seeding::seed_paragraph(v, context, table);
  for (const auto& s : p.segments) {
    for (const auto& a : s.attributes) {
      if (a.value.is_null()) std::abort();
    }
  }
  for (const auto& a : p.anchors) {
    if (a.segment_index > p.segments.size()) std::abort();
  }
  // Break positions are not checked: a hyperlink shows its structured children but its breaks
  // are located among its children, so the two lists may place them apart.
  for (const auto& a : p.pilcrow_attributes) {
    if (a.value.is_null()) std::abort();
  }
  if (p.pilcrow_attributes.find("hangingIndent") == nullptr) std::abort();
  (void)seeding::segments_to_json(p.segments);
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::seeding_paragraphs_fuzz
