#include "docx_source/source_scanners.hpp"

#include <algorithm>

#include "docx_read/content_control_reader.hpp"
#include "docx_read/control_marker.hpp"
#include "json/number_format.hpp"
#include "xml/xml_capture.hpp"

namespace qmd::source {

using xml::XmlElement;
using xml::XmlNode;

namespace {

bool is_tracked_change(std::string_view local) {
  return local == "ins" || local == "del" || local == "moveTo" || local == "moveFrom";
}

// The namespace the scope binds to a prefix ("" for the default namespace).
const std::string_view* prefix_binding(const xml::NamespaceScope& scope, std::string_view prefix,
                                       std::string& scratch) {
  if (prefix.empty()) return scope.binding("xmlns");
  scratch.assign("xmlns:");
  scratch.append(prefix);
  return scope.binding(scratch);
}

// A walk's room for building declaration names, and the answer for the last prefix it asked
// about, which holds while the scope does not change: a part's elements nearly all share one
// prefix, and most carry no declarations.
struct PrefixScratch {
  std::string text;
  // Room the properties are written into before the kept text is made at its own size, so that a
  // control's text does not grow through every length on the way.
  std::string written;
  std::string asked;
  uint64_t asked_at = UINT64_MAX;
  bool answer = false;
};

bool prefix_is_wordml(const xml::NamespaceScope& scope, std::string_view prefix, PrefixScratch& scratch) {
  if (scratch.asked_at == scope.changes() && scratch.asked == prefix) return scratch.answer;
  const std::string_view* uri = prefix_binding(scope, prefix, scratch.text);
  scratch.answer = uri != nullptr && *uri == kWordprocessingMlNamespace;
  scratch.asked.assign(prefix);
  scratch.asked_at = scope.changes();
  return scratch.answer;
}

bool is_wordml(std::string_view name, const xml::NamespaceScope& scope, std::string_view local,
               PrefixScratch& scratch) {
  const size_t colon = name.find(':');
  const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
  const std::string_view own_local = colon == std::string_view::npos ? name : name.substr(colon + 1);
  return own_local == local && prefix_is_wordml(scope, prefix, scratch);
}

// The paragraph's children that keep a control's content from being plain text.
void classify_paragraph_content(const XmlElement& paragraph, ControlFacts& facts) {
  for (const XmlNode& n : paragraph.children) {
    if (!n.is_element()) continue;
    const XmlElement& c = n.as_element();
    const std::string_view local = xml::local_name(c.name);
    if (local == "r") {
      classify_run_content(c, facts);
    } else if (local == "pPr") {
      for (const XmlNode& pn : c.children) {
        if (!pn.is_element()) continue;
        const XmlElement& p = pn.as_element();
        const std::string_view plocal = xml::local_name(p.name);
        if (plocal == "pPrChange") {
          facts.tracked = true;
          push_distinct_name(facts.example_names, p.name);
        } else if (plocal == "sectPr") {
          push_distinct_name(facts.example_names, p.name);
        } else if (plocal == "rPr") {
          for (const XmlNode& rn : p.children) {
            if (!rn.is_element()) continue;
            const std::string_view rlocal = xml::local_name(rn.as_element().name);
            if (is_tracked_change(rlocal) || rlocal == "rPrChange") {
              facts.tracked = true;
              push_distinct_name(facts.example_names, "w:pPr/w:rPr");
              break;
            }
          }
        }
      }
    } else if (is_tracked_change(local)) {
      facts.tracked = true;
      push_distinct_name(facts.example_names, c.name);
    } else if (local == "sdt" || local == "oMath" || local == "fldSimple" || local == "oMathPara") {
      facts.non_text = true;
      push_distinct_name(facts.example_names, c.name);
    } else if (local != "proofErr") {
      push_distinct_name(facts.example_names, c.name);
    }
  }
}

void classify_control_content(const XmlElement& sdt, ControlFacts& facts) {
  const XmlElement* content = xml::child_by_local_name(sdt.children, "sdtContent");
  if (content == nullptr) return;
  for (const XmlNode& n : content->children) {
    if (!n.is_element()) continue;
    const XmlElement& c = n.as_element();
    const std::string_view local = xml::local_name(c.name);
    if (local == "p") {
      classify_paragraph_content(c, facts);
    } else if (local == "r") {
      classify_run_content(c, facts);
    } else if (is_tracked_change(local)) {
      facts.tracked = true;
      push_distinct_name(facts.example_names, c.name);
    } else if (local == "tbl" || local == "sdt" || local == "oMath" || local == "fldSimple" ||
               local == "oMathPara") {
      facts.non_text = true;
      push_distinct_name(facts.example_names, c.name);
    } else if (local != "proofErr") {
      push_distinct_name(facts.example_names, c.name);
    }
  }
}

// Whether an element brings declarations into scope. Most declare nothing: the walks open only
// those that do, which leaves every answer of the scope as it was and skips its bookkeeping.
bool declares_namespaces(const XmlElement& e) {
  for (const xml::XmlAttribute& a : e.attributes)
    if (xml::is_namespace_declaration(a.name)) return true;
  return false;
}

// Whether the property reader and a namespace-aware reading agree on the control's lock and data
// binding. The reader's side is read as read_sdt_properties reads it (the first child named
// sdtPr whatever its prefix, its children by local name, the last lock kept) without reading the
// rest of the properties. The control's own declarations are in `scope`; its children's come and
// go here, on the live scope, so that no control copies it.
// `properties_xml` takes the properties' XML as the reader writes it, so that the key made from
// it does not write the same element again.
bool sdt_properties_agree(const XmlElement& sdt, xml::NamespaceScope& scope, PrefixScratch& scratch,
                          std::optional<std::string>& properties_xml) {
  std::optional<std::string_view> read_lock;
  bool read_bound = false;
  properties_xml.reset();
  if (const XmlElement* read = xml::child_by_local_name(sdt.children, "sdtPr")) {
    scratch.written.clear();
    xml::element_to_xml(*read, scratch.written);
    properties_xml.emplace(scratch.written);
    for (const XmlNode& n : read->children) {
      if (!n.is_element()) continue;
      const XmlElement& p = n.as_element();
      const std::string_view local = xml::local_name(p.name);
      if (local == "lock") {
        read_lock = docx::sdt_lock_text(p);
      } else if (local == "dataBinding") {
        read_bound = true;
      }
    }
  }
  std::optional<std::string_view> lock;
  bool bound = false;
  for (const XmlNode& n : sdt.children) {
    if (!n.is_element()) continue;
    const XmlElement& properties = n.as_element();
    const bool opened = declares_namespaces(properties);
    if (opened) scope.open(properties);
    if (is_wordml(properties.name, scope, "sdtPr", scratch)) {
      for (const XmlNode& pn : properties.children) {
        if (!pn.is_element()) continue;
        const XmlElement& p = pn.as_element();
        const bool p_opened = declares_namespaces(p);
        if (p_opened) scope.open(p);
        if (is_wordml(p.name, scope, "lock", scratch)) {
          lock = "unlocked";
          for (const xml::XmlAttribute& a : p.attributes) {
            const size_t colon = a.name.find(':');
            if (colon == std::string_view::npos || a.name.substr(colon + 1) != "val") continue;
            const std::string_view prefix = a.name.substr(0, colon);
            if (prefix == "xmlns" || !prefix_is_wordml(scope, prefix, scratch)) continue;
            lock = a.value;
            break;
          }
        } else if (is_wordml(p.name, scope, "dataBinding", scratch)) {
          bound = true;
        }
        if (p_opened) scope.close(nullptr);
      }
    }
    if (opened) scope.close(nullptr);
  }
  const bool same_lock = read_lock.has_value() == lock.has_value() && (!lock || *read_lock == *lock);
  return same_lock && read_bound == bound;
}

std::optional<std::string_view> para_id_of(const XmlElement& paragraph) {
  return xml::attribute_value(paragraph, "w14", "paraId");
}

bool is_block_parent(std::string_view local) {
  return local == "tc" || local == "hdr" || local == "ftr" || local == "body" || local == "comment" ||
         local == "endnote" || local == "footnote" || local == "txbxContent" || local == "docPartBody";
}

bool is_block_content(const XmlElement& sdt) {
  const XmlElement* content = xml::child_by_local_name(sdt.children, "sdtContent");
  if (content == nullptr) return false;
  for (const XmlNode& n : content->children) {
    if (!n.is_element()) continue;
    const std::string_view local = xml::local_name(n.as_element().name);
    if (local == "p" || local == "tbl" || local == "tr" || local == "tc") return true;
  }
  return false;
}

std::string synthetic_control_id(const ScanContext& context, const std::vector<uint32_t>& path) {
  std::string id = context.story_id;
  id.append("|raw");
  json::append_u64(id, context.raw_ordinal.value_or(0));
  id.push_back('#');
  for (size_t i = 0; i < path.size(); ++i) {
    if (i > 0) id.push_back('/');
    json::append_u64(id, path[i]);
  }
  return id;
}

// A position in an iterative pre-order walk: the element, and where its children stand.
struct WalkFrame {
  const XmlElement* element;
  size_t next_child = 0;     // index into the children, texts included
  uint32_t next_position = 0;  // among the element children
};

// The next element child of the frame's element, advancing the frame; null when none is left.
const XmlElement* next_element_child(WalkFrame& f, uint32_t& position) {
  const xml::XmlChildren& children = f.element->children;
  while (f.next_child < children.size()) {
    const XmlNode& n = children[f.next_child++];
    if (!n.is_element()) continue;
    position = f.next_position++;
    return &n.as_element();
  }
  return nullptr;
}

}  // namespace

bool contains_sdt_content(std::string_view text) { return docx::holds_sdt_content(text); }

void push_distinct_name(std::vector<std::string>& names, std::string_view name) {
  if (names.size() >= kMaxExampleNames) return;
  if (std::find(names.begin(), names.end(), name) != names.end()) return;
  names.emplace_back(name);
}

bool is_wordml_element(std::string_view qualified_name, const xml::NamespaceScope& scope,
                       std::string_view local) {
  PrefixScratch scratch;
  return is_wordml(qualified_name, scope, local, scratch);
}

void classify_run_content(const XmlElement& run, ControlFacts& facts) {
  for (const XmlNode& n : run.children) {
    if (!n.is_element()) continue;
    const XmlElement& c = n.as_element();
    const std::string_view local = xml::local_name(c.name);
    if (local == "t" || local == "cr" || local == "tab" || local == "sym" || local == "softHyphen" ||
        local == "noBreakHyphen" || local == "lastRenderedPageBreak") {
      continue;
    }
    if (local == "br") {
      const auto type = xml::attribute_value(c, "w", "type");
      if (!type || *type == "textWrapping") continue;
      facts.non_text = true;
      push_distinct_name(facts.example_names, c.name);
    } else if (local == "rPr") {
      for (const XmlNode& rn : c.children) {
        if (rn.is_element() && xml::local_name(rn.as_element().name) == "rPrChange") {
          facts.tracked = true;
          push_distinct_name(facts.example_names, "w:rPrChange");
          break;
        }
      }
    } else if (local == "delText" || local == "delInstrText") {
      facts.tracked = true;
      push_distinct_name(facts.example_names, c.name);
    } else {
      facts.non_text = true;
      push_distinct_name(facts.example_names, c.name);
    }
  }
}

std::vector<SourceControl> find_source_controls(const XmlElement& root) {
  std::vector<SourceControl> found;
  xml::NamespaceScope scope;
  PrefixScratch scratch;
  std::vector<uint32_t> path;
  struct Frame {
    WalkFrame walk;
    std::optional<std::string_view> para_id;  // the paragraph id in force below the element
    bool opened = false;                      // whether the element's declarations are in scope
  };
  std::vector<Frame> stack;

  auto enter = [&](const XmlElement& e) {
    const bool opened = declares_namespaces(e);
    if (opened) scope.open(e);
    std::optional<std::string_view> para_id = stack.empty() ? std::nullopt : stack.back().para_id;
    // The local name is looked at first: the prefix's binding is asked only of a w:p or w:sdt.
    const size_t colon = e.name.find(':');
    const std::string_view local = colon == std::string_view::npos ? std::string_view(e.name)
                                                                    : std::string_view(e.name).substr(colon + 1);
    const std::string_view prefix =
        colon == std::string_view::npos ? std::string_view() : std::string_view(e.name).substr(0, colon);
    if (local == "p" && prefix_is_wordml(scope, prefix, scratch)) {
      para_id = para_id_of(e);
    } else if (local == "sdt" && prefix_is_wordml(scope, prefix, scratch)) {
      SourceControl& control = found.emplace_back();
      control.element_path = path;
      control.element = &e;
      classify_control_content(e, control.facts);
      control.facts.ambiguous = !sdt_properties_agree(e, scope, scratch, control.properties_xml);
      std::optional<std::string_view> control_para_id = para_id;
      if (!control_para_id) {
        if (const XmlElement* content = xml::child_by_local_name(e.children, "sdtContent"))
          if (const XmlElement* first = xml::child_by_local_name(content->children, "p"))
            control_para_id = para_id_of(*first);
      }
      if (control_para_id) control.paragraph_id = std::string(*control_para_id);
    }
    stack.push_back(Frame{WalkFrame{&e}, para_id, opened});
  };

  enter(root);
  while (!stack.empty()) {
    uint32_t position = 0;
    if (const XmlElement* child = next_element_child(stack.back().walk, position)) {
      path.push_back(position);
      enter(*child);
      continue;
    }
    if (stack.back().opened) scope.close(nullptr);
    stack.pop_back();
    if (!stack.empty()) path.pop_back();
  }
  return found;
}

void scan_content_controls(const XmlElement& element, std::string_view parent_local,
                           const std::vector<uint32_t>& element_path, const ScanContext& context,
                           std::vector<ControlSourceRecord>& out, ScanParent parent) {
  struct Frame {
    WalkFrame walk;
    ScanParent parent_of_children;
  };
  std::vector<uint32_t> path = element_path;
  std::vector<Frame> stack;

  auto enter = [&](const XmlElement& e, std::string_view parent_name, ScanParent given) {
    ScanParent below = given;
    if (xml::local_name(e.name) == "sdt") {
      ControlSourceRecord record;
      record.raw_ordinal = context.raw_ordinal;
      record.has_parent = given.has_parent;
      record.parent_index = given.parent_index;
      record.properties =
          docx::read_sdt_properties(xml::child_by_local_name(e.children, "sdtPr"), nullptr, nullptr);
      record.story_id = context.story_id;
      if (context.part_path) {
        record.anchor = structured::SourcePartAnchor{*context.part_path, context.part_sha256, path};
      } else {
        record.anchor = structured::ControlAnchor{context.story_id, synthetic_control_id(context, path)};
      }
      record.block = is_block_content(e) || is_block_parent(parent_name);
      out.push_back(std::move(record));
      below = ScanParent{true, out.size() - 1};
    }
    stack.push_back(Frame{WalkFrame{&e}, below});
  };

  enter(element, parent_local, parent);
  while (!stack.empty()) {
    uint32_t position = 0;
    Frame& top = stack.back();
    if (const XmlElement* child = next_element_child(top.walk, position)) {
      path.push_back(position);
      enter(*child, xml::local_name(top.walk.element->name), top.parent_of_children);
      continue;
    }
    stack.pop_back();
    if (!stack.empty()) path.pop_back();
  }
}

}  // namespace qmd::source
