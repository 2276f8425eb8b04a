/*
 * Writes an element tree as XML text at the end of a caller's string. The element functions all
 * end in one writer, which walks the tree with its own stack instead of recursion, so deep nesting
 * costs heap and not call stack. Text and attribute values share one escaper, given a function
 * that maps a byte to its entity or to null, while CDATA content is copied raw and split only
 * where it would end early.
 */
#include "xml/xml_capture.hpp"

#include <vector>

namespace qmd::xml {

namespace {

// Appends text, writing each byte that has an entity in `entity_of` as that entity.
template <class EntityOf>
void append_escaped(std::string_view text, std::string& out, EntityOf entity_of) {
  // Start of the bytes not yet copied, which go out in one append when an entity interrupts them:
  // for "a&b", "a", the entity, then "b" after the loop.
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char* entity = entity_of(text[i]);
    if (!entity) continue;
    out.append(text.data() + run, i - run);
    out += entity;
    run = i + 1;
  }
  out.append(text.data() + run, text.size() - run);
}

const char* text_entity(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return nullptr;
  }
}

void append_cdata(std::string_view content, std::string& out) {
  out += "<![CDATA[";
  // A section cannot hold its own terminator, so it is closed after the two brackets and a new one
  // opened before the ">"; the two read back as the same characters.
  for (size_t at; (at = content.find("]]>")) != std::string_view::npos;) {
    out.append(content.substr(0, at));
    out += "]]]]><![CDATA[>";
    content.remove_prefix(at + 3);
  }
  out.append(content);
  out += "]]>";
}

void write_element(const XmlElement& root, std::string& out, bool escape_apostrophe,
                   std::span<const XmlAttribute> extra = {}) {
  auto attr_entity = [escape_apostrophe](char c) -> const char* {
    if (c == '"') return "&quot;";
    if (c == '\'' && escape_apostrophe) return "&apos;";
    return text_entity(c);
  };
  auto attribute = [&](const XmlAttribute& a) {
    out += ' ';
    out += a.name;
    out += "=\"";
    append_escaped(a.value, out, attr_entity);
    out += '"';
  };
  auto open = [&](const XmlElement& e) {
    out += '<';
    out += e.name;
    for (const XmlAttribute& a : e.attributes) attribute(a);
    // Compared by address, so a descendant with the root's name gets no extra attributes.
    if (&e == &root) {
      for (const XmlAttribute& a : extra)
        if (!e.attributes.contains(a.name)) attribute(a);
    }
    out += e.children.empty() ? "/>" : ">";
  };
  auto close = [&](const XmlElement& e) {
    out += "</";
    out += e.name;
    out += '>';
  };

  struct Frame {
    const XmlElement* e;
    size_t next;
  };
  std::vector<Frame> stack;
  open(root);
  // open() has already closed a childless element, so no frame may be pushed for it, or an end tag
  // would follow.
  if (root.children.empty()) return;
  stack.push_back({&root, 0});
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.e->children.size()) {
      close(*f.e);
      stack.pop_back();
      continue;
    }
    // The index moves on before any push: push_back may relocate the frames and leave `f`
    // dangling.
    const XmlNode& child = f.e->children[f.next++];
    switch (child.kind()) {
      case XmlNodeKind::kText:
        escape_text_xml(child.text(), out);
        break;
      case XmlNodeKind::kCData:
        append_cdata(child.text(), out);
        break;
      case XmlNodeKind::kElement:
        open(child.as_element());
        if (!child.as_element().children.empty()) stack.push_back({&child.as_element(), 0});
        break;
    }
  }
}

}  // namespace

void escape_text_xml(std::string_view text, std::string& out) {
  append_escaped(text, out, text_entity);
}

void element_to_xml(const XmlElement& element, std::string& out) {
  write_element(element, out, false);
}

void element_to_xml_sdt(const XmlElement& element, std::string& out) {
  write_element(element, out, true);
}

std::string element_xml_string(const XmlElement& element) {
  std::string out;
  element_to_xml(element, out);
  return out;
}

std::string element_xml_string(const XmlElement& element, std::span<const XmlAttribute> extra) {
  std::string out;
  write_element(element, out, false, extra);
  return out;
}

}  // namespace qmd::xml
