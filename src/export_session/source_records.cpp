/*
 * Turns the working block left by seeding into records grouped by story. `anchor_seeded_positions`
 * runs first, on the written document, and returns lists parallel to the working block's anchors
 * and break embeds. `build_source_records` then pairs records and positions by index, so both
 * calls need the same unchanged working block. It handles blocks, then break embeds, then anchors,
 * because a break's placement rule needs the embed's index within its story.
 */
#include "export_session/source_records.hpp"

#include <utility>

namespace qmd::session {
namespace {

using AnchorList = std::vector<std::optional<structured::Anchor>>;

// A missing key marks a raw block. `ordinal` counts gaps alone, so keys `a`, none, `b`, none give
// `a`, gap 0, `b`, gap 1. A gap beyond the end of `names` is called `rawXml`, and one beyond the
// end of `anchors` gets no anchor.
std::vector<SourceBlock> source_blocks(const std::vector<std::optional<std::string>>& keys,
                                       const std::vector<std::string>* names, const AnchorList* anchors) {
  std::vector<SourceBlock> out;
  out.reserve(keys.size());
  size_t ordinal = 0;
  for (const std::optional<std::string>& key : keys) {
    if (key) {
      out.emplace_back(*key);
      continue;
    }
    SourceGap gap;
    gap.element_kind = names != nullptr && ordinal < names->size() ? (*names)[ordinal] : std::string("rawXml");
    if (anchors != nullptr && ordinal < anchors->size()) gap.anchor = (*anchors)[ordinal];
    out.emplace_back(std::move(gap));
    ++ordinal;
  }
  return out;
}

PlacementRule placement_rule(const seeding::AnchorRecord& record, const seeding::SeedWorkingBlock& working, const SeededPositions& positions,
                             const std::vector<uint64_t>& story_index_of_break, StorySourceRecords& records) {
  if (std::holds_alternative<seeding::anchor_placement::LeadingPageBreak>(record.placement))
    return placement::WhilePageBreakBeforeRun{};
  const auto* embed = std::get_if<seeding::anchor_placement::BreakEmbed>(&record.placement);
  // A record that names no break embed of its own story can only be placed unconditionally.
  if (embed == nullptr || embed->index >= working.break_embeds.size() ||
      working.break_embeds[embed->index].story_id != record.story_id)
    return placement::Always{};
  // `embed->index` counts the embeds of all stories, while the rule and `leave_aside` need the
  // index within one story. The check above made the embed's story the one `records` belongs to,
  // so the local index fits its list.
  const uint64_t local = story_index_of_break[embed->index];
  records.leave_aside.insert(local);
  return placement::WhileBreakEmbed{local, positions.break_embeds[embed->index]};
}

}  // namespace

// In `by_story` a story's anchors come first and its break embeds after them, whatever their
// offsets.
SeededPositions anchor_seeded_positions(const edit::EditingDoc& doc, const seeding::SeedWorkingBlock& working) {
  SeededPositions out;
  const crdt::ReadTxn txn = doc.doc().read();
  out.anchors.reserve(working.anchors.size());
  for (const seeding::AnchorRecord& r : working.anchors) {
    out.anchors.push_back(anchor_position(txn, r.story_id, r.offset));
    out.by_story[r.story_id].push_back(out.anchors.back());
  }
  out.break_embeds.reserve(working.break_embeds.size());
  for (const seeding::BreakEmbedRecord& r : working.break_embeds) {
    out.break_embeds.push_back(anchor_position(txn, r.story_id, r.offset));
    out.by_story[r.story_id].push_back(out.break_embeds.back());
  }
  return out;
}

SourceRecordsByStory build_source_records(
    const seeding::SeedWorkingBlock& working, const SeededPositions& positions,
    const std::map<std::string, std::vector<std::optional<structured::Anchor>>, std::less<>>* raw_block_anchors) {
  SourceRecordsByStory out;
  for (const auto& [story_id, keys] : working.block_keys) {
    const auto names = working.raw_element_names.find(story_id);
    const AnchorList* anchors = nullptr;
    if (raw_block_anchors != nullptr) {
      if (auto found = raw_block_anchors->find(story_id); found != raw_block_anchors->end()) anchors = &found->second;
    }
    out[story_id].blocks =
        source_blocks(keys, names != working.raw_element_names.end() ? &names->second : nullptr, anchors);
  }

  // Maps an embed's overall index to its index within its story: embeds of stories `a`, `b`, `a`
  // get 0, 0, 1.
  std::vector<uint64_t> story_index_of_break;
  story_index_of_break.reserve(working.break_embeds.size());
  for (size_t i = 0; i < working.break_embeds.size(); ++i) {
    const seeding::BreakEmbedRecord& r = working.break_embeds[i];
    std::vector<BreakEmbedSource>& list = out[r.story_id].break_records;
    story_index_of_break.push_back(list.size());
    list.push_back({positions.break_embeds[i], r.paragraph_key});
  }

  for (size_t i = 0; i < working.anchors.size(); ++i) {
    const seeding::AnchorRecord& r = working.anchors[i];
    StorySourceRecords& records = out[r.story_id];
    PackageOnlyItem item;
    item.position = positions.anchors[i];
    // An element records whether it lies in a content control but has no path, so `path` stays
    // empty for it.
    if (const auto* element = std::get_if<seeding::ElementAnchor>(&r.origin)) {
      item.item = UnsupportedElement{element->name};
      item.inside_embed = element->in_content_control;
    } else {
      const auto& record = std::get<seeding::BreakRecord>(r.origin);
      item.item = PackageBreak{record.kind, record.revision,
                               placement_rule(r, working, positions, story_index_of_break, records)};
      item.inside_embed = record.inside_embed();
      item.path = record.path;
    }
    records.package_only_items[r.paragraph_key].push_back(std::move(item));
  }
  return out;
}

}  // namespace qmd::session
