// The scanners that find content controls (w:sdt) in the XML of the source package: the
// namespace-aware walk over a story part, and the walk over raw XML blocks and comments that
// records each control with its properties, placement, parent and anchor.
//
// Both walks are iterative and keep one namespace scope that grows and shrinks with the depth,
// so a part of any depth or declaration count costs time linear in its size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docx_source/story_source_map.hpp"
#include "xml/xml_namespace_scope.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::source {

inline constexpr std::string_view kWordprocessingMlNamespace =
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// Example names are capped so that a control full of unusual elements costs bounded memory.
inline constexpr size_t kMaxExampleNames = 8;

// True exactly when the bytes hold "sdtContent": the test that keeps texts without content
// controls from being parsed for them.
bool contains_sdt_content(std::string_view text);

// Appends `name` unless the list is full or already holds it.
void push_distinct_name(std::vector<std::string>& names, std::string_view name);

// Whether the element's qualified name has the local part `local` and a prefix that the scope
// binds to the WordprocessingML main namespace (the empty prefix: the default namespace).
bool is_wordml_element(std::string_view qualified_name, const xml::NamespaceScope& scope,
                       std::string_view local);

// Classifies the children of a run, adding to `facts`.
void classify_run_content(const xml::XmlElement& run, ControlFacts& facts);

// One control of a story part.
struct SourceControl {
  std::vector<uint32_t> element_path;  // from the walk's starting element
  ControlFacts facts;
  const xml::XmlElement* element = nullptr;  // valid while the tree lives
  std::optional<std::string> paragraph_id;
  // The XML of the control's w:sdtPr (its first child of that local name) as the properties
  // reader wrote it; absent without one. The properties key is made from it.
  std::optional<std::string> properties_xml;
};

// The WordprocessingML controls at or under `root`, in pre-order (an outer control first).
std::vector<SourceControl> find_source_controls(const xml::XmlElement& root);

// What `scan_content_controls` anchors its records to: a part (with its digest) when the
// control's element lies in the part's tree, otherwise the raw block's story.
struct ScanContext {
  std::optional<uint64_t> raw_ordinal;
  std::string story_id;
  std::optional<std::string> part_path;
  std::string part_sha256;
};

// The parent handed to a scan: the position, in `out`, of the nearest enclosing control.
struct ScanParent {
  bool has_parent = false;
  uint64_t parent_index = 0;
};

// Records every control (any element whose local name is "sdt") at or under `element` into
// `out`. `element_path` is the element's own path, which anchors extend.
void scan_content_controls(const xml::XmlElement& element, std::string_view parent_local,
                           const std::vector<uint32_t>& element_path, const ScanContext& context,
                           std::vector<ControlSourceRecord>& out, ScanParent parent = {});

}  // namespace qmd::source
