// Namespace declarations in scope while a part is read, and the copying of the ones a legacy
// drawing (`pict`, `object`) needs onto the drawing itself, so that its subtree still reads
// correctly when written out on its own.
//
// Both the scope and the record of prefixes in use are kept incrementally, so a closing drawing
// never walks its ancestors or its subtree: it costs the smaller of the number of aliases in
// scope and the number of distinct prefixes its subtree uses, and nothing when no alias is in
// scope (the usual case).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "docx_parse/parse_budget.hpp"
#include "docx_parse/xml_chars.hpp"
#include "docx_parse/xml_tree.hpp"

namespace qmd::docx_parse {

struct CanonicalBinding {
  std::string_view prefix;
  std::string_view uri;
};
// The twenty bindings that the engine's own writer declares on every root it writes.
extern const CanonicalBinding kCanonicalBindings[20];

// "xmlns" or a name of six or more bytes beginning "xmlns:".
bool is_namespace_declaration(std::string_view attribute_name);
// A declaration "xmlns:p" whose prefix and URI are one of the canonical bindings.
bool is_canonical_declaration(std::string_view declaration_name, std::string_view uri);

// The declarations of the open elements of one parse, innermost binding first.
class NamespaceScope {
 public:
  // An element opens: its declarations come into scope.
  void open(const XmlElement& element);
  // The innermost open element closes: its declarations go out of scope.
  void close();

  // The innermost binding of a declaration name ("xmlns:w14"), or nullptr.
  const std::string* binding(std::string_view declaration_name) const;

  // The drawing alias map: every declaration in scope that is not canonical ("xmlns" always
  // is one), in the order the ancestors declared them (a canonical re-declaration removes an
  // entry; declaring it again afterwards puts it last).
  size_t alias_count() const { return aliases_.size(); }
  struct Alias {
    std::string_view declaration_name;
    std::string_view uri;
    uint64_t order;
  };
  // The alias for this declaration name, if it is one.
  bool alias(std::string_view declaration_name, Alias& out) const;
  template <class F>
  void for_each_alias(F f) const {
    for (const auto& [order, name] : aliases_) {
      const Binding& b = bindings_.find(*name)->second;
      f(Alias{*name, b.uri, order});
    }
  }

 private:
  struct Binding {
    std::string uri;
    bool bound = false;
    bool alias = false;
    uint64_t order = 0;
  };
  struct Undo {
    const std::string* name;
    Binding* binding;
    Binding previous;
  };
  void set_alias_state(const std::string& name, Binding& b, bool alias, uint64_t order);

  std::unordered_map<std::string, Binding, NameHash, std::equal_to<>> bindings_;
  std::map<uint64_t, const std::string*> aliases_;  // order -> declaration name
  std::vector<Undo> undo_;
  std::vector<size_t> marks_;  // undo_ size when each open element opened
  uint64_t next_order_ = 0;
};

// The prefixes used by the elements inside open drawings, so that a closing drawing learns
// which prefixes its subtree uses without walking it.
class DrawingPrefixUse {
 public:
  // An element starts; `drawing` when its local name is pict or object.
  void element_started(const XmlElement& element, bool drawing);
  // The innermost open drawing closes; returns the mark its subtree's uses are at or after.
  uint64_t drawing_closed();
  bool tracking() const { return !drawing_marks_.empty(); }

  bool used_since(std::string_view prefix, uint64_t mark) const;
  // Calls f(prefix) for each prefix used at or after the mark, most recent first, until f
  // returns false.
  template <class F>
  void for_each_used_since(uint64_t mark, F f) const {
    for (uint32_t i = head_; i != kNone && uses_[i].last >= mark; i = uses_[i].next)
      if (!f(std::string_view(*uses_[i].prefix))) return;
  }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  struct Use {
    const std::string* prefix;  // key of index_
    uint64_t last = 0;
    uint32_t prev = kNone, next = kNone;
  };
  void use(std::string_view prefix);

  // Most recently used first, so the uses at or after a mark form a prefix of the list.
  std::vector<Use> uses_;
  std::unordered_map<std::string, uint32_t, NameHash, std::equal_to<>> index_;
  uint32_t head_ = kNone;
  std::vector<uint64_t> drawing_marks_;
  uint64_t mark_ = 0;
};

// Runs when an element closes, after its own declarations have left `scope`: for a pict or
// object element, appends each alias in scope that its subtree uses and that it does not
// declare itself.
BudgetStatus add_drawing_namespace_aliases(XmlElement& element, const NamespaceScope& scope,
                                           const DrawingPrefixUse& prefixes, uint64_t mark,
                                           ParseBudget& budget, std::string_view part);

bool is_drawing_element(std::string_view name);

}  // namespace qmd::docx_parse
