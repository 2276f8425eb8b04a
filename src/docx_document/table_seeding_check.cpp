/*
 * Seeds one table from a JSON request and returns the result as JSON text. Only text that does not
 * parse is an error here; optional members of the wrong type fall back to their defaults.
 */
#include "docx_document/table_seeding_check.hpp"

#include <optional>
#include <utility>

#include "json/content.hpp"
#include "json/value_writer.hpp"
#include "seeding/json_lookup.hpp"
#include "seeding/seed_context.hpp"
#include "seeding/table_seeding.hpp"

namespace qmd::document {

Result<std::string, EngineError> seeded_table_json(std::string_view request) {
  auto parsed = json::parse_value(request);
  if (!parsed.ok()) {
    return make_err(EngineError{engine_error::InvalidInput{"invalid table seeding input: " + parsed.error().to_string()}});
  }
  const json::Value& r = *parsed;
  seeding::SeedStyles styles;
  if (const json::Value* list = seeding::member(r, "styles"); list != nullptr && list->is_array()) {
    // Set for an empty array too, so an empty style list stays distinct from an absent one.
    styles.has_styles = true;
    for (const json::Value& style : list->as_array()) {
      if (const std::string* id = seeding::string_of(seeding::member(style, "styleId"))) styles.styles.emplace(*id, style);
    }
  }
  if (const std::string* id = seeding::string_of(seeding::member(r, "defaultTableStyle"))) styles.default_table_style = *id;
  uint8_t mode = seeding::kDefaultCompatibilityMode;
  if (const json::Value* m = seeding::member(r, "compatibilityMode"); m != nullptr && m->is_number()) {
    const double d = m->to_double();
    // The range check keeps the cast defined; fractions are cut, so 14.9 gives 14, while 255.5 or
    // -1 keeps the default mode.
    if (d >= 0 && d <= 255) mode = static_cast<uint8_t>(d);
  }
  // Static, so the reference handed on when no table is given names a lasting value.
  static const json::Value kNoTable;
  const json::Value* table = seeding::member(r, "table");
  const seeding::SeededTable seeded =
      seeding::seed_table(table != nullptr ? *table : kNoTable, styles, seeding::member(r, "theme"), mode);
  return json::value_to_text(seeding::seeded_table_to_json(seeded));
}

}  // namespace qmd::document
