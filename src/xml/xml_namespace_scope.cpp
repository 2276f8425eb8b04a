/*
 * Answers what an xmlns declaration means at the current element, using one map entry per
 * declaration name and an undo log. open() marks the log, saves each entry it is about to
 * overwrite and writes the new binding; close() rolls the log back to the latest mark, so it needs
 * a matching open() before it. Entries stay in the map, unbound, after their element closes.
 */
#include "xml/xml_namespace_scope.hpp"

namespace qmd::xml {

namespace {
constexpr std::string_view kDeclarationPrefix = "xmlns:";
}  // namespace

std::string_view declared_prefix(std::string_view declaration_name) {
  // Expects a declaration name; for "xmlns:" alone, substr(6) at the very end is legal and gives
  // an empty prefix.
  return declaration_name.size() > 5 ? declaration_name.substr(6) : std::string_view();
}

bool is_namespace_declaration(std::string_view attribute_name) {
  return attribute_name == "xmlns" || attribute_name.starts_with(kDeclarationPrefix);
}

bool is_binding_declaration(std::string_view declaration_name, std::string_view uri,
                            std::span<const NamespaceBinding> bindings) {
  if (!declaration_name.starts_with(kDeclarationPrefix)) return false;
  std::string_view prefix = declared_prefix(declaration_name);
  for (const NamespaceBinding& b : bindings)
    if (b.prefix == prefix) return b.uri == uri;
  return false;
}

// --- NamespaceScope ----------------------------------------------------------------------------

void NamespaceScope::set_alias_state(Binding& b, bool alias, uint64_t order) {
  // Needs b.alias to still hold the old state, or the count drifts.
  alias_count_ = alias_count_ - (b.alias ? 1 : 0) + (alias ? 1 : 0);
  b.alias = alias;
  b.order = order;
}

void NamespaceScope::open(const XmlElement& element) {
  marks_.push_back(undo_.size());
  for (const XmlAttribute& a : element.attributes) {
    if (!is_namespace_declaration(a.name)) continue;
    auto it = bindings_.find(std::string_view(a.name));
    if (it == bindings_.end()) it = bindings_.emplace(a.name, Binding{}).first;
    Binding& b = it->second;
    ++changes_;
    // The log may point into the map because rehashing an unordered_map keeps its nodes in place
    // and no entry is erased. The copy has to precede the writes below.
    undo_.push_back(Undo{&it->first, &b, b});
    b.uri = a.value;
    b.bound = true;
    if (a.name != "xmlns" && is_binding_declaration(a.name, a.value, known_))
      set_alias_state(b, false, 0);
    else if (!b.alias)  // an alias already in the map keeps its place
      set_alias_state(b, true, next_order_++);
  }
}

void NamespaceScope::close(std::vector<std::string_view>* popped) {
  size_t mark = marks_.back();
  marks_.pop_back();
  while (undo_.size() > mark) {
    ++changes_;
    Undo& u = undo_.back();
    if (popped) popped->push_back(*u.name);
    // The saved order comes back too: an alias numbered 0 that a known re-declaration hid is 0
    // again, not last.
    set_alias_state(*u.binding, u.previous.alias, u.previous.order);
    u.binding->uri = u.previous.uri;
    u.binding->bound = u.previous.bound;
    undo_.pop_back();
  }
}

const std::string_view* NamespaceScope::binding(std::string_view declaration_name) const {
  auto it = bindings_.find(declaration_name);
  if (it == bindings_.end() || !it->second.bound) return nullptr;
  return &it->second.uri;
}

bool NamespaceScope::alias(std::string_view declaration_name, Alias& out) const {
  auto it = bindings_.find(declaration_name);
  if (it == bindings_.end() || !it->second.alias) return false;
  out = Alias{it->first, it->second.uri, it->second.order};
  return true;
}

}  // namespace qmd::xml
