#include "docx_read/custom_xml_reader.hpp"

#include <algorithm>
#include <limits>

#include "xml/xml_capture.hpp"

namespace qmd::docx {

using namespace qmd::xml;

namespace {

bool is_wrapper(const XmlElement& e) {
  const std::string_view local = local_name(e.name);
  return local == "customXml" || local == "smartTag";
}

bool is_block_element(const XmlElement& e) {
  const std::string_view local = local_name(e.name);
  return local == "p" || local == "tbl" || local == "sdt" || local == "oMath" ||
         local == "oMathPara";
}

constexpr std::string_view kKnownWordPrefixes[] = {
    "w",    "r",     "m",   "o",    "v",    "a",      "mc",     "wp",     "pic",
    "w10",  "w14",   "w15", "w16",  "wne",  "wpc",    "wpg",    "wpi",    "wps",
    "xml",  "wp14",  "w16se", "w16du", "w16cex", "w16cid", "w16sdtdh", "w16sdtfl"};

// A content control's first w:sdtContent child, which stands in its place in table mode.
const XmlElement* sdt_content_of(const XmlElement& sdt) {
  return child_by_local_name(sdt.children, "sdtContent");
}

uint32_t position_value(size_t position) {
  return static_cast<uint32_t>(std::min<size_t>(position, std::numeric_limits<uint32_t>::max()));
}

// What a walk does with one element child.
struct Entry {
  enum Kind : uint8_t { visit, enter, skip } kind = visit;
  const XmlElement* container = nullptr;  // for enter: whose children stand in its place
  std::optional<uint32_t> inner_position;  // for enter: the container's own position, if apart
};

// One level of a walk: the children of `parent` from `next` on; `base` is the path length of
// the parent, where its children put their positions.
struct Level {
  const XmlElement* parent;
  size_t base = 0;
  size_t next = 0;
  size_t element_position = 0;
};

// Walks the element children of `start` in document order, descending where `classify` says
// so; `visit` sees every other element with its path.
template <class Classify, class Visit>
void walk_through_wrappers(const XmlElement& start, Classify classify, Visit visit) {
  std::vector<Level> levels{{&start}};
  std::vector<uint32_t> path;
  while (!levels.empty()) {
    Level& level = levels.back();
    const XmlChildren& children = level.parent->children;
    while (level.next < children.size() && !children[level.next].is_element()) ++level.next;
    if (level.next == children.size()) {
      levels.pop_back();
      continue;
    }
    const XmlElement& child = children[level.next].as_element();
    path.resize(level.base);
    path.push_back(position_value(level.element_position));
    ++level.next;
    ++level.element_position;
    const Entry entry = classify(child);
    if (entry.kind == Entry::enter) {
      if (entry.inner_position) path.push_back(*entry.inner_position);
      levels.push_back({entry.container, path.size()});
    } else if (entry.kind == Entry::visit) {
      visit(child, path);
    }
  }
}

}  // namespace

std::vector<const XmlElement*> flatten_custom_xml(const XmlElement& element, FlattenMode mode) {
  std::vector<const XmlElement*> out;
  flatten_custom_xml(element, mode, out);
  return out;
}

void flatten_custom_xml(const XmlElement& element, FlattenMode mode, std::vector<const XmlElement*>& out) {
  // Most containers wrap nothing: their element children are the list, taken in one
  // allocation and without the walk's stack.
  size_t elements = 0;
  bool wraps = false;
  for (const XmlNode& node : element.children) {
    if (!node.is_element()) continue;
    const XmlElement& child = node.as_element();
    wraps = is_wrapper(child) || (mode == FlattenMode::table && local_name(child.name) == "sdt");
    if (wraps) break;
    ++elements;
  }
  if (!wraps) {
    // Only a list of its own is sized exactly: a shared one grows by doubling, or a run of
    // appends would copy it again at every one.
    if (out.empty()) out.reserve(elements);
    for (const XmlNode& node : element.children) {
      if (node.is_element()) out.push_back(&node.as_element());
    }
    return;
  }
  std::vector<std::pair<const XmlElement*, size_t>> stack{{&element, 0}};
  while (!stack.empty()) {
    auto& [parent, next] = stack.back();
    if (next == parent->children.size()) {
      stack.pop_back();
      continue;
    }
    const XmlNode& node = parent->children[next++];
    if (!node.is_element()) continue;
    const XmlElement& child = node.as_element();
    if (is_wrapper(child)) {
      stack.emplace_back(&child, 0);
    } else if (mode == FlattenMode::table && local_name(child.name) == "sdt") {
      if (const XmlElement* content = sdt_content_of(child)) stack.emplace_back(content, 0);
    } else {
      out.push_back(&child);
    }
  }
}

bool is_custom_xml_wrapper(const XmlElement& element) { return is_wrapper(element); }

bool is_known_word_prefix(std::string_view qualified_name) {
  auto prefix = qualified_prefix(qualified_name);
  if (!prefix) return false;
  return std::find(std::begin(kKnownWordPrefixes), std::end(kKnownWordPrefixes), *prefix) !=
         std::end(kKnownWordPrefixes);
}

std::optional<RawInlineXml> capture_raw_element(const XmlElement& element, bool record_ordinals) {
  if (is_known_word_prefix(element.name)) return std::nullopt;
  RawInlineXml raw;
  raw.xml = element_xml_string(element);
  if (record_ordinals) raw.source_ordinal = first_ordinal(element);
  return raw;
}

std::vector<LocatedElement> unwrap_custom_xml(const XmlElement& story) {
  std::vector<LocatedElement> out;
  walk_through_wrappers(
      story,
      [](const XmlElement& child) {
        return is_wrapper(child) ? Entry{Entry::enter, &child, std::nullopt} : Entry{};
      },
      [&](const XmlElement& child, const std::vector<uint32_t>& path) {
        if (is_block_element(child) || !is_known_word_prefix(child.name))
          out.push_back({path, &child});
      });
  return out;
}

std::vector<LocatedElement> unwrap_custom_xml_blocks(const XmlElement& element,
                                                     std::string_view local) {
  std::vector<LocatedElement> out;
  walk_through_wrappers(
      element,
      [](const XmlElement& child) {
        if (is_wrapper(child)) return Entry{Entry::enter, &child, std::nullopt};
        if (local_name(child.name) != "sdt") return Entry{};
        size_t position = 0;
        for (const XmlNode& n : child.children) {
          if (!n.is_element()) continue;
          if (local_name(n.as_element().name) == "sdtContent")
            return Entry{Entry::enter, &n.as_element(), position_value(position)};
          ++position;
        }
        return Entry{Entry::skip, nullptr, std::nullopt};
      },
      [&](const XmlElement& child, const std::vector<uint32_t>& path) {
        if (local_name(child.name) == local) out.push_back({path, &child});
      });
  return out;
}

}  // namespace qmd::docx
