/*
 * Builds the entries of a content-control listing, each a snapshot of a control's properties,
 * locks, parent and value. A control with a stored payload is first read into a snapshot, then
 * register_control adds its facts and inherited lock and appends it, and set_control_value later
 * settles its value. Controls known just from the source part's scan are appended whole by
 * emit_source_controls. Both paths share ListingState, whose constructor indexes the source map by
 * reference, and both take a ParentChain of enclosing controls, outermost first.
 */
#include "control_listing/control_entries.hpp"

#include <fmt/format.h>

#include "docx_edit/embed_records.hpp"
#include "docx_edit/value_conversion.hpp"
#include "docx_read/content_control_reader.hpp"
#include "docx_source/control_metadata.hpp"
#include "docx_source/story_ids.hpp"
#include "docx_write/sdt_placeholder_filter.hpp"
#include "docx_write/xml_fragments.hpp"
#include "json/content.hpp"
#include "opc/parse_budget.hpp"
#include "opc/parse_limits.hpp"
#include "xml/xml_reader.hpp"

namespace qmd::listing {

namespace {

// The same cap as the control type's: a megabyte of properties text is parsed at most once more.
constexpr size_t kMaxPropertiesJsonBytes = 1000000;
constexpr std::string_view kRichText = "richText";
constexpr std::string_view kPlainText = "plainText";

const crdt::Value* find(const crdt::ValueMap& map, std::string_view key) { return map.find(key); }

// A value of another type, such as the string "true", counts as missing, so callers can fall back
// to another source or a default.
std::optional<bool> bool_of(const crdt::Value* v) {
  if (v && v->is_bool()) return v->as_bool();
  return std::nullopt;
}

// Text over the cap, text that does not parse and a "multiLine" that is not a boolean all give
// nullopt, which lets multi_line_of go on to the raw XML.
std::optional<bool> multi_line_of_properties_json(const crdt::Value* properties) {
  if (!properties || !properties->is_string() || properties->as_string().size() > kMaxPropertiesJsonBytes)
    return std::nullopt;
  auto parsed = json::parse_value(properties->as_string());
  if (!parsed.ok() || !parsed->is_object()) return std::nullopt;
  const json::Value* multi = parsed->as_object().find("multiLine");
  if (!multi || !multi->is_bool()) return std::nullopt;
  return multi->as_bool();
}

// The stored properties are an XML fragment, so they are wrapped in a start and end tag to parse
// as one document, under the default parse limits.
std::optional<bool> multi_line_of_raw_properties(const crdt::Value* raw) {
  if (!raw || !raw->is_string()) return std::nullopt;
  const std::string_view start = docx::fragment_wrapper_start_tag();
  std::string text;
  text.reserve(start.size() + raw->as_string().size() + docx::kFragmentWrapperEndTag.size());
  text.append(start).append(raw->as_string()).append(docx::kFragmentWrapperEndTag);
  const opc::ParseLimits limits = opc::default_parse_limits();
  opc::ParseBudget budget(limits);
  auto tree = xml::read_xml_tree(xml::XmlSource(std::move(text)), "sdt-properties.xml", budget);
  if (!tree.ok() || tree.value().empty()) return std::nullopt;
  // The first element child decides: text around it is skipped, but if it is not an sdtPr the
  // search ends there. The local name is compared, so the prefix does not matter.
  for (const xml::XmlNode& child : tree.value().root().children) {
    if (!child.is_element()) continue;
    const xml::XmlElement& element = child.as_element();
    if (xml::local_name(element.name) != "sdtPr") return std::nullopt;
    return docx::read_sdt_properties(&element, nullptr, nullptr).multi_line;
  }
  return std::nullopt;
}

// The first source holding a boolean wins, even when it is false: a payload with multiLine false
// is single-line whatever its raw XML says.
bool multi_line_of(const crdt::ValueMap& payload) {
  if (auto b = bool_of(find(payload, "multiLine"))) return *b;
  if (auto b = multi_line_of_properties_json(find(payload, "propertiesJson"))) return *b;
  if (auto b = multi_line_of_raw_properties(find(payload, "rawPropertiesXml"))) return *b;
  return false;
}

std::optional<std::string> text_of(const crdt::ValueMap& map, std::string_view key) {
  return source::attribute_text(find(map, key));
}

// Control type and placement are left to the caller. The value starts as unavailable and stays so
// until set_control_value replaces it.
ControlSnapshot common_properties(const crdt::ValueMap& map, std::string control_id) {
  ControlSnapshot s;
  s.control_id = std::move(control_id);
  s.ooxml_id = text_of(map, "id");
  s.tag = text_of(map, "tag");
  s.alias = text_of(map, "alias");
  s.lock = text_of(map, "lock");
  s.showing_placeholder = bool_of(find(map, "showingPlaceholder")).value_or(false);
  s.data_bound = has_value(find(map, "dataBinding"));
  s.value = UnavailableValue{UnavailableReason::non_text_content};
  return s;
}

// Looks a control up by its location first, then by its story's part and raw properties. The
// second index holds just flagged facts, so nullopt can also mean that the facts were found
// unflagged by the scan.
std::optional<source::ControlFacts> facts_of(ListingState& state, const Registration& r) {
  if (!state.sources) return std::nullopt;
  if (r.location_key && state.facts_by_location) {
    auto it = state.facts_by_location->find(*r.location_key);
    if (it != state.facts_by_location->end()) return it->second;
  }
  if (state.flagged_key_facts.empty()) return std::nullopt;
  // The part path of the last story is remembered, so consecutive controls of one story resolve it
  // once. An empty part_story cannot be told from nothing remembered yet, so it is always looked
  // up again.
  if (state.part_story.empty() || state.part_story != r.story) {
    state.part_story = r.story;
    state.story_part = source::story_part_path(*state.sources, r.story);
  }
  const std::optional<std::string>& part = state.story_part;
  if (!part) return std::nullopt;
  const crdt::Value* raw = find(r.payload, "rawPropertiesXml");
  std::optional<std::string_view> raw_text;
  if (raw && raw->is_string()) raw_text = raw->as_string();
  // Without the flag's name the key is the stored properties themselves, byte for byte.
  std::string stripped;
  // The key is a view into the payload or into `stripped`, which is declared outside the branch so
  // that it outlives the lookup below.
  std::string_view key = raw_text.value_or(std::string_view());
  if (key.find(docx::kShowingPlaceholderName) != std::string_view::npos) {
    stripped = edit::strip_sdt_placeholder_flag(raw_text);
    key = stripped;
  }
  auto it = state.flagged_key_facts.find({*part, key});
  if (it == state.flagged_key_facts.end()) return std::nullopt;
  return *it->second;
}

// A source-held control gets an id made of its part and path: part "word/document.xml" with path
// 0, 3, 1 gives "word/document.xml#0/3/1". Other kinds of anchor give an empty id.
std::string source_control_id(const structured::Anchor& anchor) {
  if (const auto* c = std::get_if<structured::ControlAnchor>(&anchor)) return c->control_id;
  if (const auto* s = std::get_if<structured::SourcePartAnchor>(&anchor)) {
    std::string id = s->part + "#";
    for (size_t i = 0; i < s->path.size(); ++i) {
      if (i) id += '/';
      id += std::to_string(s->path[i]);
    }
    return id;
  }
  return {};
}

}  // namespace

// Without a source map the indexes stay empty, and the functions that need the map return early.
ListingState::ListingState(const source::StorySourceMap* s, const session::ControlFactsByLocation* f)
    : sources(s), facts_by_location(f) {
  if (!sources) return;
  // Most documents' controls each have properties of their own, and a control's entry is large:
  // room for that many at once spares moving every entry as the list grows. Only a hint, sized
  // by what the part scans found.
  entries.reserve(sources->control_facts.size() + sources->control_sources.size());
  // The keys are views and the values pointers into control_facts, so the source map must outlive
  // this state and keep those entries in place.
  for (const auto& [key, facts] : sources->control_facts)
    if (facts.tracked || facts.non_text) flagged_key_facts.emplace(std::pair<std::string_view, std::string_view>(key.first, key.second), &facts);
  // Record indexes are added in ascending order, so a block's list keeps the order of
  // control_sources. Parents are collected over all records, which lets emit_source_controls tell
  // whether a control holds others.
  for (size_t i = 0; i < sources->control_sources.size(); ++i) {
    const source::ControlSourceRecord& record = sources->control_sources[i];
    raw_block_index[{record.story_id, record.raw_ordinal}].push_back(i);
    if (record.has_parent) parent_records.insert(static_cast<size_t>(record.parent_index));
  }
}

// Null and undefined both count as no value, so an "ins" attribute set to null does not make an
// item tracked.
bool has_value(const crdt::Value* value) { return value && !value->is_null() && !value->is_undefined(); }

bool is_tracked_attributes(const crdt::ValueMap& attributes) {
  return has_value(attributes.find("ins")) || has_value(attributes.find("del"));
}

bool is_tracked_item(const crdt::ValueMap& item) {
  const crdt::Value* attrs = item.find("attrs");
  return attrs && attrs->is_map() && is_tracked_attributes(attrs->as_map());
}

// No lock reads as unlocked. An unrecognised string locks nothing either, but is marked as not
// known, so the two can be told apart.
EffectiveLock lock_flags(const std::optional<std::string>& lock) {
  if (!lock || *lock == "unlocked") return {false, false, true};
  if (*lock == "sdtLocked") return {false, true, true};
  if (*lock == "contentLocked") return {true, false, true};
  if (*lock == "sdtContentLocked") return {true, true, true};
  return {false, false, false};
}

// A control is part of its ancestors' content, so an ancestor's content lock binds both its
// content and the control itself. An ancestor's control lock is not inherited: under an
// "sdtLocked" parent an unlocked child stays unlocked, under a "contentLocked" one it is fully
// locked. One unrecognised lock in the chain makes the result not known.
EffectiveLockAndParent effective_lock(const std::optional<std::string>& own, const ParentChain& chain) {
  EffectiveLockAndParent out;
  out.lock = lock_flags(own);
  for (const ParentLink& link : chain) {
    const EffectiveLock parent = lock_flags(link.lock);
    out.lock.known = out.lock.known && parent.known;
    out.lock.content = out.lock.content || parent.content;
    out.lock.control = out.lock.control || parent.content;
  }
  if (!chain.empty()) out.parent_control_id = chain.back().control_id;
  return out;
}

// A seeded member takes its type straight from a string "sdtType", or rich text without one; other
// inline controls get it from the embed rules.
ControlSnapshot inline_control_properties(const crdt::ValueMap& payload, std::string control_id,
                                          ControlTypeSource type_source) {
  ControlSnapshot s = common_properties(payload, std::move(control_id));
  if (type_source == ControlTypeSource::seeded_member) {
    const crdt::Value* type = find(payload, "sdtType");
    s.control_type = type && type->is_string() ? type->as_string() : std::string(kRichText);
  } else {
    // A nested control's payload carries no "_kind"; every inline control reads as an "sdt" record.
    edit::EmbedRecord record = edit::embed_record_of(payload);
    record.put_kind(crdt::Value("sdt"));
    s.control_type = edit::embed_sdt_type(record);
  }
  s.placement = Placement::in_line;
  return s;
}

ControlSnapshot block_control_properties(const crdt::ValueMap& embed, std::string control_id) {
  ControlSnapshot s = common_properties(embed, std::move(control_id));
  s.control_type = text_of(embed, "sdtType").value_or(std::string(kRichText));
  s.placement = Placement::block;
  return s;
}

// Returns an index, not a reference, since a later append may move the entries. The chain holds
// the ancestors alone; the control's own lock comes from its snapshot.
size_t register_control(ListingState& state, Registration r, const ParentChain& chain) {
  ControlEntry entry;
  entry.snapshot = std::move(r.snapshot);
  entry.snapshot.anchor = structured::ControlAnchor{r.story, entry.snapshot.control_id};
  if (entry.snapshot.control_type == kPlainText) entry.snapshot.multi_line = multi_line_of(r.payload);
  // Reads the story, location key and payload of `r`, so it must run before they are moved into
  // the entry below.
  entry.facts = facts_of(state, r);
  EffectiveLockAndParent lock = effective_lock(entry.snapshot.lock, chain);
  entry.snapshot.effective_lock = lock.lock;
  entry.snapshot.parent_control_id = std::move(lock.parent_control_id);
  entry.location_key = std::move(r.location_key);
  entry.story = std::move(r.story);
  entry.placement_anchor = std::move(r.placement_anchor);
  entry.payload = std::move(r.payload);
  entry.category = r.category;
  entry.listable = r.listable;
  entry.tracked = r.tracked;
  state.entries.push_back(std::move(entry));
  return state.entries.size() - 1;
}

// `reason` counts only when there is no text. Text that is present is still withheld if the entry
// or its facts are tracked, or else if the facts are non-text; tracked is checked first, so it is
// the reason given when both hold.
void set_control_value(ControlEntry& entry, std::optional<std::string> text, UnavailableReason reason,
                       bool holds_nested) {
  if (text) {
    if (entry.tracked || (entry.facts && entry.facts->tracked)) {
      entry.snapshot.value = UnavailableValue{UnavailableReason::tracked_revisions};
    } else if (entry.facts && entry.facts->non_text) {
      entry.snapshot.value = UnavailableValue{UnavailableReason::non_text_content};
    } else {
      entry.snapshot.value = TextValue{std::move(*text)};
    }
  } else {
    entry.snapshot.value = UnavailableValue{reason};
  }
  entry.holds_nested = holds_nested;
}

// A parent must come before its children in `records`. With chain [A] and records 4 and 5, where 5
// names 4 as parent, 4 gets parent A and 5 gets the chain [A, 4].
void emit_source_controls(ListingState& state, const std::vector<size_t>& records, uint8_t category, bool listable,
                          const ParentChain& chain) {
  if (!state.sources) return;
  // The chain inside each record emitted by this call, for the records that name it as parent.
  std::map<size_t, ParentChain> inside;
  for (size_t index : records) {
    if (index >= state.sources->control_sources.size()) continue;
    const source::ControlSourceRecord& record = state.sources->control_sources[index];
    const docx::SdtProperties& p = record.properties;
    ControlEntry entry;
    ControlSnapshot& s = entry.snapshot;
    s.control_id = source_control_id(record.anchor);
    if (p.id) {
      // The id goes through attribute_text as payload ids do, so both kinds of entry write it the
      // same way.
      const crdt::Value id(*p.id);
      s.ooxml_id = source::attribute_text(&id);
    }
    s.control_type = p.sdt_type;
    s.tag = p.tag;
    s.alias = p.alias;
    s.lock = p.lock;
    s.showing_placeholder = p.showing_placeholder.value_or(false);
    s.data_bound = p.data_binding.has_value();
    s.placement = record.block ? Placement::block : Placement::in_line;
    s.anchor = record.anchor;
    if (s.control_type == kPlainText) s.multi_line = p.multi_line.value_or(false);
    const ParentChain* parents = &chain;
    if (record.has_parent) {
      auto it = inside.find(static_cast<size_t>(record.parent_index));
      // A parent that this call has not emitted, or not yet, leaves the record under the caller's
      // chain.
      if (it != inside.end()) parents = &it->second;
    }
    EffectiveLockAndParent lock = effective_lock(s.lock, *parents);
    s.effective_lock = lock.lock;
    s.parent_control_id = std::move(lock.parent_control_id);
    s.value = UnavailableValue{UnavailableReason::unsupported_story};
    entry.story = record.story_id;
    entry.placement_anchor = SourceHeld{};
    entry.category = category;
    entry.listable = listable;
    // Set from all the source records, so it holds even when the nested control is not among
    // `records`.
    entry.holds_nested = state.parent_records.contains(index);
    // Copied, because `parents` may point at the caller's chain or at a parent's entry in
    // `inside`, which siblings still need unchanged.
    ParentChain own = *parents;
    own.push_back({s.control_id, s.lock});
    inside[index] = std::move(own);
    state.entries.push_back(std::move(entry));
  }
}

// A block without recorded controls adds nothing. The others are passed on in record order, so a
// parent with a lower index is emitted before its children.
void emit_raw_block_controls(ListingState& state, const std::string& story, uint64_t ordinal, uint8_t category,
                             bool listable, const ParentChain& chain) {
  auto it = state.raw_block_index.find(RawBlockIndexKey{story, ordinal});
  if (it == state.raw_block_index.end()) return;
  emit_source_controls(state, it->second, category, listable, chain);
}

}  // namespace qmd::listing
