// The element tree that the hardened reader builds, and the queries every part reader uses.
//
// Names are kept exactly as written: prefixes are never resolved to namespaces. Every walk over a
// tree (copy, comparison, destruction, search, capture) is iterative, so a tree of any depth is
// safe to hold and to drop.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qmd::xml {

struct XmlAttribute {
  std::string name;  // qualified name as written
  std::string value;

  bool operator==(const XmlAttribute&) const = default;
};

// Attributes in document order with lookup by exact qualified name. Small sets (nearly every
// element of a part) are searched in place; larger ones get a hashed index.
class XmlAttributes {
 public:
  using const_iterator = std::vector<XmlAttribute>::const_iterator;

  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const XmlAttribute& operator[](size_t i) const { return items_[i]; }

  // The value of the attribute with exactly this name, or nullptr.
  const std::string* find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != nullptr; }

  // Appends the attribute unless the name is already present; false when it was.
  bool append(std::string name, std::string value);
  // Replaces the value of an existing attribute in its place, or appends a new one.
  void set(std::string_view name, std::string value);
  // Removes the attribute; the others keep their order. False when there was none.
  bool erase(std::string_view name);

  void reserve(size_t n) { items_.reserve(n); }

  bool operator==(const XmlAttributes& other) const { return items_ == other.items_; }

 private:
  static constexpr size_t kLinearLimit = 8;
  size_t index_of(std::string_view name) const;
  void index_insert(size_t i);
  void rebuild_index();

  std::vector<XmlAttribute> items_;
  // Open addressing; a slot holds position + 1, 0 when empty. Held on the heap so that the
  // many elements without one carry a single pointer.
  class SlotIndex {
   public:
    SlotIndex() = default;
    SlotIndex(const SlotIndex& o) : v_(o.v_ ? std::make_unique<std::vector<uint32_t>>(*o.v_) : nullptr) {}
    SlotIndex& operator=(const SlotIndex& o) {
      if (this != &o) v_ = o.v_ ? std::make_unique<std::vector<uint32_t>>(*o.v_) : nullptr;
      return *this;
    }
    SlotIndex(SlotIndex&&) noexcept = default;
    SlotIndex& operator=(SlotIndex&&) noexcept = default;

    bool empty() const { return !v_; }
    size_t size() const { return v_ ? v_->size() : 0; }
    uint32_t& operator[](size_t i) { return (*v_)[i]; }
    uint32_t operator[](size_t i) const { return (*v_)[i]; }
    void clear() { v_.reset(); }
    void assign(size_t n, uint32_t value) {
      v_ = std::make_unique<std::vector<uint32_t>>(n, value);
    }

   private:
    std::unique_ptr<std::vector<uint32_t>> v_;
  };
  SlotIndex index_;
};

class XmlNode;

struct XmlElement {
  XmlElement();
  explicit XmlElement(std::string qualified_name);
  XmlElement(const XmlElement& other);  // deep copy
  XmlElement& operator=(const XmlElement& other);
  XmlElement(XmlElement&& other) noexcept;
  XmlElement& operator=(XmlElement&& other) noexcept;
  ~XmlElement();

  // Same name, attributes in the same order, annotations, and equal children.
  bool operator==(const XmlElement& other) const;

  std::string name;  // qualified name as written
  XmlAttributes attributes;
  std::vector<XmlNode> children;
  // Annotations that the reader's hooks give the elements their vocabulary marks (see
  // XmlTreeHooks): the element's position among the marked start tags of its parse, and the
  // name of the attribute that carries its key.
  std::optional<std::string> key_attribute;
  std::optional<uint32_t> ordinal;

 private:
  void release_descendants();
};

enum class XmlNodeKind : uint8_t { kElement, kText, kCData };

// One child of an element: an element, merged character data, or one CDATA section. Element
// children are held in place in their parent's exactly sized array, not as a heap object each.
class XmlNode {
 public:
  static XmlNode element(XmlElement&& e) { return XmlNode(XmlNodeKind::kElement, std::move(e)); }
  static XmlNode text(std::string t) { return XmlNode(XmlNodeKind::kText, XmlElement(std::move(t))); }
  static XmlNode cdata(std::string t) { return XmlNode(XmlNodeKind::kCData, XmlElement(std::move(t))); }
  // A new element node built in place, for readers that fill it where it stands.
  XmlNode(std::in_place_t, std::string qualified_name)
      : node_(std::move(qualified_name)), kind_(XmlNodeKind::kElement) {}

  XmlNodeKind kind() const { return kind_; }
  bool is_element() const { return kind_ == XmlNodeKind::kElement; }
  bool is_text() const { return kind_ == XmlNodeKind::kText; }
  bool is_cdata() const { return kind_ == XmlNodeKind::kCData; }

  // Only for element nodes.
  XmlElement& as_element() { return node_; }
  const XmlElement& as_element() const { return node_; }
  // Only for text and CDATA nodes.
  std::string& text() { return node_.name; }
  const std::string& text() const { return node_.name; }

  bool operator==(const XmlNode& other) const {
    if (kind_ != other.kind_) return false;
    return is_element() ? node_ == other.node_ : node_.name == other.node_.name;
  }

 private:
  XmlNode(XmlNodeKind k, XmlElement&& e) : node_(std::move(e)), kind_(k) {}

  XmlElement node_;  // a text or CDATA node keeps its text as the name
  XmlNodeKind kind_;
};

inline XmlElement::XmlElement(XmlElement&& other) noexcept = default;
inline XmlElement::~XmlElement() {
  if (!children.empty()) release_descendants();
}

// Gives an independent deep copy of the element.
inline XmlElement copy_element(const XmlElement& e) { return XmlElement(e); }

// --- Names -------------------------------------------------------------------------------------

// The text after the first colon, or the whole name. Inline: every reader asks it of nearly
// every element.
inline std::string_view local_name(std::string_view name) {
  // Names are a few bytes long: a plain loop beats a library search call here.
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ':') return name.substr(i + 1);
  }
  return name;
}
// The text before the first colon; absent when the name has none.
std::optional<std::string_view> qualified_prefix(std::string_view name);
// True for "prefix:local" and for any name whose local part is `local`.
bool name_matches(std::string_view name, std::string_view prefix, std::string_view local);

// --- Children ----------------------------------------------------------------------------------

using XmlChildren = std::vector<XmlNode>;

const XmlElement* child_exact(const XmlChildren& children, std::string_view name);
const XmlElement* child_by_local_name(const XmlChildren& children, std::string_view local);
const XmlElement* child_named(const XmlChildren& children, std::string_view prefix,
                              std::string_view local);
std::vector<const XmlElement*> children_named(const XmlChildren& children, std::string_view prefix,
                                              std::string_view local);

// Depth of the deepest level below the start that `find_descendant` searches.
inline constexpr uint32_t kFindDescendantMaxDepth = 64;

// Depth-first, pre-order: the element itself or a descendant whose local part is `local`, at
// most kFindDescendantMaxDepth levels below the start (`depth` is the start's own level).
const XmlElement* find_descendant(const XmlElement& element, std::string_view local,
                                  uint32_t depth = 0);

// --- Attributes --------------------------------------------------------------------------------

// The attribute named exactly `name`.
std::optional<std::string_view> attribute_by_name(const XmlElement& element, std::string_view name);
// "prefix:local" when a prefix is given and present, otherwise the unprefixed "local"; an
// attribute under another prefix is never found.
std::optional<std::string_view> attribute_value(const XmlElement& element,
                                                std::optional<std::string_view> prefix,
                                                std::string_view local);
std::optional<double> attribute_number(const XmlElement& element,
                                       std::optional<std::string_view> prefix,
                                       std::string_view local);

// --- Subtree -----------------------------------------------------------------------------------

// Appends every Text and CDATA of the subtree in document order.
void element_text(const XmlElement& element, std::string& out);
// The element's own ordinal, else the first one of its descendants in pre-order.
std::optional<uint32_t> first_ordinal(const XmlElement& element);

}  // namespace qmd::xml
