// Table seeding on arbitrary JSON read through the order-keeping reader: {"table", "styles" (id
// to style), "defaultTableStyle", "theme", "compatibilityMode"}. Every row must come back with at
// least one cell, every cell with its spans, and no attribute may be null.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "json/content.hpp"
#include "json/script_text.hpp"
#include "seeding/cell_shading.hpp"
#include "seeding/json_lookup.hpp"
#include "seeding/table_seeding.hpp"
#include "registry.hpp"

namespace qmd::fuzz::seeding_tables_fuzz {
namespace {

namespace json = qmd::json;
namespace seeding = qmd::seeding;

void check_no_null_attribute(const json::Object& attributes) {
  for (const auto& a : attributes) {
    if (a.value.is_null()) std::abort();
  }
}

}  // namespace

int test_one_input(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto ordered = json::parse_ordered_json(text);
  if (!ordered.ok()) return 0;
  const json::Value v = json::content_to_value(*ordered);

  seeding::SeedStyles styles;
  if (const json::Object* list = seeding::object_of(seeding::member(v, "styles"))) {
    styles.has_styles = true;
    for (const auto& m : *list) styles.styles.emplace(m.key, m.value);
  }
  if (const std::string* id = seeding::string_of(seeding::member(v, "defaultTableStyle"))) {
    styles.default_table_style = *id;
  }
  const json::Value* mode = seeding::member(v, "compatibilityMode");
  const uint8_t compatibility = mode != nullptr && mode->is_number() ? static_cast<uint8_t>(seeding::saturating_count(*mode) % 256) : 12;
  static const json::Value kNone;
  const json::Value* table_member = seeding::member(v, "table");
  const json::Value& table = table_member != nullptr ? *table_member : v;
  const json::Value* theme = seeding::member(v, "theme");

  const seeding::SeededTable seeded = seeding::seed_table(table, styles, theme, compatibility);
  check_no_null_attribute(seeded.attributes);
  const auto stories = seeding::story_cell_indices(table);
  if (stories.size() != seeded.rows.size()) std::abort();
  for (size_t r = 0; r < seeded.rows.size(); ++r) {
    const seeding::SeededRow& row = seeded.rows[r];
    if (row.cells.empty()) std::abort();
    // A row's story cells are its seeded cells, unless it got the one synthetic cell.
    if (!stories[r].empty() && stories[r].size() != row.cells.size()) std::abort();
    check_no_null_attribute(row.attributes);
    for (const seeding::SeededCell& cell : row.cells) {
      check_no_null_attribute(cell.attributes);
      for (const char* key : {"colspan", "rowspan", "noWrap"}) {
        if (cell.attributes.find(key) == nullptr) std::abort();
      }
      if (cell.content.empty()) std::abort();
    }
  }
  // On the theme path a fill is always six upper-case hex digits.
  if (const json::Value* formatting = seeding::member(v, "cellFormatting")) {
    const json::Value* fill = seeding::member(seeding::member(formatting, "shading"), "fill");
    const auto colour = seeding::resolve_cell_fill(*formatting, theme != nullptr ? theme : &kNone);
    if (colour && seeding::string_of(seeding::member(fill, "themeColor")) != nullptr &&
        !seeding::is_truthy(seeding::member(fill, "auto"))) {
      if (colour->size() != 6) std::abort();
      for (char c : *colour) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) std::abort();
      }
    }
  }
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::seeding_tables_fuzz
