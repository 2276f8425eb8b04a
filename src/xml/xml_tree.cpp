#include "xml/xml_tree.hpp"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

#include "base/name_hash.hpp"
#include "xml/xml_numbers.hpp"

namespace qmd::xml {

// --- XmlArena ----------------------------------------------------------------------------------

// Memory for one tree, handed out from blocks that grow geometrically and are freed together.
// Three chains of blocks: the pinned one holds what belongs to the root and its children (their
// attributes, children arrays and texts), the streamed one everything deeper, in the order it
// was asked for, so that a reader going once through the deeper subtrees can free what it has
// read (XmlDocument::release_read). The transient one holds the subtrees of children handed
// over as they close (XmlTreeBuilder::stream_children), and is reused from child to child. The
// arena also keeps the bytes the tree's slices point into.
class XmlArena {
 public:
  enum Chain : size_t { kPinned, kStreamed, kTransient };

  [[gnu::always_inline]] void* allocate(size_t bytes, size_t align, Chain chain) {
    Blocks& c = chains_[chain];
    size_t pad = (align - reinterpret_cast<uintptr_t>(c.cur) % align) % align;
    if (c.cur && pad + bytes <= static_cast<size_t>(c.end - c.cur)) {
      char* p = c.cur + pad;
      c.cur = p + bytes;
      return p;
    }
    return allocate_slow(bytes, align, c);
  }
  template <class T>
  T* allocate_array(size_t n, Chain chain) {
    return static_cast<T*>(allocate(n * sizeof(T), alignof(T), chain));
  }
  std::string_view store(std::string_view text, Chain chain) {
    if (text.empty()) return {};
    char* p = static_cast<char*>(allocate(text.size(), 1, chain));
    std::memcpy(p, text.data(), text.size());
    return {p, text.size()};
  }
  void keep(std::shared_ptr<const std::string> bytes) { kept_.push_back(std::move(bytes)); }
  size_t block_bytes() const { return block_bytes_; }

  // Everything in the transient chain is dead: keeps its largest ordinary block for reuse and
  // frees the others.
  void recycle_transient() {
    Blocks& c = chains_[kTransient];
    size_t keep = c.blocks.size();
    for (size_t j = 0; j < c.blocks.size(); ++j) {
      if (c.blocks[j].size <= kLargestBlock && (keep == c.blocks.size() || c.blocks[j].size > c.blocks[keep].size))
        keep = j;
    }
    for (size_t j = 0; j < c.blocks.size(); ++j)
      if (j != keep) block_bytes_ -= c.blocks[j].size;
    if (keep == c.blocks.size()) {
      c.blocks.clear();
      c.cur = c.end = nullptr;
      return;
    }
    if (keep != 0) c.blocks[0] = std::move(c.blocks[keep]);
    c.blocks.resize(1);
    c.cur = c.blocks[0].data.get();
    c.end = c.cur + c.blocks[0].size;
  }

  // Frees the streamed blocks before the one holding `p`; none when no live one holds it.
  void release_streamed_before(const void* p) {
    auto& blocks = chains_[kStreamed].blocks;
    const char* at = static_cast<const char*>(p);
    for (size_t j = released_; j < blocks.size(); ++j) {
      const char* base = blocks[j].data.get();
      if (at < base || at >= base + blocks[j].size) continue;
      for (; released_ < j; ++released_) {
        block_bytes_ -= blocks[released_].size;
        blocks[released_].data.reset();
      }
      return;
    }
  }

 private:
  static constexpr size_t kFirstBlock = 4096;
  static constexpr size_t kLargestBlock = size_t{1} << 20;

  struct Block {
    std::unique_ptr<char[]> data;
    size_t size;
  };
  struct Blocks {
    std::vector<Block> blocks;
    char* cur = nullptr;
    char* end = nullptr;
    size_t made = 0;  // blocks ever made, freed ones included: how large the next one is
  };

  [[gnu::noinline]] void* allocate_slow(size_t bytes, size_t align, Blocks& c) {
    // Blocks are filled in the order of the requests, a large request starting a block of its
    // own size: a streamed block then never holds anything asked for after a later block's.
    size_t size = std::min(kFirstBlock << std::min<size_t>(c.made++, 8), kLargestBlock);
    size = std::max(size, bytes + align);
    c.blocks.push_back(Block{std::make_unique_for_overwrite<char[]>(size), size});
    block_bytes_ += size;
    c.cur = c.blocks.back().data.get();
    c.end = c.cur + size;
    size_t pad = (align - reinterpret_cast<uintptr_t>(c.cur) % align) % align;
    char* p = c.cur + pad;
    c.cur = p + bytes;
    return p;
  }

  Blocks chains_[3];
  size_t released_ = 0;  // streamed blocks freed so far, all before any live one
  size_t block_bytes_ = 0;
  std::vector<std::shared_ptr<const std::string>> kept_;
};

static_assert(std::is_trivially_copyable_v<XmlNode>, "nodes are copied into the arena as bytes");

// --- XmlAttributes -----------------------------------------------------------------------------

namespace {

// The index of a set of `n` attributes: open addressing, a slot holds position + 1, 0 when
// empty; at least twice as many slots as attributes.
size_t index_capacity(size_t n) {
  size_t cap = 16;
  while (cap < n * 2) cap *= 2;
  return cap;
}

void index_insert(uint32_t* slots, size_t cap, const XmlAttribute* items, size_t i) {
  const size_t mask = cap - 1;
  size_t slot = name_hash(items[i].name) & mask;
  while (slots[slot] != 0) slot = (slot + 1) & mask;
  slots[slot] = static_cast<uint32_t>(i + 1);
}

}  // namespace

const std::string_view* XmlAttributes::find(std::string_view name) const {
  if (size_ <= kLinearLimit) {
    for (size_t i = 0; i < size_; ++i)
      if (same_name(items_[i].name, name)) return &items_[i].value;
    return nullptr;
  }
  const auto* slots = reinterpret_cast<const uint32_t*>(items_ + size_);
  const size_t mask = index_capacity(size_) - 1;
  for (size_t slot = name_hash(name) & mask;; slot = (slot + 1) & mask) {
    uint32_t v = slots[slot];
    if (v == 0) return nullptr;
    if (items_[v - 1].name == name) return &items_[v - 1].value;
  }
}

bool XmlAttributes::operator==(const XmlAttributes& other) const {
  return std::equal(begin(), end(), other.begin(), other.end());
}

// --- XmlElement --------------------------------------------------------------------------------

namespace {

bool equal_shallow(const XmlElement& a, const XmlElement& b) {
  return a.name == b.name && a.ordinal() == b.ordinal() && a.key_attribute() == b.key_attribute() &&
         a.marked() == b.marked() && a.attributes == b.attributes &&
         a.children.size() == b.children.size();
}

}  // namespace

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

// --- XmlDocument -------------------------------------------------------------------------------

XmlDocument::XmlDocument() = default;
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;
XmlDocument::~XmlDocument() = default;

size_t XmlDocument::arena_bytes() const { return arena_ ? arena_->block_bytes() : 0; }

void XmlDocument::release_read(const XmlElement& read) {
  // The children array is the last thing its subtree asked for before it closed, the
  // attributes the first: everything streamed before either was asked for earlier.
  if (!arena_) return;
  if (!read.children.empty())
    arena_->release_streamed_before(read.children.begin());
  else if (!read.attributes.empty())
    arena_->release_streamed_before(read.attributes.begin());
}

// --- XmlTreeBuilder ----------------------------------------------------------------------------

namespace {

// Appends a node made in place and filled there: made as a temporary and copied in whole, it
// had every append wait for its own stores to land.
XmlNode& append_node(std::vector<XmlNode>& nodes, XmlNode::BuilderKey key) {
  return nodes.emplace_back(key);
}

}  // namespace

XmlTreeBuilder::XmlTreeBuilder() : arena_(std::make_unique<XmlArena>()) {}
XmlTreeBuilder::~XmlTreeBuilder() = default;

std::string_view XmlTreeBuilder::keep(std::shared_ptr<const std::string> bytes) {
  std::string_view view = bytes ? std::string_view(*bytes) : std::string_view();
  arena_->keep(std::move(bytes));
  return view;
}

// What belongs to the root and its children is pinned: the attributes of an element opened at
// depth 0 or 1, their texts and children arrays, and whatever is stored while no deeper element
// is open. Pinning more than that would only keep memory longer. What belongs to a streamed
// child or its subtree is transient, whatever its depth. `open_elements` counts the open
// elements when it is asked for (the closed element's own when it closes).
int XmlTreeBuilder::chain_for(size_t open_elements) const {
  if (streamed_ != 0 && open_elements >= streamed_) return XmlArena::kTransient;
  return open_elements <= XmlDocument::kReleasableDepth ? XmlArena::kPinned : XmlArena::kStreamed;
}

namespace {
XmlArena::Chain as_chain(int chain) { return static_cast<XmlArena::Chain>(chain); }
}  // namespace

std::string_view XmlTreeBuilder::store(std::string_view text) {
  return arena_->store(text, as_chain(chain_for(open_.size())));
}

void XmlTreeBuilder::flush_text() {
  if (!merging_) return;
  merging_ = false;
  levels_[open_.size()].back().node_.name = arena_->store(merged_, as_chain(chain_for(open_.size())));
}

XmlElement& XmlTreeBuilder::open_element(std::string_view name) {
  flush_text();
  const size_t depth = open_.size();
  if (levels_.size() < depth + 2) levels_.resize(depth + 2);
  XmlElement& e = append_node(levels_[depth], XmlNode::BuilderKey()).node_;
  e.name = name;  // the kind bits are those of an element: zero
  open_.push_back(&e);
  pending_.clear();
  pending_index_.clear();
  return e;
}

bool XmlTreeBuilder::pending_contains(std::string_view name) {
  const size_t n = pending_.size();
  if (n < XmlAttributes::kLinearLimit) {
    for (const XmlAttribute& a : pending_)
      if (same_name(a.name, name)) return true;
    return false;
  }
  // Past the linear limit the pending set keeps an index, rebuilt as it doubles.
  if (pending_index_.size() < n * 2) {
    pending_index_.assign(index_capacity(n + 1), 0);
    for (size_t i = 0; i < n; ++i) index_insert(pending_index_.data(), pending_index_.size(), pending_.data(), i);
  }
  const size_t mask = pending_index_.size() - 1;
  for (size_t slot = name_hash(name) & mask;; slot = (slot + 1) & mask) {
    uint32_t v = pending_index_[slot];
    if (v == 0) return false;
    if (pending_[v - 1].name == name) return true;
  }
}

bool XmlTreeBuilder::add_attribute(std::string_view name, std::string_view value) {
  if (pending_contains(name)) return false;
  pending_.push_back(XmlAttribute{name, value});
  if (!pending_index_.empty())
    index_insert(pending_index_.data(), pending_index_.size(), pending_.data(), pending_.size() - 1);
  return true;
}

const XmlAttribute* XmlTreeBuilder::place_attributes(const XmlAttribute* items, size_t count,
                                                     int chain) {
  if (count == 0) return nullptr;
  const bool indexed = count > XmlAttributes::kLinearLimit;
  const size_t cap = indexed ? index_capacity(count) : 0;
  static_assert(alignof(XmlAttribute) >= alignof(uint32_t));
  auto* placed = static_cast<XmlAttribute*>(
      arena_->allocate(count * sizeof(XmlAttribute) + cap * sizeof(uint32_t), alignof(XmlAttribute),
                       as_chain(chain)));
  std::memcpy(static_cast<void*>(placed), items, count * sizeof(XmlAttribute));
  if (indexed) {
    auto* slots = reinterpret_cast<uint32_t*>(placed + count);
    std::memset(slots, 0, cap * sizeof(uint32_t));
    for (size_t i = 0; i < count; ++i) index_insert(slots, cap, placed, i);
  }
  return placed;
}

void XmlTreeBuilder::end_attributes() {
  XmlElement& e = *open_.back();
  e.attributes.items_ = place_attributes(pending_.data(), pending_.size(), chain_for(open_.size()));
  e.attributes.size_ = static_cast<uint32_t>(pending_.size());
  pending_.clear();
  pending_index_.clear();
}

void XmlTreeBuilder::append_attributes(XmlElement& element, std::span<const XmlAttribute> extra) {
  if (extra.empty()) return;
  std::vector<XmlAttribute> all(element.attributes.begin(), element.attributes.end());
  all.insert(all.end(), extra.begin(), extra.end());
  element.attributes.items_ = place_attributes(all.data(), all.size(), chain_for(open_.size()));
  element.attributes.size_ = static_cast<uint32_t>(all.size());
}

void XmlTreeBuilder::append_text(std::string_view text, bool stable) {
  std::vector<XmlNode>& kids = levels_[open_.size()];
  if (!kids.empty() && kids.back().is_text()) {
    if (!merging_) {
      merged_.assign(kids.back().text());
      merging_ = true;
    }
    merged_.append(text);
    return;
  }
  XmlNode& node = append_node(kids, XmlNode::BuilderKey());
  node.node_.name = text;
  node.node_.attributes.node_bits_ = static_cast<uint32_t>(XmlNodeKind::kText);
  if (!stable) {
    merged_.assign(text);
    merging_ = true;
  }
}

void XmlTreeBuilder::append_cdata(std::string_view content) {
  flush_text();
  XmlNode& node = append_node(levels_[open_.size()], XmlNode::BuilderKey());
  node.node_.name = content;
  node.node_.attributes.node_bits_ = static_cast<uint32_t>(XmlNodeKind::kCData);
}

XmlElement& XmlTreeBuilder::close_element() {
  flush_text();
  XmlElement& e = *open_.back();
  open_.pop_back();
  std::vector<XmlNode>& kids = levels_[open_.size() + 1];
  if (open_.size() < streamed_) streamed_ = 0;  // the streaming element closes
  if (!kids.empty()) {
    // The children array of an element at the releasable depth is what release_read looks for.
    const size_t depth = open_.size();
    XmlArena::Chain chain = depth < XmlDocument::kReleasableDepth ? XmlArena::kPinned : XmlArena::kStreamed;
    if (streamed_ != 0 && depth >= streamed_) chain = XmlArena::kTransient;
    XmlNode* placed = arena_->allocate_array<XmlNode>(kids.size(), chain);
    std::memcpy(static_cast<void*>(placed), kids.data(), kids.size() * sizeof(XmlNode));
    e.children.items_ = placed;
    e.children.size_ = static_cast<uint32_t>(kids.size());
    kids.clear();
  }
  return e;
}

void XmlTreeBuilder::stream_children() {
  if (streamed_ == 0 && !open_.empty()) streamed_ = open_.size();
}

void XmlTreeBuilder::discard_children() {
  if (streamed_ == 0 || open_.size() != streamed_) return;
  flush_text();
  levels_[streamed_].clear();
  merging_ = false;
  arena_->recycle_transient();
}

XmlDocument XmlTreeBuilder::finish() {
  XmlDocument doc;
  if (!levels_.empty() && !levels_[0].empty()) {
    XmlNode* root = arena_->allocate_array<XmlNode>(1, XmlArena::kPinned);
    std::memcpy(static_cast<void*>(root), &levels_[0].front(), sizeof(XmlNode));
    doc.root_ = &root->as_element();
  }
  doc.arena_ = std::move(arena_);
  arena_ = std::make_unique<XmlArena>();
  levels_.clear();
  open_.clear();
  streamed_ = 0;
  return doc;
}

XmlDocument copy_element(const XmlElement& element, XmlRename rename) {
  XmlTreeBuilder tree;
  auto open = [&](const XmlElement& from) {
    XmlElement& to = tree.open_element(rename ? rename(from.name, tree) : tree.store(from.name));
    for (const XmlAttribute& a : from.attributes) tree.add_attribute(tree.store(a.name), tree.store(a.value));
    tree.end_attributes();
    if (auto o = from.ordinal()) to.set_ordinal(*o);
    if (auto k = from.key_attribute_index()) to.set_key_attribute(*k);
    if (from.marked()) to.set_marked();
  };
  struct Frame {
    const XmlElement* e;
    size_t next;
  };
  std::vector<Frame> stack{{&element, 0}};
  open(element);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.e->children.size()) {
      tree.close_element();
      stack.pop_back();
      continue;
    }
    const XmlNode& child = f.e->children[f.next++];
    if (child.is_text()) {
      tree.append_text(child.text(), false);
    } else if (child.is_cdata()) {
      tree.append_cdata(tree.store(child.text()));
    } else {
      open(child.as_element());
      stack.push_back({&child.as_element(), 0});
    }
  }
  return tree.finish();
}

// --- Names -------------------------------------------------------------------------------------

std::optional<std::string_view> qualified_prefix(std::string_view name) {
  size_t colon = name.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return name.substr(0, colon);
}

bool name_matches(std::string_view name, std::string_view prefix, std::string_view local) {
  if (name.size() == prefix.size() + 1 + local.size() && name[prefix.size()] == ':' &&
      same_name(name.substr(0, prefix.size()), prefix) && same_name(name.substr(prefix.size() + 1), local))
    return true;
  return same_name(local_name(name), local);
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
  return first_child(children, [&](std::string_view n) { return same_name(n, name); });
}

const XmlElement* descendant_by_exact_path(const XmlChildren& start,
                                           std::initializer_list<std::string_view> names) {
  const XmlChildren* children = &start;
  const XmlElement* found = nullptr;
  for (std::string_view name : names) {
    found = child_exact(*children, name);
    if (!found) return nullptr;
    children = &found->children;
  }
  return found;
}

const XmlElement* child_by_local_name(const XmlChildren& children, std::string_view local) {
  return first_child(children, [&](std::string_view n) { return same_name(local_name(n), local); });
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
  const std::string_view* v = element.attributes.find(name);
  if (!v) return std::nullopt;
  return *v;
}

namespace {

const std::string_view* prefixed_attribute(std::span<const XmlAttribute> attributes, std::string_view prefix,
                                           std::string_view local) {
  const size_t colon = prefix.size();
  for (const XmlAttribute& a : attributes) {
    std::string_view n = a.name;
    if (n.size() == colon + 1 + local.size() && n[colon] == ':' && same_name(n.substr(0, colon), prefix) &&
        same_name(n.substr(colon + 1), local))
      return &a.value;
  }
  return nullptr;
}

}  // namespace

std::optional<std::string_view> attribute_value(const XmlElement& element,
                                                std::optional<std::string_view> prefix,
                                                std::string_view local) {
  if (prefix) {
    const std::span<const XmlAttribute> attributes(element.attributes.begin(), element.attributes.size());
    if (const std::string_view* v = prefixed_attribute(attributes, *prefix, local)) return *v;
  }
  return attribute_by_name(element, local);
}

std::optional<std::string_view> attribute_value(std::span<const XmlAttribute> attributes,
                                                std::optional<std::string_view> prefix,
                                                std::string_view local) {
  if (prefix) {
    if (const std::string_view* v = prefixed_attribute(attributes, *prefix, local)) return *v;
  }
  for (const XmlAttribute& a : attributes)
    if (same_name(a.name, local)) return a.value;
  return std::nullopt;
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
  // Nearly every element read for its text holds one text node: it needs no walk.
  if (element.children.size() == 1 && !element.children[0].is_element()) {
    out += element.children[0].text();
    return;
  }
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
    if (auto o = e->ordinal()) return o;
    for (auto it = e->children.rbegin(); it != e->children.rend(); ++it)
      if (it->is_element()) pending.push_back(&it->as_element());
  }
  return std::nullopt;
}

}  // namespace qmd::xml
