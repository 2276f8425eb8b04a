// The namespace declarations in scope while a part is read. Names in the tree keep their
// prefixes as written; a reader that must know what a prefix stands for asks the scope while the
// element is being read. Kept incrementally, so nothing walks ancestors.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/name_hash.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::xml {

struct NamespaceBinding {
  std::string_view prefix;
  std::string_view uri;
};

// "xmlns" or a name of six or more bytes beginning "xmlns:".
bool is_namespace_declaration(std::string_view attribute_name);
// A declaration "xmlns:p" whose prefix and URI are one of `bindings`.
bool is_binding_declaration(std::string_view declaration_name, std::string_view uri,
                            std::span<const NamespaceBinding> bindings);
// The prefix a declaration binds: the text after "xmlns:", empty for "xmlns".
std::string_view declared_prefix(std::string_view declaration_name);

// The declarations of the open elements of one parse, innermost binding first.
class NamespaceScope {
 public:
  // Declarations of `known` bindings (same prefix, same URI) are not aliases.
  explicit NamespaceScope(std::span<const NamespaceBinding> known = {}) : known_(known) {}

  // An element opens: its declarations come into scope.
  void open(const XmlElement& element);
  // The innermost open element closes: its declarations go out of scope, and their names are
  // added to `popped` when it is given.
  void close(std::vector<std::string_view>* popped);

  // The innermost binding of a declaration name ("xmlns:w14"), or nullptr.
  const std::string_view* binding(std::string_view declaration_name) const;
  // Grows whenever a declaration comes into scope or leaves it: an answer of the scope stays
  // right while this stays the same.
  uint64_t changes() const { return changes_; }

  // The alias map: every declaration in scope that is not a known binding ("xmlns" always
  // is one), in the order the ancestors declared them (a known re-declaration removes an
  // entry; declaring it again afterwards puts it last).
  size_t alias_count() const { return alias_count_; }
  struct Alias {
    std::string_view declaration_name;
    std::string_view uri;
    uint64_t order;
  };
  // The alias for this declaration name, if it is one.
  bool alias(std::string_view declaration_name, Alias& out) const;

 private:
  // URIs are the declarations' values: slices of the tree being read, which outlives the scope.
  struct Binding {
    std::string_view uri;
    bool bound = false;
    bool alias = false;
    uint64_t order = 0;
  };
  struct Undo {
    const std::string* name;
    Binding* binding;
    Binding previous;
  };
  void set_alias_state(Binding& b, bool alias, uint64_t order);

  std::span<const NamespaceBinding> known_;
  std::unordered_map<std::string, Binding, NameHash, std::equal_to<>> bindings_;
  size_t alias_count_ = 0;
  std::vector<Undo> undo_;
  std::vector<size_t> marks_;  // undo_ size when each open element opened
  uint64_t next_order_ = 0;
  uint64_t changes_ = 0;
};

}  // namespace qmd::xml
