// The record every story seeding step works in: the document-level inputs each step consults
// (styles, theme, field-order texts, compatibility mode) and where a story's source lies.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/value.hpp"
#include "seeding/paragraph_formatting.hpp"
#include "seeding/seeded_segment.hpp"

namespace qmd::seeding {

// The styles of a seeding context; its paragraph overlay is the current cell's conditional
// paragraph properties while a table cell's story is seeded.
using SeedStyles = StyleContext;

// From a record's compact text with sorted members to the same record's text in field order.
using FieldOrderTexts = FormattingKeyTable;

// One step of a story's source path.
namespace source_step {
struct Body {
  friend bool operator==(const Body&, const Body&) = default;
};
struct Comment {
  std::string id;
  friend bool operator==(const Comment&, const Comment&) = default;
};
struct Note {
  std::string id;
  std::string kind;  // "footnote" or "endnote"
  friend bool operator==(const Note&, const Note&) = default;
};
struct Block {
  uint64_t index = 0;
  friend bool operator==(const Block&, const Block&) = default;
};
struct Row {
  uint64_t index = 0;
  friend bool operator==(const Row&, const Row&) = default;
};
struct Cell {
  uint64_t index = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};
struct Sdt {
  friend bool operator==(const Sdt&, const Sdt&) = default;
};
}  // namespace source_step

using SourceStep = std::variant<source_step::Body, source_step::Comment, source_step::Note, source_step::Block,
                                source_step::Row, source_step::Cell, source_step::Sdt>;

// What "no compatibility mode" is stored as: the mode a document without settings runs in.
inline constexpr uint8_t kDefaultCompatibilityMode = 12;

struct SeedContext {
  // The top-level story being seeded; paragraphs in cells and content controls carry it too.
  std::string current_story_id;
  SeedStyles styles;
  std::optional<json::Value> theme;
  // Shared read-only between the body's context and the comments' context.
  std::shared_ptr<const FieldOrderTexts> field_order_texts;
  std::map<std::string, std::vector<SourceStep>, std::less<>> source_paths;
  uint8_t compatibility_mode = kDefaultCompatibilityMode;
};

// A context with nothing seeded yet, no theme, no field-order texts and mode 12.
SeedContext new_seed_context(SeedStyles styles);

// The id of the first style, in ascending id order, whose "type" is `type_name` exactly and
// whose "default" is set.
std::optional<std::string> find_default_style(const SeedStyles& styles, std::string_view type_name);

}  // namespace qmd::seeding
