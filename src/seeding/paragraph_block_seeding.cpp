#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/unicode.hpp"
#include "json/attribute_entries.hpp"
#include "json/content.hpp"
#include "json/script_text.hpp"
#include "seeding/block_seeding.hpp"
#include "seeding/content_markers.hpp"
#include "seeding/direct_paragraphs.hpp"
#include "seeding/field_seeding.hpp"
#include "seeding/json_lookup.hpp"
#include "seeding/paragraph_seeding.hpp"
#include "seeding/run_formatting.hpp"
#include "seeding/story_drain.hpp"

namespace qmd::seeding {

namespace {

using json::Value;

uint32_t add_units(uint32_t a, uint64_t b) { return saturating_units(uint64_t{a} + b); }

struct SplitBreaks {
  std::vector<ContentMarker> leading;
  std::vector<ContentMarker> trailing;
};

// Breaks before the paragraph's content stand before its embed, the rest after it. With visible
// content only a leading column break goes before: a leading page break already shows as the
// paragraph starting a page.
SplitBreaks split_breaks(const std::vector<ContentMarker>& markers) {
  SplitBreaks out;
  if (std::find(markers.begin(), markers.end(), ContentMarker::visible) != markers.end()) {
    bool seen_visible = false;
    std::optional<ContentMarker> first;
    for (ContentMarker m : markers) {
      if (m == ContentMarker::visible) {
        seen_visible = true;
      } else if (!first && !seen_visible) {
        first = m;
      } else {
        out.trailing.push_back(m);
      }
    }
    if (first == ContentMarker::column_break) out.leading.push_back(*first);
    return out;
  }
  auto last_column = std::find(markers.rbegin(), markers.rend(), ContentMarker::column_break);
  const size_t k = static_cast<size_t>(markers.rend() - last_column);
  out.leading.assign(markers.begin(), markers.begin() + static_cast<std::ptrdiff_t>(k));
  out.trailing.assign(markers.begin() + static_cast<std::ptrdiff_t>(k), markers.end());
  return out;
}

void append_break_embeds(SeededStory& story, const std::vector<ContentMarker>& breaks, std::vector<uint32_t>& offsets) {
  for (ContentMarker m : breaks) {
    offsets.push_back(story_length(story));
    story.segments.push_back(make_embed_segment(content_marker_text(m), {}, {}, std::nullopt, 1));
  }
}

// The member `key` of parsed content; of a key given twice the last one counts.
const json::Content* content_member(const json::Content* c, std::string_view key) {
  if (c == nullptr || c->kind != json::Value::Kind::object) return nullptr;
  for (auto it = c->members.rbegin(); it != c->members.rend(); ++it) {
    if (it->key == key) return &it->value;
  }
  return nullptr;
}

bool is_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// The number of blocks a field's structured result spans after its paragraph: a result that
// ends in an empty paragraph, of a field whose code is a bare number. Nothing otherwise.
std::optional<size_t> field_result_span(const json::Object& payload) {
  const std::string* instruction = string_of(payload.find("instruction"));
  if (instruction == nullptr || !is_digits(trim_unicode_white_space(*instruction))) return std::nullopt;
  const std::string* data = string_of(payload.find("fieldData"));
  if (data == nullptr) return std::nullopt;
  // The order-keeping reader holds texts from outside to its own nesting bound.
  auto parsed = json::parse_ordered_json(*data);
  if (!parsed) return std::nullopt;
  const json::Content* blocks = content_member(content_member(&*parsed, "structuredResult"), "blocks");
  if (blocks == nullptr || blocks->kind != json::Value::Kind::array || blocks->elements.empty()) return std::nullopt;
  const json::Content& last = blocks->elements.back();
  const json::Content* type = content_member(&last, "type");
  if (type == nullptr || type->kind != json::Value::Kind::string || type->text != "paragraph") return std::nullopt;
  const json::Content* content = content_member(&last, "content");
  if (content != nullptr && content->kind == json::Value::Kind::array && !content->elements.empty()) {
    return std::nullopt;
  }
  return blocks->elements.size();
}

void mark_field_result_blocks(std::vector<SeededSegment>& segments, StoryBlockSource& blocks, uint64_t index,
                              const std::string& story_id, const BlockCounters& counters,
                              FieldResultBlockMap& field_results) {
  for (SeededSegment& segment : segments) {
    if (segment.is_text() || segment.embed().kind != "field") continue;
    json::Object& payload = std::get<SeededEmbed>(segment.content).payload;
    const std::optional<size_t> span = field_result_span(payload);
    if (!span || *span > blocks.size() - index - 1) continue;
    BlockCounters ahead = counters;
    json::Array keys;
    for (uint64_t b = index + 1; b <= index + *span; ++b) {
      const Value& block = blocks.ahead(b);
      std::optional<std::string> key = block_key(ahead, story_id, block);
      if (!key) continue;
      if (is_string_equal(member(block, "type"), "table")) field_results.insert_or_assign(b, *key);
      keys.emplace_back(std::move(*key));
    }
    if (!keys.empty()) payload.put("fieldResultBlocks", Value(std::move(keys)));
  }
}

std::optional<uint32_t> source_ordinal(const Value* v) {
  if (v == nullptr || !v->is_number()) return std::nullopt;
  const double d = v->to_double();
  if (!(d >= 0)) return 0;
  if (d >= 4294967295.0) return UINT32_MAX;
  return static_cast<uint32_t>(d);
}

// Places the paragraph's break records on its break embeds, in order; records that do not
// match the breaks the markers counted are dropped whole, since no pairing of them is sure.
void place_break_records(SeedContext& context, const std::string& story_id, const std::string& key,
                         const SeededParagraph& paragraph, const std::vector<ContentMarker>& markers,
                         const std::vector<uint32_t>& starts, uint32_t start, const std::vector<uint32_t>& offsets) {
  for (const BreakRecord& record : paragraph.breaks) {
    if (record.position >= starts.size()) return;
  }
  const size_t breaks = static_cast<size_t>(std::count_if(
      markers.begin(), markers.end(), [](ContentMarker m) { return m != ContentMarker::visible; }));
  if (paragraph.breaks.empty() || paragraph.breaks.size() != breaks) return;
  const bool leading_page_break = markers.front() == ContentMarker::page_break &&
                                  std::find(markers.begin(), markers.end(), ContentMarker::visible) != markers.end();
  size_t cursor = 0;
  for (size_t r = 0; r < paragraph.breaks.size(); ++r) {
    const BreakRecord& record = paragraph.breaks[r];
    AnchorPlacement placement = anchor_placement::None{};
    if (r == 0 && leading_page_break) {
      placement = anchor_placement::LeadingPageBreak{};
    } else if (cursor < offsets.size()) {
      placement = anchor_placement::BreakEmbed{context.working.break_embeds.size()};
      context.working.break_embeds.push_back({std::nullopt, story_id, offsets[cursor++], key});
    }
    if (!record.in_content_control()) continue;
    context.working.anchors.push_back(
        {placement, std::nullopt, story_id, add_units(start, starts[record.position]), key, record});
  }
}

const FieldOrderTexts& order_texts(const SeedContext& context) {
  static const FieldOrderTexts kNone;
  return context.field_order_texts ? *context.field_order_texts : kNone;
}

// The key of a move's revision, when `v` is one.
void add_move_key(const Value& v, std::set<std::string, std::less<>>& keys) {
  const Value* type = member(v, "type");
  const bool to = is_string_equal(type, "moveTo");
  if (!to && !is_string_equal(type, "moveFrom")) return;
  const RevisionMark mark = seed_revision_mark(v);
  std::string key = to ? "ins" : "del";
  for (const std::optional<std::string>* part : {&mark.id, &mark.author, &mark.date}) {
    key.push_back('\x01');
    key += part->value_or(std::string());
  }
  keys.insert(std::move(key));
}

bool is_tracked_run(const Value& v) {
  if (!is_string_equal(member(v, "type"), "run")) return false;
  const json::Array* changes = array_of(member(v, "propertyChanges"));
  return changes != nullptr && !changes->empty();
}

// What collect_move_keys and has_tracked_run_formatting find of a paragraph, in one walk of its
// content, which is most of the paragraph: the rest is walked for moves alone.
bool collect_paragraph_moves(const Value& paragraph, const Value* content, std::set<std::string, std::less<>>& keys) {
  const auto moves = [&keys](const Value& v) {
    add_move_key(v, keys);
    return WalkStep::descend;
  };
  bool tracked = false;
  if (content != nullptr) {
    walk_values(*content, [&](const Value& v) {
      tracked = tracked || is_tracked_run(v);
      add_move_key(v, keys);
      return WalkStep::descend;
    });
  }
  add_move_key(paragraph, keys);
  if (const json::Object* members = object_of(&paragraph)) {
    // A scalar member is no move: only containers are walked.
    for (const json::ObjectMember& m : *members)
      if (&m.value != content && (m.value.is_array() || m.value.is_object())) walk_values(m.value, moves);
  }
  return tracked;
}

// The pilcrow's entries with the paragraph's identity put in, each replacing an entry of its key;
// with `slots` (SeededParagraph::identity_slots) into the null members standing for it.
json::Object with_identity(json::Object entries, const std::string* source_id, bool given_blocks,
                           const std::string& key, bool slots) {
  if (slots && source_id == nullptr) entries.erase("sourceParaId");
  if (source_id != nullptr) entries.put("sourceParaId", Value(*source_id));
  if (!given_blocks) entries.put("paraOrigin", Value("synthetic"));
  entries.put("paraId", Value(key));
  return entries;
}

}  // namespace

bool has_tracked_run_formatting(const Value& content) {
  return walk_values(content, [](const Value& v) { return is_tracked_run(v) ? WalkStep::stop : WalkStep::descend; });
}

void collect_move_keys(const Value& value, std::set<std::string, std::less<>>& keys) {
  walk_values(value, [&keys](const Value& v) {
    add_move_key(v, keys);
    return WalkStep::descend;
  });
}

void seed_paragraph_block(SeedContext& context, size_t story_index, StoryBlockSource& blocks,
                          const Value& paragraph, uint64_t index, const std::string& key, bool given_blocks,
                          bool break_embeds, const BlockCounters& counters, FieldResultBlockMap& field_results,
                          SeededParagraph* prepared, const DirectParagraph* direct, DirectLooks* looks,
                          bool drained, StoryDrain* feed) {
  // A paragraph makes no story of its own, so the reference stays valid throughout.
  SeededStory& story = context.stories[story_index];
  const std::string& story_id = story.story_id;
  if (context.block_records) context.working.block_origins[story_id].push_back({given_blocks, index});

  // A paragraph read from the model holds no run with changed properties, and its form's moves
  // are known from the form it repeats.
  const Value* content = direct != nullptr && direct->moves_free ? nullptr : member(paragraph, "content");
  if (!(direct != nullptr && direct->moves_free) &&
      collect_paragraph_moves(paragraph, content, context.working.move_keys))
    context.tracked_run_formatting.emplace(story_id, key);

  // A paragraph read from the model holds text, tabs and controls alone: no break, so no break
  // embed, and every marker collect_content_markers would give it is of visible content.
  std::vector<ContentMarker> markers;
  if (direct == nullptr) collect_content_markers(elements_of(content), markers);
  SplitBreaks split;
  if (break_embeds && !markers.empty()) split = split_breaks(markers);
  std::vector<uint32_t> break_offsets;
  if (!split.leading.empty()) append_break_embeds(story, split.leading, break_offsets);

  // A paragraph seeded ahead is used where it lies, not moved into a paragraph of its own.
  // One made here is made in its place.
  SeededParagraph made = [&] {
    if (prepared != nullptr) return SeededParagraph{};
    if (direct != nullptr) {
      // Its segments go straight into the story, where no break embed stands before them; or,
      // fed to the drain, after the story's segments before them.
      if (feed != nullptr) feed->take_own(context, story_index);
      const auto seed_with = [&](DirectLooks& with) {
        return seed_direct_paragraph(paragraph, *direct, context.styles, with, drained, &order_texts(context),
                                     &story.segments, feed);
      };
      if (looks != nullptr) return seed_with(*looks);
      // Made only here: the looks are large, and most callers hand theirs.
      DirectLooks own;
      return seed_with(own);
    }
    return seed_paragraph(paragraph, context.styles, order_texts(context));
  }();
  SeededParagraph& seeded = prepared != nullptr ? *prepared : made;
  // One seeded ahead keeps what the drain is fed: it is fed here, in the story's order, after
  // what the story's segments hold before it.
  if (seeded.fed && prepared != nullptr) {
    feed->take_own(context, story_index);
    for (const FedText& text : seeded.fed_texts) feed->feed_text(text.text, text.shape, text.units, text.measured);
  }
  // The pilcrow a fed paragraph ends in: the drain's, or its own when seeded ahead.
  ReadyPilcrow* const fed_pilcrow = !seeded.fed ? nullptr : seeded.ready ? seeded.ready.get() : &feed->fed();
  // Where the segments start is read only to place anchors and break records, which most
  // paragraphs have none of (a paragraph read from the model never has).
  const bool placed = !seeded.anchors.empty() || !seeded.breaks.empty();
  const uint32_t start = placed ? story_length(story) : 0;
  // Made at its size before its first member: a list made of {0} was allocated twice.
  std::vector<uint32_t> starts;
  if (placed) {
    starts.reserve(seeded.segments.size() + 1);
    starts.push_back(0);
    for (const SeededSegment& s : seeded.segments) starts.push_back(add_units(starts.back(), segment_units(s)));
  }

  for (const ElementAnchor& anchor : seeded.anchors) {
    const uint32_t at = anchor.segment_index < starts.size() ? starts[anchor.segment_index] : starts.back();
    context.working.anchors.push_back({anchor_placement::None{}, std::nullopt, story_id, add_units(start, at), key, anchor});
  }

  // A paragraph without a form of its own is known by its record. The id is copied only where it
  // is kept: it lies in the form or the record throughout.
  const bool formless = direct != nullptr && direct->formless();
  const std::string* source_id = formless ? direct->para_id() : string_of(member(paragraph, "paraId"));
  if (!given_blocks || (source_id != nullptr && source_id->empty())) source_id = nullptr;
  // A ready pilcrow is of a paragraph of given blocks: nothing puts its "paraOrigin".
  json::Object attributes;
  if (ReadyPilcrow* const ready = fed_pilcrow != nullptr ? fed_pilcrow : seeded.ready.get(); ready != nullptr) {
    ready->para_id = key;
    if (source_id != nullptr) {
      ready->source_para_id.emplace(*source_id);
    } else {
      ready->source_para_id.reset();
    }
  } else {
    attributes = with_identity(std::move(seeded.pilcrow_attributes), source_id, given_blocks, key, seeded.identity_slots);
  }
  if (context.block_records) {
    // Made in its place: a record built beside the list and moved in moved each of its texts again.
    ParagraphRecord& record = context.paragraphs.emplace_back();
    record.top_story_id = context.current_story_id;
    record.key = key;
    if (source_id != nullptr) record.source_para_id.emplace(*source_id);
    record.source_ordinal =
        formless ? direct->model->source_ordinal : source_ordinal(member(paragraph, "sourceOrdinal"));
    record.given_blocks = given_blocks;
  }

  mark_field_result_blocks(seeded.segments, blocks, index, story_id, counters, field_results);
  story.segments.insert(story.segments.end(), std::make_move_iterator(seeded.segments.begin()),
                        std::make_move_iterator(seeded.segments.end()));
  if (fed_pilcrow != nullptr) {
    // Nothing else of the paragraph is in the story's segments: no break, no anchor.
    feed->end_fed(context, story_index, *fed_pilcrow);
    return;
  }
  // The pilcrow is made in its place, as make_embed_segment makes an embed of no marks.
  SeededSegment& pilcrow = story.segments.emplace_back();
  SeededEmbed& embed = pilcrow.content.emplace<SeededEmbed>();
  embed.kind = "pilcrow";
  embed.payload = std::move(attributes);
  embed.ready = std::move(seeded.ready);
  pilcrow.length = 1;
  if (!split.trailing.empty()) append_break_embeds(story, split.trailing, break_offsets);

  if (placed) place_break_records(context, story_id, key, seeded, markers, starts, start, break_offsets);
}

void seed_trailing_paragraph(SeedContext& context, size_t story_index, const BlockCounters& counters) {
  SeededStory& story = context.stories[story_index];
  if (context.block_records) context.working.block_origins[story.story_id].push_back({false, 0});
  std::string key = story.story_id + ":p" + std::to_string(counters.paragraphs);
  json::Object payload = json::to_attribute_entries(
      json::make_object({{"hangingIndent", false}, {"paraId", key}, {"paraOrigin", "synthetic"}}));
  story.segments.push_back(make_embed_segment("pilcrow", std::move(payload), {}, std::nullopt, 1));
  if (context.block_records)
    context.paragraphs.push_back({context.current_story_id, std::move(key), std::nullopt, std::nullopt, false});
}

}  // namespace qmd::seeding
