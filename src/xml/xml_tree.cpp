#include "xml/xml_tree.hpp"

#include <utility>

#include "xml/xml_chars.hpp"
#include "xml/xml_numbers.hpp"

namespace qmd::xml {

// --- XmlAttributes -----------------------------------------------------------------------------

size_t XmlAttributes::index_of(std::string_view name) const {
  if (index_.empty()) {
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].name == name) return i;
    return items_.size();
  }
  const size_t mask = index_.size() - 1;
  for (size_t slot = name_hash(name) & mask;; slot = (slot + 1) & mask) {
    uint32_t v = index_[slot];
    if (v == 0) return items_.size();
    if (items_[v - 1].name == name) return v - 1;
  }
}

const std::string* XmlAttributes::find(std::string_view name) const {
  size_t i = index_of(name);
  return i < items_.size() ? &items_[i].value : nullptr;
}

void XmlAttributes::index_insert(size_t i) {
  const size_t mask = index_.size() - 1;
  size_t slot = name_hash(items_[i].name) & mask;
  while (index_[slot] != 0) slot = (slot + 1) & mask;
  index_[slot] = static_cast<uint32_t>(i + 1);
}

void XmlAttributes::rebuild_index() {
  index_.clear();
  if (items_.size() <= kLinearLimit) return;
  size_t cap = 16;
  while (cap < items_.size() * 2) cap *= 2;
  index_.assign(cap, 0);
  for (size_t i = 0; i < items_.size(); ++i) index_insert(i);
}

bool XmlAttributes::append(std::string name, std::string value) {
  if (index_of(name) != items_.size()) return false;
  items_.push_back(XmlAttribute{std::move(name), std::move(value)});
  if (items_.size() <= kLinearLimit) return true;
  if (index_.empty() || items_.size() * 2 > index_.size())
    rebuild_index();
  else
    index_insert(items_.size() - 1);
  return true;
}

void XmlAttributes::set(std::string_view name, std::string value) {
  size_t i = index_of(name);
  if (i < items_.size())
    items_[i].value = std::move(value);
  else
    append(std::string(name), std::move(value));
}

bool XmlAttributes::erase(std::string_view name) {
  size_t i = index_of(name);
  if (i == items_.size()) return false;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
  rebuild_index();
  return true;
}

// --- XmlElement --------------------------------------------------------------------------------

namespace {

// Everything but the children.
void copy_shallow(const XmlElement& from, XmlElement& to) {
  to.name = from.name;
  to.attributes = from.attributes;
  to.key_attribute = from.key_attribute;
  to.ordinal = from.ordinal;
}

bool equal_shallow(const XmlElement& a, const XmlElement& b) {
  return a.name == b.name && a.ordinal == b.ordinal &&
         a.key_attribute == b.key_attribute && a.attributes == b.attributes &&
         a.children.size() == b.children.size();
}

}  // namespace

XmlElement::XmlElement() = default;
XmlElement::XmlElement(std::string qualified_name) : name(std::move(qualified_name)) {}

XmlElement::XmlElement(const XmlElement& other) {
  copy_shallow(other, *this);
  // Each level is sized before it is filled, so the pointers kept here stay valid.
  std::vector<std::pair<const XmlElement*, XmlElement*>> pending{{&other, this}};
  while (!pending.empty()) {
    auto [from, to] = pending.back();
    pending.pop_back();
    to->children.reserve(from->children.size());
    for (const XmlNode& child : from->children) {
      if (!child.is_element()) {
        to->children.push_back(child.is_text() ? XmlNode::text(child.text())
                                               : XmlNode::cdata(child.text()));
        continue;
      }
      XmlElement copy;
      copy_shallow(child.as_element(), copy);
      to->children.push_back(XmlNode::element(std::move(copy)));
      pending.emplace_back(&child.as_element(), &to->children.back().as_element());
    }
  }
}

XmlElement& XmlElement::operator=(const XmlElement& other) {
  if (this != &other) *this = XmlElement(other);
  return *this;
}

XmlElement& XmlElement::operator=(XmlElement&& other) noexcept {
  if (this != &other) {
    XmlElement old(std::move(*this));  // dropped by the iterative destructor
    name = std::move(other.name);
    attributes = std::move(other.attributes);
    children = std::move(other.children);
    key_attribute = std::move(other.key_attribute);
    ordinal = other.ordinal;
  }
  return *this;
}

void XmlElement::release_descendants() {
  // Grandchildren are detached onto an explicit stack before their parents are destroyed, so
  // each element dies with no element descendants: the depth of a tree never reaches the call
  // stack.
  std::vector<std::vector<XmlNode>> doomed;
  auto detach = [&doomed](std::vector<XmlNode>& nodes) {
    for (XmlNode& n : nodes)
      if (n.is_element() && !n.as_element().children.empty())
        doomed.push_back(std::move(n.as_element().children));
  };
  detach(children);
  while (!doomed.empty()) {
    std::vector<XmlNode> level = std::move(doomed.back());
    doomed.pop_back();
    detach(level);
  }
}

bool XmlElement::operator==(const XmlElement& other) const {
  std::vector<std::pair<const XmlElement*, const XmlElement*>> pending{{this, &other}};
  while (!pending.empty()) {
    auto [a, b] = pending.back();
    pending.pop_back();
    if (!equal_shallow(*a, *b)) return false;
    for (size_t i = 0; i < a->children.size(); ++i) {
      const XmlNode& x = a->children[i];
      const XmlNode& y = b->children[i];
      if (x.kind() != y.kind()) return false;
      if (x.is_element())
        pending.emplace_back(&x.as_element(), &y.as_element());
      else if (x.text() != y.text())
        return false;
    }
  }
  return true;
}

// --- Names -------------------------------------------------------------------------------------

std::optional<std::string_view> qualified_prefix(std::string_view name) {
  size_t colon = name.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return name.substr(0, colon);
}

bool name_matches(std::string_view name, std::string_view prefix, std::string_view local) {
  if (name.size() == prefix.size() + 1 + local.size() && name.substr(0, prefix.size()) == prefix &&
      name[prefix.size()] == ':' && name.substr(prefix.size() + 1) == local)
    return true;
  return local_name(name) == local;
}

// --- Children ----------------------------------------------------------------------------------

namespace {
template <class Pred>
const XmlElement* first_child(const XmlChildren& children, Pred pred) {
  for (const XmlNode& n : children)
    if (n.is_element() && pred(n.as_element().name)) return &n.as_element();
  return nullptr;
}
}  // namespace

const XmlElement* child_exact(const XmlChildren& children, std::string_view name) {
  return first_child(children, [&](std::string_view n) { return n == name; });
}

const XmlElement* child_by_local_name(const XmlChildren& children, std::string_view local) {
  return first_child(children, [&](std::string_view n) { return local_name(n) == local; });
}

const XmlElement* child_named(const XmlChildren& children, std::string_view prefix,
                              std::string_view local) {
  return first_child(children, [&](std::string_view n) { return name_matches(n, prefix, local); });
}

std::vector<const XmlElement*> children_named(const XmlChildren& children, std::string_view prefix,
                                              std::string_view local) {
  std::vector<const XmlElement*> out;
  for (const XmlNode& n : children)
    if (n.is_element() && name_matches(n.as_element().name, prefix, local))
      out.push_back(&n.as_element());
  return out;
}

const XmlElement* find_descendant(const XmlElement& element, std::string_view local,
                                  uint32_t depth) {
  if (depth > kFindDescendantMaxDepth) return nullptr;
  struct Frame {
    const XmlElement* e;
    uint32_t depth;
  };
  std::vector<Frame> pending{{&element, depth}};
  while (!pending.empty()) {
    Frame f = pending.back();
    pending.pop_back();
    if (local_name(f.e->name) == local) return f.e;
    if (f.depth + 1 > kFindDescendantMaxDepth) continue;
    for (auto it = f.e->children.rbegin(); it != f.e->children.rend(); ++it)
      if (it->is_element()) pending.push_back({&it->as_element(), f.depth + 1});
  }
  return nullptr;
}

// --- Attributes --------------------------------------------------------------------------------

std::optional<std::string_view> attribute_by_name(const XmlElement& element, std::string_view name) {
  const std::string* v = element.attributes.find(name);
  if (!v) return std::nullopt;
  return std::string_view(*v);
}

std::optional<std::string_view> attribute_value(const XmlElement& element,
                                                std::optional<std::string_view> prefix,
                                                std::string_view local) {
  if (prefix) {
    for (const XmlAttribute& a : element.attributes) {
      const std::string& n = a.name;
      if (n.size() == prefix->size() + 1 + local.size() && n.compare(0, prefix->size(), *prefix) == 0 &&
          n[prefix->size()] == ':' && n.compare(prefix->size() + 1, local.size(), local) == 0)
        return std::string_view(a.value);
    }
  }
  return attribute_by_name(element, local);
}

std::optional<double> attribute_number(const XmlElement& element,
                                       std::optional<std::string_view> prefix,
                                       std::string_view local) {
  auto v = attribute_value(element, prefix, local);
  if (!v) return std::nullopt;
  return parse_leading_number(*v);
}

// --- Subtree -----------------------------------------------------------------------------------

void element_text(const XmlElement& element, std::string& out) {
  // Children are pushed in reverse so that they pop in document order.
  std::vector<const XmlNode*> pending;
  for (auto it = element.children.rbegin(); it != element.children.rend(); ++it) pending.push_back(&*it);
  while (!pending.empty()) {
    const XmlNode* n = pending.back();
    pending.pop_back();
    if (!n->is_element()) {
      out += n->text();
      continue;
    }
    const auto& kids = n->as_element().children;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) pending.push_back(&*it);
  }
}

std::optional<uint32_t> first_ordinal(const XmlElement& element) {
  std::vector<const XmlElement*> pending{&element};
  while (!pending.empty()) {
    const XmlElement* e = pending.back();
    pending.pop_back();
    if (e->ordinal) return e->ordinal;
    for (auto it = e->children.rbegin(); it != e->children.rend(); ++it)
      if (it->is_element()) pending.push_back(&it->as_element());
  }
  return std::nullopt;
}

}  // namespace qmd::xml
