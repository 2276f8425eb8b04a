// The story source map: what links a fresh editing document back to the package it was seeded
// from. The seeding fills the first fields; `build_story_sources` completes the rest by reading
// the parts' XML; the exports and the content-control listing only read it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "docx_model/content_control_properties.hpp"
#include "json/value.hpp"
#include "structured/content.hpp"

// Held by handle: only the readers that walk the numbering need its header.
namespace qmd::docx {
struct NumberingDefinitions;
}  // namespace qmd::docx

namespace qmd::source {

// One step of a raw block's path from its part's root element. Each moves to a descendant and
// appends that descendant's element path to the path walked so far.
namespace step {
struct Body {
  friend bool operator==(const Body&, const Body&) = default;
};
// The first child with this local name and, when `id` is given, whose trimmed w:id equals it.
struct Element {
  std::string local;
  std::optional<std::string> id;
  friend bool operator==(const Element&, const Element&) = default;
};
struct Comment {
  std::string id;
  friend bool operator==(const Comment&, const Comment&) = default;
};
// Among the inline children with w:customXml and w:smartTag wrappers replaced by their content.
struct InlineChild {
  uint64_t index = 0;
  friend bool operator==(const InlineChild&, const InlineChild&) = default;
};
// Among the rows (cells) seen through wrappers and row- or cell-level controls.
struct Row {
  uint64_t index = 0;
  friend bool operator==(const Row&, const Row&) = default;
};
struct Cell {
  uint64_t index = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};
struct SdtContent {
  friend bool operator==(const SdtContent&, const SdtContent&) = default;
};
}  // namespace step

using SourcePathStep =
    std::variant<step::Body, step::Element, step::Comment, step::InlineChild, step::Row, step::Cell, step::SdtContent>;

// One verbatim XML item the seeding kept in a story.
struct RawBlock {
  std::string story_id;
  std::vector<SourcePathStep> source_path;
  std::string xml;
  uint64_t ordinal = 0;  // among the raw blocks of its story
};

struct HeaderFooterEntry {
  std::string story_id;                  // "hf:{}"
  std::optional<std::string> part_path;  // absent when the seeding could not resolve one
  std::string category;                  // the seeding's own data for the story
};

// A footnote or endnote story. Its part is fixed by its kind, so it is kept apart from the
// header and footer entries, whose parts are what the control facts are merged over.
struct NoteSourceEntry {
  std::string story_id;  // "fn:{}" or "en:{}"
  std::string note_id;   // the id text the story id was made from
  std::string category;  // "footnote" or "endnote"
};

struct SeededComment {
  std::string id;
  std::vector<json::Value> blocks;  // the comment's content blocks as seeded
  std::optional<std::string> author;
  std::optional<std::string> date;
  std::optional<std::string> parent_id;
  bool done = false;
};

// Facts about a control's content: example names (at most 8 distinct qualified names of the
// elements that stop it from being plain text, first met first) and three flags.
struct ControlFacts {
  std::vector<std::string> example_names;
  bool tracked = false;
  bool non_text = false;
  bool ambiguous = false;
  friend bool operator==(const ControlFacts&, const ControlFacts&) = default;
};

// One occurrence of a control in a story part, as the part scan found it.
struct ControlOccurrence {
  std::optional<std::string> paragraph_id;
  ControlFacts facts;
  friend bool operator==(const ControlOccurrence&, const ControlOccurrence&) = default;
};

// The relationships of one part: id to an internal part path (resolved) or an external target
// as written.
struct SourceRelationship {
  std::string target;
  bool external = false;
  friend bool operator==(const SourceRelationship&, const SourceRelationship&) = default;
};
using PartRelationships = std::map<std::string, SourceRelationship, std::less<>>;

// A content control found inside a raw XML block or a comment.
struct ControlSourceRecord {
  std::optional<uint64_t> raw_ordinal;  // absent for comments
  bool has_parent = false;
  uint64_t parent_index = 0;            // in the same list; meaningful only with has_parent
  docx::SdtProperties properties;
  std::string story_id;
  structured::Anchor anchor;
  bool block = false;
};

// (part path, properties key): pairs a control of the editing document with its source element.
using ControlKey = std::pair<std::string, std::string>;

struct StorySourceMap {
  // Filled by the seeding.
  std::string main_part_path;
  std::vector<HeaderFooterEntry> header_footer_entries;
  std::map<std::string, size_t, std::less<>> header_footer_index;  // story id -> entry position
  std::vector<SeededComment> seeded_comments;
  std::vector<RawBlock> raw_blocks;  // taken out and consumed by build_story_sources
  std::vector<NoteSourceEntry> note_entries;
  std::map<std::string, size_t, std::less<>> note_index;  // story id -> entry position
  // For every story holding raw XML: the key of each of its blocks in order, none for a raw one.
  std::map<std::string, std::vector<std::optional<std::string>>, std::less<>> story_block_sequences;
  std::vector<std::string> warnings;
  std::optional<json::Value> final_section_properties;
  std::optional<json::Value> settings;
  // The comment ids that anchor a range in some seeded story.
  std::set<std::string, std::less<>> range_group_keys;
  std::shared_ptr<const docx::NumberingDefinitions> numbering;
  uint64_t footnote_separator_count = 0;
  uint64_t endnote_separator_count = 0;

  // Filled by the seeding and by build_story_sources.
  std::map<std::string, PartRelationships, std::less<>> part_relationships;

  // Results of build_story_sources.
  std::map<std::string, std::vector<std::optional<structured::Anchor>>, std::less<>> raw_block_anchors;
  std::map<std::string, structured::Anchor, std::less<>> comment_anchors;
  std::vector<ControlSourceRecord> control_sources;
  std::map<ControlKey, ControlFacts> control_facts;
  std::map<ControlKey, std::vector<ControlOccurrence>> conflicting_occurrences;
  std::vector<structured::Anchor> extra_source_controls;
  uint64_t extra_source_control_count = 0;
  uint64_t unreadable_control_source_count = 0;
};

}  // namespace qmd::source
