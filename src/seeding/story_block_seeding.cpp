#include "seeding/story_block_seeding.hpp"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "base/split_across_cores.hpp"
#include "base/worker_threads.hpp"
#include "docx_source/story_ids.hpp"
#include "seeding/block_seeding.hpp"
#include "seeding/direct_paragraphs.hpp"
#include "seeding/json_lookup.hpp"
#include "seeding/paragraph_items.hpp"
#include "seeding/run_formatting.hpp"
#include "seeding/story_drain.hpp"

namespace qmd::seeding {

namespace {

using json::Value;

enum class LastBlock : uint8_t { unset, paragraph, table, control };

const Value& synthetic_paragraph() {
  static const Value kParagraph = json::make_object({{"content", Value(json::Array{})}, {"type", "paragraph"}});
  return kParagraph;
}

void seed_raw_block(SeedContext& context, const std::string& story_id, const Value& block, uint64_t index) {
  const std::string* xml_text = string_of(member(block, "xml"));
  std::string xml = xml_text != nullptr ? *xml_text : std::string();
  std::vector<std::string>& names = context.working.raw_element_names[story_id];
  names.push_back(source::raw_xml_element_name(xml));
  const uint64_t position = names.size() - 1;
  if (auto path = child_source_path(context, story_id, {source_step::Block{index}})) {
    context.working.raw_blocks.push_back({story_id, std::move(*path), std::move(xml), position});
  }
}

void seed_block_control(SeedContext& context, size_t story_index, const Value& block, uint64_t index,
                        const std::string& key, StoryBlockOptions options) {
  static const Value kNoProperties;
  static const FieldOrderTexts kNoTexts;
  const Value* properties = member(block, "properties");
  json::Object payload = seed_block_sdt(properties != nullptr ? *properties : kNoProperties,
                                        context.field_order_texts ? *context.field_order_texts : kNoTexts);
  payload.put("story", key);
  SeededStory& story = context.stories[story_index];
  story.segments.push_back(make_embed_segment("blockSdt", std::move(payload), {}, std::nullopt, 1));
  record_child_path(context, story.story_id, key, {source_step::Block{index}, source_step::Sdt{}});
  seed_story_blocks(context, key, elements_of(member(block, "content")),
                    StoryBlockOptions{.break_embeds = options.break_embeds});
}

}  // namespace

// Adjacent segments of one comment extend the same stretch. No id is special: packages usually
// number comments from 0.
void RangeGroupGatherer::add(const SeededSegment& segment) {
  const uint32_t end = saturating_units(uint64_t{position_} + segment_units(segment));
  if (segment.comment_id) {
    auto [it, fresh] = group_of_.try_emplace(*segment.comment_id, groups_.size());
    if (fresh) {
      groups_.push_back({*segment.comment_id, {{position_, end}}});
    } else {
      std::vector<StoryRange>& ranges = groups_[it->second].ranges;
      if (ranges.back().end == position_) {
        ranges.back().end = end;
      } else {
        ranges.push_back({position_, end});
      }
    }
  }
  position_ = end;
}

namespace {

void compute_range_groups(SeededStory& story) {
  RangeGroupGatherer groups;
  for (const SeededSegment& segment : story.segments) groups.add(segment);
  story.range_groups = std::move(groups).take();
}

bool is_paragraph(const Value& block) { return is_string_equal(member(block, "type"), "paragraph"); }

// The road from the model for the paragraph `block`: `own`, what its source holds of it, else the
// one its tables' forms hold; null when the paragraph takes the road through its form.
const DirectParagraph* direct_paragraph(const SeedContext& context, const DirectParagraph* own, const Value& block) {
  if (own == nullptr && context.direct_forms != nullptr) return context.direct_forms->find(block);
  return own;
}

// The same for the block at `index` of the source.
const DirectParagraph* direct_paragraph(const SeedContext& context, const StoryBlockSource& source, uint64_t index,
                                        const Value& block) {
  return direct_paragraph(context, source.direct(index), block);
}

// Below this many blocks a story's paragraphs are seeded one by one as they are met.
constexpr size_t kStoryBlocksPerPiece = 1024;

// The story's paragraphs seeded ahead, in pieces at once on the cores to be had: a paragraph's
// segments depend only on the paragraph and the styles, which nothing changes while the story's
// own blocks are seeded (a table's cells set their overlay and put it back). Nothing for a story
// too short to split. `fed`: the story's drain takes its paragraphs of plain runs without
// segments, so those keep what it is to be fed (seed_direct_paragraph's `feed_ahead`).
std::vector<std::optional<SeededParagraph>> seed_paragraphs_ahead(const SeedContext& context,
                                                                  std::span<const Value> blocks,
                                                                  const StoryBlockSource& source, size_t first_block,
                                                                  size_t piece_blocks, bool drained, bool fed) {
  std::vector<std::optional<SeededParagraph>> out;
  if (!context.paragraphs_ahead || blocks.size() < 2 * piece_blocks || usable_cores() < 2) return out;
  static const FieldOrderTexts kNoTexts;
  const FieldOrderTexts& table = context.field_order_texts ? *context.field_order_texts : kNoTexts;
  out.resize(blocks.size());
  split_across_cores(blocks.size(), piece_blocks, usable_cores(), [&](size_t first, size_t last, size_t) {
    DirectLooks looks;
    for (size_t i = first; i < last; ++i) {
      const DirectParagraph* direct = direct_paragraph(context, source, first_block + i, blocks[i]);
      if (!(direct != nullptr && direct->formless()) && !is_paragraph(blocks[i])) continue;
      if (direct != nullptr) {
        out[i] = seed_direct_paragraph(blocks[i], *direct, context.styles, looks, drained, &table, nullptr, nullptr,
                                       fed);
      } else {
        out[i] = seed_paragraph(blocks[i], context.styles, table);
      }
    }
  });
  return out;
}

}  // namespace

std::optional<std::vector<SourceStep>> child_source_path(const SeedContext& context, std::string_view parent,
                                                        std::initializer_list<SourceStep> steps) {
  // Nested content gets a source path only when its story has one: a path is never guessed.
  if (context.source_paths.empty()) return std::nullopt;
  auto it = context.source_paths.find(parent);
  if (it == context.source_paths.end()) return std::nullopt;
  std::vector<SourceStep> path;
  path.reserve(it->second.size() + steps.size());
  path.insert(path.end(), it->second.begin(), it->second.end());
  path.insert(path.end(), steps);
  return path;
}

void record_child_path(SeedContext& context, std::string_view parent, const std::string& child,
                       std::initializer_list<SourceStep> steps) {
  if (auto path = child_source_path(context, parent, steps)) context.source_paths.insert_or_assign(child, std::move(*path));
}

uint32_t segment_units(const SeededSegment& segment) { return segment.is_text() ? segment.length : 1; }

namespace {

// block_key of a block whose "type" and, for a paragraph, "paraId" strings are read already;
// with `formless`, of the paragraph read from the model without a form of its own.
std::optional<std::string> block_key_of(BlockCounters& counters, std::string_view story_id, const Value& block,
                                        const std::string* type, const std::string* para_id,
                                        const DirectParagraph* formless = nullptr) {
  if (type != nullptr && *type == "rawXml") return std::nullopt;
  if (type != nullptr && *type == "paragraph") {
    const uint64_t number = counters.paragraphs++;
    const bool repeated =
        formless != nullptr ? formless->repeated_para_id() : is_truthy(member(block, "repeatedParaId"));
    if (para_id != nullptr && !para_id->empty() && !repeated) return *para_id;
    return std::string(story_id).append(":p").append(std::to_string(number));
  }
  if (type != nullptr && *type == "table")
    return std::string(story_id).append(":t").append(std::to_string(counters.tables++));
  return std::string(story_id).append(":sdt").append(std::to_string(counters.others++));
}

}  // namespace

std::optional<std::string> block_key(BlockCounters& counters, std::string_view story_id, const Value& block) {
  const std::string* type = string_of(member(block, "type"));
  const std::string* para_id = type != nullptr && *type == "paragraph" ? string_of(member(block, "paraId")) : nullptr;
  return block_key_of(counters, story_id, block, type, para_id);
}

uint32_t story_length(SeededStory& story) {
  uint64_t length = story.length;
  for (size_t i = story.counted_segments; i < story.segments.size(); ++i) length += segment_units(story.segments[i]);
  story.counted_segments = story.segments.size();
  story.length = saturating_units(length);
  return story.length;
}

void seed_story_blocks(SeedContext& context, std::string story_id, std::span<const Value> blocks,
                       StoryBlockOptions options) {
  HeldBlocks held(blocks);
  // Held values need no making: this cannot fail.
  (void)seed_story_blocks(context, std::move(story_id), held, options);
}

Status<std::string> seed_story_blocks(SeedContext& context, std::string story_id, StoryBlockSource& source,
                                      StoryBlockOptions options) {
  // Nested calls append stories of their own, so this one is reached by index only.
  const size_t story_index = context.stories.size();
  context.stories.push_back(SeededStory{story_id, {}, {}, 0, 0});
  const bool given_blocks = source.size() != 0;
  HeldBlocks synthetic(std::span<const Value>(&synthetic_paragraph(), 1));
  StoryBlockSource& blocks = given_blocks ? source : synthetic;

  BlockCounters counters;
  // Per block its key and whether it is a paragraph with an id of its own (its identity is its
  // key), in one list: two lists were two allocations for every cell's story. The first block's
  // is held in place and the list holds the others: most cells' stories hold one block, and a
  // list was an allocation for each.
  struct KeyedBlock {
    std::optional<std::string> key;
    bool identified = false;
  };
  std::optional<KeyedBlock> first_key;
  std::vector<KeyedBlock> keys;
  const auto keep_key = [&](KeyedBlock block) {
    if (!first_key) {
      first_key.emplace(std::move(block));
      return;
    }
    if (keys.empty()) keys.reserve(blocks.size() - 1);
    keys.push_back(std::move(block));
  };
  bool has_raw = false;
  LastBlock last = LastBlock::unset;
  FieldResultBlockMap field_results;
  std::span<const Value> window;
  uint64_t window_first = 0;
  std::vector<std::optional<SeededParagraph>> ahead;
  uint64_t ahead_first = 0;
  uint64_t ahead_end = 0;
  if (context.direct_looks == nullptr) context.direct_looks = std::make_shared<DirectLooks>();
  DirectLooks& looks = *context.direct_looks;
  // A drained story's segments are made into its content at once (seed_direct_paragraph), and so
  // are those of the stories inside it, once each is complete.
  const bool drained = (options.drain != nullptr || context.inside_drain) && given_blocks;
  struct DrainInPlace {
    SeedContext& context;
    bool outer;
    ~DrainInPlace() { context.inside_drain = outer; }
  } drain_in_place{context, context.inside_drain};
  if (options.drain != nullptr) {
    context.inside_drain = true;
    // A record per paragraph: the long story's own are counted at once rather than moved with
    // every growth of the list (the paragraphs of its tables and controls still grow it).
    if (context.block_records) context.paragraphs.reserve(context.paragraphs.size() + blocks.size());
  }
  // The paragraphs in this source's tables are found while its blocks are seeded, its nested
  // stories' included.
  struct FormsInPlace {
    SeedContext& context;
    const DirectForms* outer;
    ~FormsInPlace() { context.direct_forms = outer; }
  } forms_in_place{context, context.direct_forms};
  if (const DirectForms* own = source.direct_forms()) context.direct_forms = own;

  for (uint64_t i = 0; i < blocks.size(); ++i) {
    if (i == window_first + window.size()) {
      QMD_TRY_ASSIGN(window, blocks.window(i));
      window_first = i;
      ahead_end = i;
    }
    if (i == ahead_end) {
      // A drained story's segments go a batch at a time, so its paragraphs are seeded ahead at
      // most 1,024 blocks per core at once rather than a whole window. A window's batches are of
      // one size, in pieces of half the usual blocks, so that a short batch still busies every
      // core.
      if (options.drain != nullptr && i > 0) options.drain->drain(context, story_index, i, blocks.size());
      const size_t left = window.size() - (i - window_first);
      size_t batch = left;
      size_t piece = kStoryBlocksPerPiece;
      if (options.drain != nullptr) {
        const size_t most = kStoryBlocksPerPiece * std::max(usable_cores(), 2u);
        const size_t batches = (left + most - 1) / most;
        batch = (left + batches - 1) / batches;
        piece = kStoryBlocksPerPiece / 2;
      }
      const std::span<const Value> batch_blocks = window.subspan(i - window_first, batch);
      ahead = seed_paragraphs_ahead(context, batch_blocks, blocks, i, piece, drained, options.drain != nullptr);
      ahead_first = i;
      ahead_end = i + batch_blocks.size();
    }
    const uint64_t at = i - window_first;
    const uint64_t ahead_at = i - ahead_first;
    const Value& block = window[at];
    const uint64_t table_number = counters.tables;
    // Each member is looked up once for the key and the block's seeding alike; a paragraph
    // without a form of its own is read from its record.
    static const std::string kParagraph = "paragraph";
    const DirectParagraph* own = blocks.direct(i);
    const DirectParagraph* formless = own != nullptr && own->formless() ? own : nullptr;
    const std::string* type = formless != nullptr ? &kParagraph : string_of(member(block, "type"));
    const bool paragraph = type != nullptr && *type == "paragraph";
    const std::string* para_id =
        !paragraph ? nullptr : formless != nullptr ? formless->para_id() : string_of(member(block, "paraId"));
    std::optional<std::string> key = block_key_of(counters, story_id, block, type, para_id, formless);
    if (!key) {
      has_raw = true;
      keep_key({});
      seed_raw_block(context, story_id, block, i);
      continue;
    }
    const bool identified = paragraph && para_id != nullptr && !para_id->empty();
    if (paragraph) {
      SeededParagraph* prepared = ahead_at < ahead.size() && ahead[ahead_at] ? &*ahead[ahead_at] : nullptr;
      seed_paragraph_block(context, story_index, blocks, block, i, *key, given_blocks, options.break_embeds, counters,
                           field_results, prepared, direct_paragraph(context, own, block), &looks, drained,
                           options.drain);
      if (prepared != nullptr) ahead[ahead_at].reset();
      last = LastBlock::paragraph;
    } else if (type != nullptr && *type == "table") {
      seed_table_block(context, story_index, block, i, *key, table_number, field_results);
      last = LastBlock::table;
    } else {
      seed_block_control(context, story_index, block, i, *key, options);
      last = LastBlock::control;
    }
    // Read only when the story holds raw XML, known once every block is met; kept by moving.
    keep_key({std::move(key), identified});
  }

  if (has_raw) {
    // A raw block's identity is Raw, a paragraph with an id of its own is known by its key, and
    // every other block by none.
    std::vector<BlockIdentity> identities;
    std::vector<std::optional<std::string>> block_keys;
    identities.reserve(keys.size() + 1);
    block_keys.reserve(keys.size() + 1);
    const auto identify = [&](KeyedBlock& block) {
      if (!block.key) {
        identities.emplace_back(block_identity::Raw{});
      } else if (block.identified) {
        identities.emplace_back(*block.key);
      } else {
        identities.emplace_back(block_identity::None{});
      }
      block_keys.push_back(std::move(block.key));
    };
    // A raw block was met, so the first block's key is held.
    identify(*first_key);
    for (KeyedBlock& block : keys) identify(block);
    context.paragraph_ids.insert_or_assign(story_id, std::move(identities));
    context.working.block_keys.insert_or_assign(story_id, std::move(block_keys));
  }
  if (options.trailing_paragraph && (last == LastBlock::table || last == LastBlock::control)) {
    seed_trailing_paragraph(context, story_index, counters);
  }
  if (options.drain != nullptr) {
    options.drain->finish(context, story_index, options.range_groups);
  } else if (options.range_groups) {
    compute_range_groups(context.stories[story_index]);
  }
  return Ok{};
}

}  // namespace qmd::seeding
