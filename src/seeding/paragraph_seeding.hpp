// One paragraph of the model, in its JSON form, as what a story holds of it: its content's
// segments, the pilcrow attributes that end it, the records of its page and column breaks, and
// where the source elements that no segment shows stood.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"
#include "seeding/break_records.hpp"
#include "seeding/paragraph_formatting.hpp"
#include "seeding/seeded_segment.hpp"

namespace qmd::seeding {

// A source element the segments do not show, and the segment it stands before (the number of
// segments when it stands at the end).
struct ElementAnchor {
  std::string name;
  uint32_t segment_index = 0;
  // The anchor is the embed of an inline content control: the element lies inside it.
  bool in_content_control = false;
  friend bool operator==(const ElementAnchor&, const ElementAnchor&) = default;
};

// A text of a paragraph seeded ahead on another core for a story whose drain takes its texts
// at once: what StoryDrain::feed_text is then given for it, in order, on the story's own thread.
struct FedText {
  std::string_view text;
  std::shared_ptr<const AttributeShape> shape;
  uint32_t units = 0;
  bool measured = false;
};

struct SeededParagraph {
  std::vector<SeededSegment> segments;
  std::vector<ElementAnchor> anchors;
  std::vector<BreakRecord> breaks;
  json::Object pilcrow_attributes;
  // The pilcrow attributes hold a null "paraId" and "sourceParaId" where the block puts its
  // identity: each is put there or, when the block has none, taken out.
  bool identity_slots = false;
  // Instead of the pilcrow attributes, the parts of its payload (seed_direct_paragraph), for the
  // block to put its identity in.
  std::shared_ptr<ReadyPilcrow> ready;
  // Instead of segments and a pilcrow of its own, its texts were made into its story's content
  // at once and its pilcrow, made ready, is the drain's (StoryDrain::fed_pilcrow), for the block
  // to put its identity in and end (seed_direct_paragraph).
  bool fed = false;
  // Seeded ahead (`fed` set, no drain at hand): the texts the drain is to be fed, and the pilcrow
  // made ready in `ready`.
  std::vector<FedText> fed_texts;
};

// Never fails: a member that is missing or of another kind gives nothing for itself.
SeededParagraph seed_paragraph(const json::Value& paragraph, const StyleContext& context,
                               const FormattingKeyTable& table);

}  // namespace qmd::seeding
