/*
 * Turns a JSON description of story content into a source map, lets the locator fill it from the
 * package's bytes, and writes the outcome as JSON. The small readers at the top answer a missing
 * member and one of the wrong type alike, so each caller decides whether that means a default or a
 * refusal. The probe first loads headers, comments, raw blocks and expected counts into one
 * StorySourceMap, then builds the sources on that map, and only then do the value writers walk it.
 */
#include "docx_document/source_probe.hpp"

#include <map>
#include <optional>
#include <vector>

#include "docx_source/part_index.hpp"
#include "docx_source/story_sources.hpp"
#include "json/content.hpp"
#include "json/value.hpp"
#include "json/value_writer.hpp"
#include "opc/zip_container.hpp"

namespace qmd::document {

namespace {

using json::Value;

// Gives nullptr for a value that is not an object as for an absent key, so the result can go
// straight into text or count, which both accept nullptr.
const Value* member(const Value& v, std::string_view key) {
  return v.is_object() ? v.as_object().find(key) : nullptr;
}

std::optional<std::string> text(const Value* v) {
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return v->as_string();
}

// Only a number held as an unsigned integer counts; a negative number or a string gives nullopt,
// not a converted value.
std::optional<uint64_t> count(const Value* v) {
  if (v == nullptr || v->kind() != Value::Kind::unsigned_integer) return std::nullopt;
  return v->as_u64();
}

std::optional<source::SourcePathStep> read_step(const Value& v) {
  if (!v.is_array() || v.as_array().empty()) return std::nullopt;
  const json::Array& a = v.as_array();
  const auto kind = text(&a[0]);
  if (!kind) return std::nullopt;
  // A position past the end becomes nullptr, which text and count read as missing: ["element",
  // "p"] is a step without an id, while ["element"] alone is refused.
  auto arg = [&](size_t i) { return i < a.size() ? &a[i] : nullptr; };
  if (*kind == "body") return source::step::Body{};
  if (*kind == "sdt") return source::step::SdtContent{};
  if (*kind == "element") {
    auto local = text(arg(1));
    if (!local) return std::nullopt;
    return source::step::Element{*local, text(arg(2))};
  }
  if (*kind == "comment") {
    auto id = text(arg(1));
    if (!id) return std::nullopt;
    return source::step::Comment{*id};
  }
  // The kinds left all need a number, so it is read once, ahead of the choice; an unknown kind
  // ends as nullopt with or without one.
  auto n = count(arg(1));
  if (!n) return std::nullopt;
  if (*kind == "block") return source::step::InlineChild{*n};
  if (*kind == "row") return source::step::Row{*n};
  if (*kind == "cell") return source::step::Cell{*n};
  return std::nullopt;
}

Value path_value(const std::vector<uint32_t>& path) {
  json::Array a;
  for (uint32_t p : path) a.emplace_back(p);
  return Value(std::move(a));
}

// An anchor that is neither of the two alternatives is written as an empty object.
Value anchor_value(const structured::Anchor& anchor) {
  json::Object o;
  if (const auto* s = std::get_if<structured::SourcePartAnchor>(&anchor)) {
    o.put("part", Value(s->part));
    o.put("partSha256", Value(s->part_sha256));
    o.put("path", path_value(s->path));
  } else if (const auto* c = std::get_if<structured::ControlAnchor>(&anchor)) {
    o.put("story", Value(c->story));
    o.put("controlId", Value(c->control_id));
  }
  return Value(std::move(o));
}

Value facts_value(const source::ControlFacts& f) {
  json::Object o;
  json::Array names;
  for (const std::string& n : f.example_names) names.emplace_back(n);
  o.put("exampleNames", Value(std::move(names)));
  o.put("tracked", Value(f.tracked));
  o.put("nonText", Value(f.non_text));
  o.put("ambiguous", Value(f.ambiguous));
  return Value(std::move(o));
}

Value map_value(const source::StorySourceMap& m) {
  json::Object out;
  json::Object raw;
  for (const auto& [story, slots] : m.raw_block_anchors) {
    json::Array a;
    // An empty slot is written as null, not dropped, so each anchor keeps its index: anchor, none,
    // anchor gives three elements with null at index 1.
    for (const auto& slot : slots) a.push_back(slot ? anchor_value(*slot) : Value());
    raw.put(story, Value(std::move(a)));
  }
  out.put("rawBlockAnchors", Value(std::move(raw)));
  json::Object comments;
  for (const auto& [id, anchor] : m.comment_anchors) comments.put(id, anchor_value(anchor));
  out.put("commentAnchors", Value(std::move(comments)));
  json::Array sources;
  for (const source::ControlSourceRecord& r : m.control_sources) {
    json::Object o;
    o.put("story", Value(r.story_id));
    o.put("anchor", anchor_value(r.anchor));
    o.put("block", Value(r.block));
    // The flag decides, not the index, so a parent at index 0 is written as 0 and a missing parent
    // as null.
    o.put("parent", r.has_parent ? Value(r.parent_index) : Value());
    o.put("rawOrdinal", r.raw_ordinal ? Value(*r.raw_ordinal) : Value());
    o.put("tag", r.properties.tag ? Value(*r.properties.tag) : Value());
    sources.push_back(Value(std::move(o)));
  }
  out.put("controlSources", Value(std::move(sources)));
  json::Array facts;
  // The key is a pair, which cannot name a JSON member, so each entry becomes a [first, second,
  // facts] triple.
  for (const auto& [key, f] : m.control_facts)
    facts.push_back(Value(json::Array{Value(key.first), Value(key.second), facts_value(f)}));
  out.put("controlFacts", Value(std::move(facts)));
  json::Array conflicts;
  for (const auto& [key, occurrences] : m.conflicting_occurrences) {
    json::Array list;
    for (const source::ControlOccurrence& o : occurrences) {
      json::Object item;
      item.put("paragraphId", o.paragraph_id ? Value(*o.paragraph_id) : Value());
      item.put("facts", facts_value(o.facts));
      list.push_back(Value(std::move(item)));
    }
    conflicts.push_back(Value(json::Array{Value(key.first), Value(key.second), Value(std::move(list))}));
  }
  out.put("conflictingOccurrences", Value(std::move(conflicts)));
  json::Array extra;
  for (const auto& a : m.extra_source_controls) extra.push_back(anchor_value(a));
  out.put("extraSourceControls", Value(std::move(extra)));
  out.put("extraSourceControlCount", Value(m.extra_source_control_count));
  out.put("unreadableControlSourceCount", Value(m.unreadable_control_source_count));
  json::Object relationships;
  for (const auto& [part, rels] : m.part_relationships) {
    json::Object r;
    for (const auto& [id, rel] : rels) r.put(id, Value(json::Array{Value(rel.target), Value(rel.external)}));
    relationships.put(part, Value(std::move(r)));
  }
  out.put("partRelationships", Value(std::move(relationships)));
  out.put("mainPart", Value(m.main_part_path));
  return Value(std::move(out));
}

}  // namespace

Result<std::string, std::string> probe_story_sources(std::string_view package, std::string_view request) {
  // The archive is read before the request is parsed, so when both are bad the archive's error is
  // the one returned.
  auto entries = opc::read_zip_container(package);
  if (!entries.ok()) return make_err(std::string("the package does not read"));
  auto parsed = json::parse_value(request);
  if (!parsed.ok()) return make_err(parsed.error().to_string());
  const Value& r = parsed.value();

  source::StorySourceMap m;
  m.main_part_path = source::package_part_index(source::list_package_parts(entries.value())).main_part;
  // A member that is present but not an array is passed over like an absent one; only malformed
  // items inside an array are refused.
  if (const Value* headers = member(r, "headers"); headers && headers->is_array()) {
    for (const Value& h : headers->as_array()) {
      if (!h.is_array() || h.as_array().size() != 2) return make_err(std::string("bad header"));
      auto id = text(&h.as_array()[0]);
      if (!id) return make_err(std::string("bad header"));
      // The size is taken before the entry is pushed, so it is the position the entry is about to
      // get: 0 for the first header.
      m.header_footer_index.emplace(*id, m.header_footer_entries.size());
      // A path that is not a string, null included, leaves the entry without a part path.
      m.header_footer_entries.push_back({*id, text(&h.as_array()[1]), "header"});
    }
  }
  if (const Value* comments = member(r, "comments"); comments && comments->is_array()) {
    for (const Value& c : comments->as_array()) {
      if (auto id = text(member(c, "id"))) {
        source::SeededComment seeded;
        seeded.id = *id;
        // A comment without a block array is still seeded, with its blocks left as they were
        // constructed.
        if (const Value* blocks = member(c, "blocks"); blocks && blocks->is_array()) seeded.blocks = blocks->as_array();
        m.seeded_comments.push_back(std::move(seeded));
      } else {
        return make_err(std::string("bad comment"));
      }
    }
  }
  if (const Value* blocks = member(r, "rawBlocks"); blocks && blocks->is_array()) {
    for (const Value& b : blocks->as_array()) {
      auto story = text(member(b, "story"));
      auto xml = text(member(b, "xml"));
      auto ordinal = count(member(b, "ordinal"));
      const Value* path = member(b, "path");
      // The path must be an array but may be empty; the ordinal must be given, as no default is
      // taken from the block's position.
      if (!story || !xml || !ordinal || !path || !path->is_array()) return make_err(std::string("bad raw block"));
      source::RawBlock block{*story, {}, *xml, *ordinal};
      for (const Value& s : path->as_array()) {
        auto step = read_step(s);
        if (!step) return make_err(std::string("bad step"));
        block.source_path.push_back(std::move(*step));
      }
      m.raw_blocks.push_back(std::move(block));
    }
  }
  std::map<source::ControlKey, uint64_t> expected;
  if (const Value* e = member(r, "expected"); e && e->is_array()) {
    for (const Value& item : e->as_array()) {
      if (!item.is_array() || item.as_array().size() != 3) return make_err(std::string("bad expected"));
      auto part = text(&item.as_array()[0]);
      auto key = text(&item.as_array()[1]);
      auto n = count(&item.as_array()[2]);
      if (!part || !key || !n) return make_err(std::string("bad expected"));
      // Assignment lets a later item with the same part and key replace the earlier count.
      expected[{*part, *key}] = *n;
    }
  }
  // The map must be complete here: the locator works on it in place, and map_value then reads the
  // same object.
  source::build_story_sources(m, entries.value(), {}, std::move(expected));
  return json::value_to_text(map_value(m));
}

}  // namespace qmd::document
