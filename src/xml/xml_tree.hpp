// The element tree that the hardened reader builds, and the queries every part reader uses.
//
// A part's tree lives in an arena of its own (XmlDocument): nodes are small fixed-size records,
// children are contiguous arrays of nodes, and names, attribute values and texts are slices of
// the bytes the tree was read from, copied into the arena only when entities had to be decoded.
// Dropping the document frees a few blocks, however many elements it held. Once built, a tree
// is read-only.
//
// Names are kept exactly as written: prefixes are never resolved to namespaces. Every walk over a
// tree (comparison, search, capture) is iterative, so a tree of any depth is safe to hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qmd::xml {

class XmlNode;
class XmlArena;
class XmlTreeBuilder;

struct XmlAttribute {
  std::string_view name;  // qualified name as written
  std::string_view value;

  bool operator==(const XmlAttribute&) const = default;
};

// An element's attributes in document order, with lookup by exact qualified name. Small sets
// (nearly every element of a part) are searched in place; a larger one carries a hashed index
// in the arena right after its attributes.
class XmlAttributes {
 public:
  using const_iterator = const XmlAttribute*;

  const_iterator begin() const { return items_; }
  const_iterator end() const { return items_ + size_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const XmlAttribute& operator[](size_t i) const { return items_[i]; }

  // The value of the attribute with exactly this name, or nullptr.
  const std::string_view* find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != nullptr; }

  bool operator==(const XmlAttributes& other) const;

  // Sets of more attributes than this carry an index.
  static constexpr size_t kLinearLimit = 8;

 private:
  friend struct XmlElement;
  friend class XmlNode;
  friend class XmlTreeBuilder;

  const XmlAttribute* items_ = nullptr;
  uint32_t size_ = 0;
  // Bits of the owning node, kept in what would be this view's padding: the node's kind (2
  // bits), its mark (1 bit) and its key attribute's position + 1 (0 when it has none).
  uint32_t node_bits_ = 0;
};

// An element's children in document order: one contiguous array in the arena.
class XmlChildren {
 public:
  using const_iterator = const XmlNode*;
  using const_reverse_iterator = std::reverse_iterator<const XmlNode*>;

  const XmlNode* begin() const { return items_; }
  const XmlNode* end() const;
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const XmlNode& operator[](size_t i) const;
  const XmlNode& front() const { return (*this)[0]; }
  const XmlNode& back() const { return (*this)[size_ - 1]; }

 private:
  friend struct XmlElement;
  friend class XmlTreeBuilder;

  const XmlNode* items_ = nullptr;
  uint32_t size_ = 0;
  // The owning element's ordinal + 1 (0 when it has none), kept in this view's padding.
  uint32_t ordinal_ = 0;
};

enum class XmlNodeKind : uint8_t { kElement, kText, kCData };

struct XmlElement {
  std::string_view name;  // qualified name as written
  XmlAttributes attributes;
  XmlChildren children;

  // Annotations that the reader's hooks give the elements of their vocabulary (see
  // XmlTreeHooks): the element's position among the marked start tags of its parse, the name
  // of the attribute that carries its key, and one flag whose meaning the vocabulary gives.
  std::optional<uint32_t> ordinal() const {
    if (children.ordinal_ == 0) return std::nullopt;
    return children.ordinal_ - 1;
  }
  std::optional<std::string_view> key_attribute() const {
    if (auto i = key_attribute_index()) return attributes[*i].name;
    return std::nullopt;
  }
  std::optional<size_t> key_attribute_index() const {
    uint32_t key = attributes.node_bits_ >> kKeyShift;
    if (key == 0) return std::nullopt;
    return key - 1;
  }
  bool marked() const { return (attributes.node_bits_ & kMarkBit) != 0; }

  // For the hooks, while the tree is built.
  void set_ordinal(uint32_t ordinal) { children.ordinal_ = ordinal + 1; }
  void set_key_attribute(size_t attribute_index) {
    attributes.node_bits_ = (attributes.node_bits_ & ((1u << kKeyShift) - 1)) |
                            static_cast<uint32_t>((attribute_index + 1) << kKeyShift);
  }
  void set_marked() { attributes.node_bits_ |= kMarkBit; }

  // Same name, attributes in the same order, annotations, and equal children.
  bool operator==(const XmlElement& other) const;

  XmlElement() = default;

 private:
  friend class XmlNode;
  friend class XmlTreeBuilder;
  // An element is a node of its tree's arena: a copy of it would outlive nothing it points
  // into, so only the tree's own code copies one.
  XmlElement(const XmlElement&) = default;
  XmlElement& operator=(const XmlElement&) = default;

  static constexpr uint32_t kKindMask = 3;
  static constexpr uint32_t kMarkBit = 4;
  static constexpr uint32_t kKeyShift = 3;
};

// One child of an element: an element, merged character data, or one CDATA section. A text or
// CDATA node keeps its text where an element keeps its name.
class XmlNode {
 public:
  // Only the tree builder makes nodes; the key lets it have its lists make them in place.
  class BuilderKey {
    friend class XmlTreeBuilder;
    BuilderKey() = default;
  };
  explicit XmlNode(BuilderKey) {}

  XmlNodeKind kind() const { return static_cast<XmlNodeKind>(node_.attributes.node_bits_ & XmlElement::kKindMask); }
  bool is_element() const { return kind() == XmlNodeKind::kElement; }
  bool is_text() const { return kind() == XmlNodeKind::kText; }
  bool is_cdata() const { return kind() == XmlNodeKind::kCData; }

  // Only for element nodes.
  const XmlElement& as_element() const { return node_; }
  XmlElement& as_element() { return node_; }
  // Only for text and CDATA nodes.
  std::string_view text() const { return node_.name; }

  bool operator==(const XmlNode& other) const {
    if (kind() != other.kind()) return false;
    return is_element() ? node_ == other.node_ : node_.name == other.node_.name;
  }

 private:
  friend class XmlTreeBuilder;
  XmlNode() = default;
  XmlNode(XmlNodeKind kind, std::string_view name) {
    node_.name = name;
    node_.attributes.node_bits_ = static_cast<uint32_t>(kind);
  }

  XmlElement node_;
};

static_assert(sizeof(XmlNode) == 48, "a node is three slices: name, attributes, children");

inline const XmlNode* XmlChildren::end() const { return items_ + size_; }
inline const XmlNode& XmlChildren::operator[](size_t i) const { return items_[i]; }

// --- Documents ---------------------------------------------------------------------------------

// The bytes a tree is read from. The tree's slices point into them, so the document keeps
// them: shared bytes are kept by reference, a string given by value is adopted, and any other
// text is copied once.
class XmlSource {
 public:
  XmlSource(std::shared_ptr<const std::string> shared) : shared_(std::move(shared)) {}
  XmlSource(std::string&& owned) : shared_(std::make_shared<const std::string>(std::move(owned))) {}
  XmlSource(const std::string& copied) : XmlSource(std::string(copied)) {}
  XmlSource(std::string_view copied) : XmlSource(std::string(copied)) {}
  XmlSource(const char* copied) : XmlSource(std::string(copied)) {}

  std::string_view bytes() const { return shared_ ? std::string_view(*shared_) : std::string_view(); }
  std::shared_ptr<const std::string> take() && { return std::move(shared_); }

 private:
  std::shared_ptr<const std::string> shared_;
};

// A part read into a tree: the root element, if the part had one, and the arena holding it.
class XmlDocument {
 public:
  XmlDocument();
  XmlDocument(XmlDocument&&) noexcept;
  XmlDocument& operator=(XmlDocument&&) noexcept;
  ~XmlDocument();

  bool empty() const { return root_ == nullptr; }
  size_t size() const { return root_ ? 1 : 0; }
  const XmlElement& front() const { return *root_; }
  const XmlElement& root() const { return *root_; }
  // The roots: none, or exactly one.
  const XmlElement* begin() const { return root_; }
  const XmlElement* end() const { return root_ ? root_ + 1 : root_; }

  // Bytes held by the arena's blocks (the kept input aside).
  size_t arena_bytes() const;

  // The depth of the elements whose subtrees can be freed as they are read: the root's
  // grandchildren, the blocks of a story's body.
  static constexpr size_t kReleasableDepth = 2;
  // For a reader that goes once through the elements at the releasable depth (or below them
  // inside wrappers), in document order, and never looks back: frees the subtrees of those that
  // closed before `read` closed, and may free part of `read`'s own. What stays readable: the
  // root and its children with their attributes, texts and children arrays, the names of those
  // children's children, and everything that closes after `read`.
  void release_read(const XmlElement& read);

 private:
  friend class XmlTreeBuilder;
  std::unique_ptr<XmlArena> arena_;
  const XmlElement* root_ = nullptr;
};

// Builds a tree in an arena, in document order: the hardened reader builds every tree through
// it, and code that makes a tree of its own (a test's expected tree, a peer parser's) does too.
// Strings handed to it must live as long as the tree: slices of bytes it keeps (`keep`), or
// copies it made (`store`).
class XmlTreeBuilder {
 public:
  XmlTreeBuilder();
  ~XmlTreeBuilder();
  XmlTreeBuilder(const XmlTreeBuilder&) = delete;
  XmlTreeBuilder& operator=(const XmlTreeBuilder&) = delete;

  // The document keeps `bytes`; returns them.
  std::string_view keep(std::shared_ptr<const std::string> bytes);
  // A copy of `text` in the arena.
  std::string_view store(std::string_view text);

  // Open elements; the innermost is the last.
  size_t depth() const { return open_.size(); }
  XmlElement& innermost() { return *open_.back(); }
  // The first root element; only once one has opened.
  const XmlElement& root() const { return levels_[0].front().as_element(); }
  // Root elements closed so far.
  size_t root_count() const { return levels_.empty() ? 0 : levels_[0].size() - (open_.empty() ? 0 : 1); }

  // Starts an element: the last child of the innermost open element, or a root. Its
  // attributes follow, then `end_attributes`.
  XmlElement& open_element(std::string_view name);
  // An attribute of the element just opened; false, adding nothing, when its name is taken.
  bool add_attribute(std::string_view name, std::string_view value);
  // The attributes of the element just opened are all there: they become its attributes.
  void end_attributes();
  // Character data inside the innermost open element, merged with the text before it unless
  // another node stands between. `stable` when the text lives as long as the tree; otherwise
  // it is copied.
  void append_text(std::string_view text, bool stable);
  // A CDATA section inside the innermost open element; `content` must live as long as the tree.
  void append_cdata(std::string_view content);
  // The innermost open element closes: its children are put in place. The element stays
  // writable for the hooks until the next element opens.
  XmlElement& close_element();
  // Adds attributes to an element built here (the hooks' declarations for a closed drawing);
  // the names must be new to it and the strings must live as long as the tree.
  void append_attributes(XmlElement& element, std::span<const XmlAttribute> extra);

  // The children of the innermost open element are streamed from now until it closes: each is
  // handed over as it closes (`streamed_child_closed`) and then dropped (`discard_children`), so
  // that the memory of one child's subtree is reused for the next. Only one element streams
  // its children at a time; asked again while one does, this does nothing.
  void stream_children();
  // Whether the element that just closed is a child of the element streaming its children.
  bool streamed_child_closed() const { return streamed_ != 0 && open_.size() == streamed_; }
  // Whether an element opening now would be a child of the element streaming its children.
  bool next_element_streamed() const { return streamed_ != 0 && open_.size() == streamed_; }
  // Drops the children collected so far by the element streaming its children, all closed,
  // and reuses the memory of their subtrees. Nothing of them may be read afterwards.
  void discard_children();

  // The document: its first root, if any, and everything kept.
  XmlDocument finish();

 private:
  void flush_text();
  // The arena chain of what is allocated while `open_elements` elements are open.
  int chain_for(size_t open_elements) const;
  const XmlAttribute* place_attributes(const XmlAttribute* items, size_t count, int chain);
  bool pending_contains(std::string_view name);

  std::unique_ptr<XmlArena> arena_;
  // Elements are built in place: one at depth d lives at the end of levels_[d] while it is
  // open, and its children collect in levels_[d + 1], which stays put until it closes. On
  // closing they are copied into one array of the arena; levels keep their capacity.
  std::vector<std::vector<XmlNode>> levels_;
  std::vector<XmlElement*> open_;
  // The attributes of the element being opened, and an index of them when there are many.
  std::vector<XmlAttribute> pending_;
  std::vector<uint32_t> pending_index_;
  // The text being merged into the last child of the innermost open element.
  std::string merged_;
  bool merging_ = false;
  // The depth of the children being streamed, or 0 when no element streams its children.
  size_t streamed_ = 0;
};

// An independent copy of the element and its subtree, in an arena of its own. `rename`, when
// given, gives each element's name in the copy from its name in the original.
using XmlRename = std::string_view (*)(std::string_view name, XmlTreeBuilder& tree);
XmlDocument copy_element(const XmlElement& element, XmlRename rename = nullptr);

// --- Names -------------------------------------------------------------------------------------

// Whether two names are the same bytes. Names are a few bytes long: a plain loop beats a
// library comparison call.
inline bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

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

const XmlElement* child_exact(const XmlChildren& children, std::string_view name);
// The element reached by taking, at each step, the first child whose name is exactly the next one;
// none when a step finds nothing.
const XmlElement* descendant_by_exact_path(const XmlChildren& start,
                                           std::initializer_list<std::string_view> names);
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
// The same over attributes held apart from a tree, in document order with distinct names.
std::optional<std::string_view> attribute_value(std::span<const XmlAttribute> attributes,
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
