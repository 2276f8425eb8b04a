// One text item of a line, placed by the paragraph painter at a pen position with a known advance:
// the washes under it, the text, and the lines over it, all with the run's metadata.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "build_input/run_records.hpp"
#include "display_builder/page_paint_context.hpp"
#include "display_list/primitive.hpp"

namespace qmd::display_builder {

// The block a primitive was drawn for, by its id's JSON type: a number or a string, else neither.
struct BlockIdentity {
  display::OptionalNumber block_id;
  std::optional<std::string> block_key;
};

BlockIdentity block_identity_of(const json::Value& id);

// Sets the identity's key on a bundle.
void apply_block_identity(display::PrimitiveMetadata& m, const BlockIdentity& block);

// What a paragraph fragment marks on everything it draws: its positions, its paragraph, its line
// range and the content controls around it. Keys it does not set are left as they are.
struct FragmentStamp {
  std::optional<int64_t> fragment_doc_start;
  std::optional<int64_t> fragment_doc_end;
  const std::string* para_id = nullptr;
  std::optional<uint64_t> from_line;
  std::optional<uint64_t> to_line;
  std::optional<display::SdtAttrs> sdt;
  std::vector<display::SdtAttrs> sdt_path;

  void apply(display::PrimitiveMetadata& m) const;
  // True when the metadata already carries every key the stamp sets, as the stamp sets it.
  bool carried_by(const display::HeldMetadata& held) const;
};

struct TextRunItem {
  std::string_view text;
  const build_input::RunPropertiesIn* run = nullptr;  // never null when painted
  std::optional<int64_t> pm_start;
  std::optional<int64_t> pm_end;
  display::OptionalNumber word_spacing;  // justified lines only
  uint8_t level = 0;                     // odd is right to left
  std::optional<uint64_t> logical_order;
  uint64_t start_char = 0;  // UTF-16 offsets inside the run's text
  uint64_t end_char = 0;
  bool measured = false;  // from the line's own slices or advances, not estimated
  bool synthetic_fallback = false;
  const BlockIdentity* block = nullptr;
  const FontChainTable* font_chains = nullptr;
  bool auto_space_de = true;
  bool auto_space_dn = true;
  const build_input::FieldRunIn* field = nullptr;  // the field whose value the text shows
  const FragmentStamp* stamp = nullptr;             // set on the run's metadata as it is made
  double x = 0;
  double baseline_y = 0;
  double advance = 0;
  double line_top = 0;
  double line_bottom = 0;
};

// The text as glyph runs when the item has a chain of faces that can shape it, else as one text
// primitive with a CSS font.
void paint_text_run(std::vector<display::Primitive>& primitives, const TextRunItem& item);

}  // namespace qmd::display_builder
