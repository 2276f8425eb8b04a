// Namespace declarations in scope while a part is read, and the copying of the ones a legacy
// drawing (`pict`, `object`) needs onto the drawing itself, so that its subtree still reads
// correctly when written out on its own.
//
// Both the scope and the record of prefixes in use are kept incrementally, so a closing drawing
// never walks its ancestors or its subtree, and costs nothing when no alias is in scope (the
// usual case).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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
  // The innermost open element closes: its declarations go out of scope, and their names are
  // added to `popped` when it is given.
  void close(std::vector<std::string_view>* popped);

  // The innermost binding of a declaration name ("xmlns:w14"), or nullptr.
  const std::string* binding(std::string_view declaration_name) const;

  // The drawing alias map: every declaration in scope that is not canonical ("xmlns" always
  // is one), in the order the ancestors declared them (a canonical re-declaration removes an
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
  void set_alias_state(Binding& b, bool alias, uint64_t order);

  std::unordered_map<std::string, Binding, NameHash, std::equal_to<>> bindings_;
  size_t alias_count_ = 0;
  std::vector<Undo> undo_;
  std::vector<size_t> marks_;  // undo_ size when each open element opened
  uint64_t next_order_ = 0;
};

// What the open drawings need to learn, when they close, which aliases their subtrees use.
//
// Each open drawing keeps the set of prefixes its subtree uses (a closing drawing hands its set
// to the enclosing one, the smaller set merged into the larger). It only looks up the prefixes
// that can have become aliases at its level: those its own elements use, those its nested
// drawings found aliased, and those whose declarations went out of scope while it was the
// innermost drawing (a nested drawing's miss can only turn into a hit here through one of
// those). Each use, declaration and hit is thus looked at a bounded number of times, however
// deeply drawings nest.
class DrawingPrefixUse {
 public:
  bool tracking() const { return !frames_.empty(); }
  // An element starts; `drawing` when it is a pict or object element.
  void element_started(const XmlElement& element, bool drawing);
  // Where the scope puts the names of the declarations it drops while a drawing is open.
  std::vector<std::string_view>* popped_declarations() {
    return frames_.empty() ? nullptr : &frames_.back().popped;
  }
  // The innermost open drawing closes, after its own declarations have left `scope`: appends
  // to it each alias in scope that its subtree uses and that it does not declare itself.
  BudgetStatus drawing_closed(XmlElement& element, const NamespaceScope& scope,
                              ParseBudget& budget, std::string_view part);

 private:
  using PrefixSet = std::unordered_set<std::string, NameHash, std::equal_to<>>;
  struct Frame {
    PrefixSet used;                         // every prefix its subtree uses
    std::vector<std::string> direct;        // added to `used` by its own elements
    std::vector<std::string> nested_hits;   // prefixes its nested drawings found aliased
    std::vector<std::string_view> popped;   // declarations dropped while it was innermost
  };
  void use(std::string_view prefix);

  std::vector<Frame> frames_;
};

bool is_drawing_element(std::string_view name);

}  // namespace qmd::docx_parse
