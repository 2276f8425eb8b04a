#include "docx_source/story_sources.hpp"

#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/unicode.hpp"
#include "docx_edit/value_conversion.hpp"
#include "docx_read/custom_xml_reader.hpp"
#include "docx_read/part_tree.hpp"
#include "docx_source/control_metadata.hpp"
#include "docx_source/lexical_control_scan.hpp"
#include "docx_source/source_scanners.hpp"
#include "docx_source/story_ids.hpp"
#include "opc/package_digest.hpp"
#include "opc/parse_budget.hpp"
#include "opc/part_names.hpp"
#include "opc/relationships.hpp"
#include "xml/xml_capture.hpp"

namespace qmd::source {

using xml::XmlElement;
using xml::XmlNode;

namespace {

constexpr std::string_view kRawBlockPart = "raw-block.xml";
constexpr std::string_view kCommentStoryPrefix = "comment:";

// Every parse here gets the default limits and a budget of its own: the bytes already passed the
// caller's limits when the document was opened.
std::optional<xml::XmlDocument> parse_with_default_limits(xml::XmlSource bytes, std::string_view part) {
  const opc::ParseLimits limits = opc::default_parse_limits();
  opc::ParseBudget budget(limits);
  auto read = docx::parse_part_tree(std::move(bytes), part, budget);
  if (!read.ok()) return std::nullopt;
  return std::move(read.value());
}

std::optional<xml::XmlDocument> parse_raw_block(std::string_view xml_text) {
  auto doc = parse_with_default_limits(xml::XmlSource(xml_text), kRawBlockPart);
  if (!doc || doc->empty()) return std::nullopt;
  return doc;
}

std::optional<std::string_view> trimmed_id(const XmlElement& e) {
  auto id = xml::attribute_value(e, "w", "id");
  if (!id) return std::nullopt;
  return trim_unicode_white_space(*id);
}

// The child lookups of one element, built on first use and kept for the rest of the part, so
// that source paths sharing a prefix do not rescan the children they pass through.
struct ElementLookups {
  bool named_built = false;
  std::map<std::string_view, uint32_t, std::less<>> first_by_local;          // -> position
  std::map<std::pair<std::string_view, std::string_view>, uint32_t> first_by_local_and_id;
  std::vector<const XmlElement*> elements;                                    // by position
  std::optional<std::vector<docx::LocatedElement>> inline_children;
  std::optional<std::vector<docx::LocatedElement>> rows;
  std::optional<std::vector<docx::LocatedElement>> cells;
};

class PathWalker {
 public:
  // The element the steps lead to from `root`, with its element path; nothing when a step finds
  // nothing.
  std::optional<std::pair<const XmlElement*, std::vector<uint32_t>>> walk(
      const XmlElement& root, const std::vector<SourcePathStep>& steps) {
    const XmlElement* at = &root;
    std::vector<uint32_t> path;
    for (const SourcePathStep& s : steps) {
      ElementLookups& l = lookups(*at);
      const XmlElement* next = nullptr;
      if (std::holds_alternative<step::Body>(s)) {
        next = by_local(l, "body", path);
      } else if (std::holds_alternative<step::SdtContent>(s)) {
        next = by_local(l, "sdtContent", path);
      } else if (const auto* e = std::get_if<step::Element>(&s)) {
        next = e->id ? by_local_and_id(l, e->local, *e->id, path) : by_local(l, e->local, path);
      } else if (const auto* c = std::get_if<step::Comment>(&s)) {
        next = by_local_and_id(l, "comment", c->id, path);
      } else if (const auto* i = std::get_if<step::InlineChild>(&s)) {
        if (!l.inline_children) l.inline_children = docx::unwrap_custom_xml(*at);
        next = located(*l.inline_children, i->index, path);
      } else if (const auto* r = std::get_if<step::Row>(&s)) {
        if (!l.rows) l.rows = docx::unwrap_custom_xml_blocks(*at, "tr");
        next = located(*l.rows, r->index, path);
      } else if (const auto* c2 = std::get_if<step::Cell>(&s)) {
        if (!l.cells) l.cells = docx::unwrap_custom_xml_blocks(*at, "tc");
        next = located(*l.cells, c2->index, path);
      }
      if (next == nullptr) return std::nullopt;
      at = next;
    }
    return std::make_pair(at, std::move(path));
  }

 private:
  ElementLookups& lookups(const XmlElement& e) {
    ElementLookups& l = cache_[&e];
    if (!l.named_built) {
      l.named_built = true;
      for (const XmlNode& n : e.children) {
        if (!n.is_element()) continue;
        const XmlElement& c = n.as_element();
        const auto position = static_cast<uint32_t>(l.elements.size());
        l.elements.push_back(&c);
        const std::string_view local = xml::local_name(c.name);
        l.first_by_local.emplace(local, position);
        if (auto id = trimmed_id(c)) l.first_by_local_and_id.emplace(std::make_pair(local, *id), position);
      }
    }
    return l;
  }

  static const XmlElement* by_local(const ElementLookups& l, std::string_view local,
                                    std::vector<uint32_t>& path) {
    auto it = l.first_by_local.find(local);
    if (it == l.first_by_local.end()) return nullptr;
    path.push_back(it->second);
    return l.elements[it->second];
  }

  static const XmlElement* by_local_and_id(const ElementLookups& l, std::string_view local,
                                           std::string_view id, std::vector<uint32_t>& path) {
    auto it = l.first_by_local_and_id.find(std::make_pair(local, id));
    if (it == l.first_by_local_and_id.end()) return nullptr;
    path.push_back(it->second);
    return l.elements[it->second];
  }

  static const XmlElement* located(const std::vector<docx::LocatedElement>& list, uint64_t index,
                                   std::vector<uint32_t>& path) {
    if (index >= list.size()) return nullptr;
    const docx::LocatedElement& e = list[static_cast<size_t>(index)];
    path.insert(path.end(), e.path.begin(), e.path.end());
    return e.element;
  }

  // Keyed by element: valid only while the part's tree lives, so one walker serves one part.
  std::unordered_map<const XmlElement*, ElementLookups> cache_;
};

// The element paths of the located raw blocks, as a trie, so that a control is matched against
// every leading part of its path in one pass down it.
class PathTrie {
 public:
  void insert(const std::vector<uint32_t>& path) {
    size_t node = 0;
    for (uint32_t p : path) {
      auto [it, added] = nodes_[node].children.emplace(p, nodes_.size());
      if (added) nodes_.emplace_back();
      node = it->second;
    }
    nodes_[node].end = true;
  }
  // Whether the path, or a leading part of it, was inserted.
  bool covers(const std::vector<uint32_t>& path) const {
    size_t node = 0;
    if (nodes_[0].end) return true;
    for (uint32_t p : path) {
      auto it = nodes_[node].children.find(p);
      if (it == nodes_[node].children.end()) return false;
      node = it->second;
      if (nodes_[node].end) return true;
    }
    return false;
  }

 private:
  struct Node {
    std::map<uint32_t, size_t> children;
    bool end = false;
  };
  std::vector<Node> nodes_{1};
};

std::vector<ScannedControl> scanned_controls(const XmlElement& root) {
  std::vector<SourceControl> found = find_source_controls(root);
  std::vector<ScannedControl> out;
  out.reserve(found.size());
  for (SourceControl& c : found) {
    out.push_back(ScannedControl{std::move(c.element_path), std::move(c.facts), std::move(c.paragraph_id),
                                 c.properties_xml ? edit::strip_sdt_placeholder_flag_from(std::move(*c.properties_xml))
                                                  : std::string()});
  }
  return out;
}

void merge_facts(ControlFacts& into, const ControlFacts& from) {
  for (const std::string& name : from.example_names) push_distinct_name(into.example_names, name);
  into.tracked = into.tracked || from.tracked;
  into.non_text = into.non_text || from.non_text;
  into.ambiguous = into.ambiguous || from.ambiguous;
}

// What the part scans found under one (part, properties key): the facts of its controls in
// story parts, and the controls no located raw block holds, with their paths and occurrences.
struct KeyControls {
  bool in_story_part = false;
  ControlFacts facts;
  std::vector<std::vector<uint32_t>> unlocated_paths;
  std::vector<ControlOccurrence> occurrences;  // of the unlocated ones in story parts
};

class SourceBuilder {
 public:
  SourceBuilder(StorySourceMap& sources, const std::vector<opc::PackageEntry>& entries, PartScansAhead* ahead,
                const PartBytesAgain* bytes_again)
      : s_(sources), entries_(entries), ahead_(ahead), bytes_again_(bytes_again) {}

  void run(std::vector<RawBlock> extra_raw_blocks, std::map<ControlKey, uint64_t> expected) {
    read_relationships();
    group_raw_blocks(std::move(extra_raw_blocks));
    add_control_parts();
    for (auto& [path, blocks] : groups_) process_group(path, blocks);
    finish(std::move(expected));
  }

 private:
  const opc::PackageEntry* entry(std::string_view path) const {
    return opc::find_entry_by_fixed_name(entries_, path);
  }

  // The entry with its bytes, read again once if its holder let them go.
  const opc::PackageEntry* entry_with_bytes(std::string_view path) {
    const opc::PackageEntry* e = entry(path);
    if (e == nullptr || e->bytes || bytes_again_ == nullptr || !*bytes_again_) return e;
    auto it = read_again_.find(e->name);
    if (it == read_again_.end())
      it = read_again_.emplace(e->name, opc::PackageEntry{e->name, (*bytes_again_)(e->name)}).first;
    return &it->second;
  }

  void read_relationships() {
    std::vector<std::string> paths;
    for (const HeaderFooterEntry& e : s_.header_footer_entries)
      if (e.part_path) paths.push_back(*e.part_path);
    paths.emplace_back(kFootnotesPart);
    paths.emplace_back(kEndnotesPart);
    paths.emplace_back(kCommentsPart);
    for (const std::string& path : paths) {
      if (s_.part_relationships.contains(path) || entry(path) == nullptr) continue;
      PartRelationships map;
      if (const opc::PackageEntry* rels = entry(opc::relationships_part_name(path))) {
        const opc::ParseLimits limits = opc::default_parse_limits();
        opc::ParseBudget budget(limits);
        auto read = opc::read_relationships(rels->data(), rels->name, budget);
        if (read.ok()) {
          for (const opc::Relationship& r : read.value().items()) add_part_relationship(map, path, r);
        }
      }
      s_.part_relationships.emplace(path, std::move(map));
    }
  }

  void group_raw_blocks(std::vector<RawBlock> extra) {
    std::vector<RawBlock> blocks = std::move(s_.raw_blocks);
    s_.raw_blocks.clear();
    for (RawBlock& b : extra) blocks.push_back(std::move(b));
    raw_block_count_ = blocks.size();
    for (RawBlock& b : blocks) {
      auto path = story_part_path(s_, b.story_id);
      if (!path) continue;
      groups_[std::move(*path)].push_back(std::move(b));
    }
    if (!s_.seeded_comments.empty()) groups_[std::string(kCommentsPart)];
  }

  void add_control_parts() {
    story_parts_.insert(s_.main_part_path);
    for (const HeaderFooterEntry& e : s_.header_footer_entries)
      if (e.part_path) story_parts_.insert(*e.part_path);
    wider_parts_ = story_parts_;
    wider_parts_.insert(std::string(kFootnotesPart));
    wider_parts_.insert(std::string(kEndnotesPart));
    for (const std::string& path : wider_parts_) {
      const opc::PackageEntry* e = entry(path);
      if (e != nullptr && contains_sdt_content(e->data())) groups_[path];
    }
  }

  void process_group(const std::string& path, const std::vector<RawBlock>& blocks) {
    const opc::PackageEntry* e = entry_with_bytes(path);
    // Only the raw blocks and the comments need the part's tree; its controls were read ahead.
    if (ahead_ != nullptr && e != nullptr && e->bytes && blocks.empty() && path != kCommentsPart) {
      if (const PartControlScan* scan = ahead_->find(*e)) {
        if (!scan->parsed || scan->empty) return;
        if (wider_parts_.contains(path)) control_scan(scan->controls, path, PathTrie{});
        return;
      }
    }
    std::optional<xml::XmlDocument> doc;
    if (e != nullptr && e->bytes) doc = parse_with_default_limits(xml::XmlSource(e->bytes), path);
    if (!doc) {
      fallback(blocks);
      return;
    }
    if (doc->empty()) return;
    const XmlElement& root = doc->root();
    if (path == kCommentsPart) comment_pass(root, digest_of(path, *e));
    PathWalker walker;
    PathTrie located;
    for (const RawBlock& b : blocks) locate_raw_block(root, path, digest_of(path, *e), b, walker, located);
    if (wider_parts_.contains(path)) control_scan(scanned_controls(root), path, located);
  }

  // A part's digest is taken when an anchor first needs it: a part whose every control the
  // seeding holds needs none, and hashing it was a good share of listing its controls.
  const std::string& digest_of(const std::string& path, const opc::PackageEntry& e) {
    auto it = digests_.find(path);
    if (it == digests_.end()) it = digests_.emplace(path, opc::package_sha256_hex(e.data())).first;
    return it->second;
  }

  void scan_raw_copy(const XmlElement& raw_root, const RawBlock& b) {
    ScanContext context{b.ordinal, b.story_id, std::nullopt, {}};
    scan_content_controls(raw_root, {}, {}, context, s_.control_sources);
  }

  void fallback(const std::vector<RawBlock>& blocks) {
    for (const RawBlock& b : blocks) {
      if (b.story_id.starts_with(kCommentStoryPrefix) || !contains_sdt_content(b.xml)) continue;
      if (auto raw = parse_raw_block(b.xml)) {
        scan_raw_copy(raw->root(), b);
      } else {
        ++s_.unreadable_control_source_count;
      }
    }
  }

  void comment_pass(const XmlElement& root, const std::string& digest) {
    std::set<std::string_view, std::less<>> seeded;
    for (const SeededComment& c : s_.seeded_comments) seeded.insert(c.id);
    uint32_t number = 0;
    for (const XmlNode& n : root.children) {
      if (!n.is_element()) continue;
      const uint32_t comment_number = number++;
      const XmlElement& comment = n.as_element();
      if (!xml::name_matches(comment.name, "w", "comment")) continue;
      auto id = trimmed_id(comment);
      if (!id || !seeded.contains(*id) || s_.comment_anchors.contains(*id)) continue;
      s_.comment_anchors.emplace(
          std::string(*id),
          structured::SourcePartAnchor{std::string(kCommentsPart), digest, {comment_number}});
      ScanContext context{std::nullopt, std::string(kCommentStoryPrefix) + std::string(*id),
                          std::string(kCommentsPart), digest};
      uint32_t child_number = 0;
      for (const XmlNode& cn : comment.children) {
        if (!cn.is_element()) continue;
        scan_content_controls(cn.as_element(), "comment", {comment_number, child_number++}, context,
                              s_.control_sources);
      }
    }
  }

  void locate_raw_block(const XmlElement& root, const std::string& path, const std::string& digest,
                        const RawBlock& b, PathWalker& walker, PathTrie& located) {
    if (b.story_id.starts_with(kCommentStoryPrefix)) return;
    const bool holds_controls = contains_sdt_content(b.xml);
    std::optional<xml::XmlDocument> raw;
    if (holds_controls) raw = parse_raw_block(b.xml);
    auto found = walker.walk(root, b.source_path);
    if (!found) {
      if (holds_controls) {
        if (raw) scan_raw_copy(raw->root(), b);
        else ++s_.unreadable_control_source_count;
      }
      return;
    }
    const auto& [element, element_path] = *found;
    if (holds_controls) {
      if (!raw) {
        ++s_.unreadable_control_source_count;
      } else if (*element == raw->root()) {
        ScanContext context{b.ordinal, b.story_id, path, digest};
        scan_content_controls(*element, {}, element_path, context, s_.control_sources);
      } else {
        scan_raw_copy(raw->root(), b);
      }
    }
    located.insert(element_path);
    if (xml::element_xml_string(*element) != b.xml) return;
    auto& slots = s_.raw_block_anchors[b.story_id];
    // Ordinals count the raw blocks of one story, so none reaches the number of blocks given; one
    // that does is not the seeding's, and must not size the slot list.
    if (b.ordinal >= raw_block_count_) return;
    if (slots.size() <= b.ordinal) slots.resize(static_cast<size_t>(b.ordinal) + 1);
    slots[static_cast<size_t>(b.ordinal)] = structured::SourcePartAnchor{path, digest, element_path};
  }

  // One lookup of the key per control: the facts, the unlocated controls and their occurrences
  // are kept together, and go to the map's own tables in key order at the end.
  void control_scan(const std::vector<ScannedControl>& controls, const std::string& path, const PathTrie& located) {
    const bool story_part = story_parts_.contains(path);
    auto& by_key = by_part_[path];
    for (const ScannedControl& control : controls) {
      KeyControls& group = by_key.try_emplace(control.key).first->second;
      if (!located.covers(control.element_path)) {
        group.unlocated_paths.push_back(control.element_path);
        if (story_part) group.occurrences.push_back(ControlOccurrence{control.paragraph_id, control.facts});
      }
      if (story_part) {
        group.in_story_part = true;
        merge_facts(group.facts, control.facts);
      }
    }
  }

  void finish(std::map<ControlKey, uint64_t> expected) {
    // Both tables are in key order: the expected counts are walked beside the groups, not
    // looked up for each.
    // The groups are walked part by part, each part's keys in order: (part, key) order, the
    // order of the map's own tables.
    auto e = expected.cbegin();
    auto before = [](const ControlKey& k, const std::string& part, const std::string& key) {
      const int by_part = k.first.compare(part);
      return by_part < 0 || (by_part == 0 && k.second < key);
    };
    for (auto& [part_path, by_key] : by_part_) {
      for (auto& [properties_key, group] : by_key) {
        if (group.in_story_part)
          merge_facts(s_.control_facts.try_emplace(s_.control_facts.end(), ControlKey{part_path, properties_key})
                          ->second,
                      group.facts);
        if (!group.occurrences.empty()) {
          const ControlFacts& first = group.occurrences.front().facts;
          bool agree = true;
          for (const ControlOccurrence& o : group.occurrences) agree = agree && o.facts == first;
          if (!agree)
            occurrences_.emplace_hint(occurrences_.end(), ControlKey{part_path, properties_key},
                                      std::move(group.occurrences));
        }
        if (group.unlocated_paths.empty()) continue;
        while (e != expected.cend() && before(e->first, part_path, properties_key)) ++e;
        const uint64_t want =
            e != expected.cend() && e->first.first == part_path && e->first.second == properties_key ? e->second : 0;
        const uint64_t have = group.unlocated_paths.size();
        if (want >= have) continue;
        s_.extra_source_control_count += have - want;
        if (want == 0) {
          const opc::PackageEntry* part = entry_with_bytes(part_path);
          if (part == nullptr) continue;  // never so: the part was read to find these controls
          const std::string& digest = digest_of(part_path, *part);
          for (std::vector<uint32_t>& path : group.unlocated_paths)
            s_.extra_source_controls.push_back(structured::SourcePartAnchor{part_path, digest, std::move(path)});
        }
      }
    }
    for (const SeededComment& c : s_.seeded_comments) {
      if (s_.comment_anchors.contains(c.id)) continue;
      for (const json::Value& block : c.blocks) {
        if (contains_content_control(block)) {
          ++s_.unreadable_control_source_count;
          break;
        }
      }
    }
    s_.conflicting_occurrences = std::move(occurrences_);
  }

  StorySourceMap& s_;
  const std::vector<opc::PackageEntry>& entries_;
  std::map<std::string, std::vector<RawBlock>> groups_;
  uint64_t raw_block_count_ = 0;
  std::set<std::string, std::less<>> story_parts_;
  std::set<std::string, std::less<>> wider_parts_;
  PartScansAhead* ahead_;
  const PartBytesAgain* bytes_again_;
  std::map<std::string, opc::PackageEntry, std::less<>> read_again_;  // by name as the entries hold it
  // By part, then by properties key: a control's lookup compares keys alone, and copies none
  // that its part already holds.
  std::map<std::string, std::map<std::string, KeyControls>, std::less<>> by_part_;
  std::map<std::string, std::string, std::less<>> digests_;
  std::map<ControlKey, std::vector<ControlOccurrence>> occurrences_;
};

}  // namespace

std::string control_properties_key(const XmlElement* sdt_properties) {
  if (sdt_properties == nullptr) return {};
  return edit::strip_sdt_placeholder_flag(xml::element_xml_string(*sdt_properties));
}

void add_part_relationship(PartRelationships& relationships, std::string_view part_path, opc::Relationship relationship) {
  if (relationship.target_mode == opc::TargetMode::External) {
    relationships.insert_or_assign(std::move(relationship.id), SourceRelationship{std::move(relationship.target), true});
    return;
  }
  auto resolved = opc::resolve_part_target(part_path, relationship.target);
  if (resolved.ok())
    relationships.insert_or_assign(std::move(relationship.id), SourceRelationship{std::move(resolved.value()), false});
}

PartControlScan scan_part_controls(const opc::PackageEntry& entry) {
  PartControlScan scan;
  // Only the controls are taken from the part: one pass over its bytes finds them, and the tree
  // is built only for a part that pass cannot vouch for.
  if (entry.bytes) {
    if (std::optional<std::vector<ScannedControl>> controls = scan_part_controls_lexically(entry.data())) {
      scan.parsed = true;
      scan.controls = std::move(*controls);
      return scan;
    }
  }
  return scan_part_controls_as_tree(entry);
}

PartControlScan scan_part_controls_as_tree(const opc::PackageEntry& entry) {
  PartControlScan scan;
  std::optional<xml::XmlDocument> doc;
  if (entry.bytes) doc = parse_with_default_limits(xml::XmlSource(entry.bytes), entry.name);
  if (!doc) return scan;
  scan.parsed = true;
  scan.empty = doc->empty();
  if (!scan.empty) scan.controls = scanned_controls(doc->root());
  return scan;
}

std::shared_ptr<PartScansAhead> PartScansAhead::start(const std::vector<opc::PackageEntry>& parts) {
  std::shared_ptr<PartScansAhead> ahead(new PartScansAhead(parts));
  ahead->scans_.resize(ahead->parts_.size());
  PartScansAhead* self = ahead.get();
  ahead->started_ = ahead->worker_.start([self] { self->scan_all(); });
  return ahead;
}

void PartScansAhead::scan_all() {
  for (size_t i = 0; i < parts_.size(); ++i)
    if (contains_sdt_content(parts_[i].data())) scans_[i] = scan_part_controls(parts_[i]);
}

const PartControlScan* PartScansAhead::find(const opc::PackageEntry& entry) {
  if (!waited_) {
    waited_ = true;
    const bool ran = started_ && worker_.join();
    // A worker that failed leaves the parts to the map, whose own reads meet what it met.
    if (worker_.failure() != nullptr) return nullptr;
    if (!ran) scan_all();
    for (size_t i = 0; i < parts_.size(); ++i)
      if (scans_[i]) scanned_by_bytes_.emplace(parts_[i].bytes.get(), i);
    done_ = true;
  }
  if (!done_ || !entry.bytes) return nullptr;
  const auto found = scanned_by_bytes_.find(entry.bytes.get());
  return found == scanned_by_bytes_.end() ? nullptr : &*scans_[found->second];
}

void build_story_sources(StorySourceMap& sources, const std::vector<opc::PackageEntry>& entries,
                         std::vector<RawBlock> extra_raw_blocks,
                         std::map<ControlKey, uint64_t> expected_controls, PartScansAhead* ahead,
                         const PartBytesAgain* bytes_again) {
  SourceBuilder(sources, entries, ahead, bytes_again).run(std::move(extra_raw_blocks), std::move(expected_controls));
}

}  // namespace qmd::source
