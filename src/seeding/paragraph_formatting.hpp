// The effective formatting of a paragraph before its runs are seeded: document defaults, then
// an overlay of the caller's (a table cell's conditional paragraph properties), then the style.
#pragma once

#include <array>
#include <memory>
#include <utility>
#include <optional>
#include <string>
#include <string_view>

#include "json/value.hpp"
#include "seeding/run_formatting.hpp"

namespace qmd::seeding {

// A style table shared by handle: every context seeded from one document's styles, and every
// export session and scratch seeding made from them, holds the one table. A change made
// through a handle that shares it copies the table first.
class SharedStyleTable {
 public:
  using const_iterator = StyleTable::const_iterator;

  SharedStyleTable() = default;
  operator const StyleTable&() const { return table(); }
  const StyleTable& table() const { return table_ ? *table_ : empty_table(); }

  const_iterator begin() const { return table().begin(); }
  const_iterator end() const { return table().end(); }
  const_iterator find(std::string_view id) const { return table().find(id); }
  bool contains(std::string_view id) const { return table().contains(id); }
  const json::Value& at(std::string_view id) const { return find(id)->second; }
  size_t size() const { return table().size(); }
  bool empty() const { return table().empty(); }

  template <typename... Args>
  auto emplace(Args&&... args) {
    return writable().emplace(std::forward<Args>(args)...);
  }
  template <typename Key, typename Value>
  auto insert_or_assign(Key&& key, Value&& value) {
    return writable().insert_or_assign(std::forward<Key>(key), std::forward<Value>(value));
  }

 private:
  static const StyleTable& empty_table();
  StyleTable& writable() {
    if (!table_) {
      table_ = std::make_shared<StyleTable>();
    } else if (table_.use_count() > 1) {
      table_ = std::make_shared<StyleTable>(*table_);
    }
    return *table_;
  }
  std::shared_ptr<StyleTable> table_;
};

// The style data of a seeding context, read-only while paragraphs and runs are seeded.
struct StyleContext {
  // Set when the model has a styles record; with it off the rest is empty and no paragraph
  // style formatting is resolved.
  bool has_styles = false;
  std::optional<std::string> default_paragraph_style;
  std::optional<std::string> default_table_style;
  std::optional<std::string> default_character_style;
  // The styles part's "docDefaults" ("pPr", "rPr"); absent when the document has none.
  std::optional<json::Value> document_defaults;
  // Merged over the defaults' "pPr" and under the style's: table seeding puts a cell's
  // conditional paragraph properties here while the cell's story is seeded.
  std::optional<json::Value> paragraph_overlay;
  SharedStyleTable styles;
};

struct StyleFormatting {
  std::optional<json::Value> paragraph;
  std::optional<json::Value> run;
  friend bool operator==(const StyleFormatting&, const StyleFormatting&) = default;
};

// Paragraph formatting `overlay` over `base`: the first-line indent and the hanging flag move
// as one pair, numbering, frame and borders merge member by member, and the paragraph mark's
// run properties merge as run formatting.
std::optional<json::Value> merge_paragraph_formatting(const json::Value* base, const json::Value* overlay);

// A shallow overlay of paragraph properties, as conditional table regions lay one over another:
// an overlay that sets the first-line indent without a hanging flag drops the base's flag. A
// non-object overlay leaves a copy of the base (nothing without a base).
std::optional<json::Value> level_indentation(const json::Value* base, const json::Value* overlay);

// What the document defaults, the overlay and the style `style_id` (or, failing it, the default
// paragraph style) give a paragraph and its runs.
StyleFormatting style_formatting(const StyleContext& context, std::optional<std::string_view> style_id);

// The run formatting that the style a paragraph's form names (or the default paragraph style)
// gives its runs; nothing where the document has no styles.
std::optional<json::Value> paragraph_style_runs(const StyleContext& context, const json::Value& paragraph);

// "bold", "italic", "underline", "strike", "vertAlign", "hidden" of the style's run formatting,
// null where it has none.
std::array<json::Value, 6> style_emphasis(const StyleContext& context, std::optional<std::string_view> style_id);

// Whether two styles agree on those six values (1 and 1.0 differ).
bool style_emphasis_equal(const StyleContext& context, std::optional<std::string_view> first,
                          std::optional<std::string_view> second);

}  // namespace qmd::seeding
