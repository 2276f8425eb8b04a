// Paragraph seeding on arbitrary JSON read through the order-keeping reader: the value as a
// paragraph (its "styles", "docDefaults" and "defaultCharacterStyle" members as the style data,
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

namespace {

namespace json = qmd::json;
namespace seeding = qmd::seeding;

const json::Value* member(const json::Value& v, std::string_view key) {
  return v.is_object() ? v.as_object().find(key) : nullptr;
}

void add_keys(const json::Content& c, seeding::FormattingKeyTable& table) {
  if (c.kind != json::Content::Kind::object) return;
  for (const auto& m : c.members) {
    table.emplace(json::value_to_text(json::content_to_value(m.value)), json::write_compact_json_value(m.value));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto ordered = json::parse_ordered_json(text);
  if (!ordered.ok()) return 0;
  seeding::FormattingKeyTable table;
  add_keys(*ordered, table);
  const json::Value v = json::content_to_value(*ordered);

  seeding::StyleContext context;
  if (const json::Value* styles = member(v, "styles"); styles != nullptr && styles->is_object()) {
    context.has_styles = true;
    for (const auto& m : styles->as_object()) context.styles.emplace(m.key, m.value);
  }
  if (const json::Value* defaults = member(v, "docDefaults")) context.document_defaults = *defaults;
  if (const json::Value* id = member(v, "defaultCharacterStyle"); id != nullptr && id->is_string()) {
    context.default_character_style = id->as_string();
  }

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
