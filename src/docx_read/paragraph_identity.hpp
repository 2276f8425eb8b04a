// Paragraph identities (the w14:paraId of a w:p): their text form, fresh identities from a
// seed, and rewrites that write identities into XML text without re-serialising it, so
// every byte outside the insertions stays as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xml/xml_tag_scanner.hpp"

namespace qmd::docx {

inline constexpr std::string_view kWordprocessingNamespace =
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr std::string_view kW14Namespace =
    "http://schemas.microsoft.com/office/word/2010/wordml";
inline constexpr std::string_view kMarkupCompatibilityNamespace =
    "http://schemas.openxmlformats.org/markup-compatibility/2006";

// Valid identities lie in 0..=0x7FFFFFFF; fresh ones in 1..=0x7FFFFFFE.
using UsedParaIds = std::set<uint32_t>;

// Paragraph ordinal (index of a w:p start tag in its text) to the identity text it is to carry.
using ParaIdRemap = std::map<uint32_t, std::string>;

// Exactly eight hexadecimal digits of either case, below 0x80000000.
std::optional<uint32_t> parse_para_id(std::string_view text);

// Eight uppercase hexadecimal digits with leading zeros: how the system writes identities.
std::string format_para_id(uint32_t value);

// An identity not in `used`, derived from `seed`; absent only when 1..=0x7FFFFFFE are all used.
std::optional<uint32_t> next_free_para_id(std::string_view seed, const UsedParaIds& used);

// The "xmlns:" declarations of the open elements while a text is walked. Push a start tag's
// own scope before looking at the tag; pop it right after a self-closing tag, else at the
// next end tag. Lookups cost a tree search however deep the nesting, so a walk stays
// near-linear on crafted text.
class NamespaceScopes {
 public:
  // `text` is the text the tag was scanned from; the scopes keep views into it.
  void push(std::string_view text, const xml::LexicalTag& tag);
  void pop();  // nothing when no scope is open

  // The namespace of the innermost declaration of `prefix` (the first one, in attribute
  // order, of the innermost scope declaring it).
  std::optional<std::string_view> binding(std::string_view prefix) const;

  // Among the declarations of the w14 namespace whose prefix is still bound to it, the first
  // one met looking from the innermost scope outward, in attribute order within a scope.
  std::optional<std::string_view> innermost_w14_prefix() const;

  // The smallest k >= from such that no open scope declares the prefix "w14p{k}".
  uint64_t first_undeclared_w14p(uint64_t from) const;

 private:
  struct Binding {
    std::string_view name;  // namespace name, trimmed
    size_t depth = 0;       // index of the declaring scope
    size_t index = 0;       // attribute index within that scope's tag
  };
  // Innermost scope first, then attribute order.
  using ScopeOrder = std::pair<size_t, size_t>;
  static ScopeOrder order_of(const Binding& b) { return {~b.depth, b.index}; }

  void mark_w14p(std::string_view prefix, bool declared);

  // Per prefix, its bindings by the scopes that declare it, innermost last.
  std::map<std::string_view, std::vector<Binding>, std::less<>> chains_;
  // Prefixes each open scope pushed onto chains_, scope after scope.
  std::vector<std::string_view> scope_prefixes_;
  std::vector<size_t> scope_starts_;
  // The innermost bindings of prefixes bound to the w14 namespace, in scope order.
  std::map<ScopeOrder, std::string_view> w14_bindings_;
  // Maximal runs [first, last + 1) of k whose "w14p{k}" is declared in an open scope.
  std::map<uint64_t, uint64_t> declared_w14p_runs_;
};

// The tag's paragraph-identity attribute: the first "P:paraId" whose P is bound to the w14
// namespace, else the first "w14:paraId" with w14 unbound. `scopes` includes the tag's own.
std::optional<xml::LexicalAttribute> find_para_id_attribute(const xml::LexicalTag& tag,
                                                       const NamespaceScopes& scopes);
std::optional<std::string_view> find_w14_prefix(const NamespaceScopes& scopes);

// --- Text rewrites --------------------------------------------------------------------------

// Replace [start, end) of a text by `text`; start == end inserts.
struct TextInsertion {
  size_t start = 0;
  size_t end = 0;
  std::string text;
};

// Applies the insertions in order of `start`; at equal starts the one given later goes first.
// Absent when two of them overlap or one lies outside the text.
std::optional<std::string> apply_text_insertions(std::string_view text,
                                                 const std::vector<TextInsertion>& insertions);

// The same text as consecutive spans, without copying it: views into `text` and into the
// insertions' texts, which must outlive them.
std::optional<std::vector<std::string_view>> text_spans_with(std::string_view text,
                                                             const std::vector<TextInsertion>& insertions);

// The insertions that repair_xml_para_ids applies, in the order they are made.
std::optional<std::vector<TextInsertion>> para_id_repair_insertions(std::string_view text,
                                                                   const ParaIdRemap& remap,
                                                                   bool declare_on_root);

// Writes each remapped identity text into its w:p start tag (replacing the value of an
// existing identity attribute, or inserting one) and, with `declare_on_root`, declares w14
// on the root when an inserted attribute needs it. Absent when the text cannot be scanned,
// an ordinal has no w:p, the text has no start tag, or the root binds w14 or mc elsewhere.
std::optional<std::string> repair_xml_para_ids(std::string_view text, const ParaIdRemap& remap,
                                               bool declare_on_root);

// For a whole part: the bytes must be UTF-8; when an ordinal occurs twice the later pair wins.
std::optional<std::string> repair_part_para_ids(
    std::string_view part, const std::vector<std::pair<uint32_t, std::string>>& assignments);

struct ByteSpan {
  size_t start = 0;
  size_t end = 0;
};

struct ParagraphTagInfo {
  std::optional<std::string> para_id;       // decoded
  std::optional<std::string> container_id;  // decoded w:id of the enclosing comment or note
  ByteSpan span;                            // the w:p start tag
  uint32_t ordinal = 0;                     // index among the w:p start tags of the text
};

// Every w:p start tag of a fragment with its identity and its comment or note.
std::optional<std::vector<ParagraphTagInfo>> scan_fragment_para_ids(std::string_view text);

// Replaces the five predefined entities and character references; absent for an unknown
// entity or a malformed reference.
std::optional<std::string> decode_xml_attribute_value(std::string_view raw);

}  // namespace qmd::docx
