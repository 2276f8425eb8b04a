#include "seeding/seed_context.hpp"

#include <utility>

#include "seeding/json_lookup.hpp"

namespace qmd::seeding {

SeedContext new_seed_context(SeedStyles styles) {
  SeedContext context;
  context.styles = std::move(styles);
  context.field_order_texts = std::make_shared<const FieldOrderTexts>();
  return context;
}

std::optional<std::string> find_default_style(const SeedStyles& styles, std::string_view type_name) {
  // The map is ordered by id bytes, so the first hit is the smallest id whatever the document
  // order was.
  for (const auto& [id, style] : styles.styles) {
    if (!is_string_equal(member(style, "type"), type_name)) continue;
    if (is_truthy(member(style, "default"))) return id;
  }
  return std::nullopt;
}

}  // namespace qmd::seeding
