/*
 * Reads the identity of w:p start tags and writes new ones by working out text insertions instead
 * of rebuilding the XML. The repair and the fragment scan both step through the tags and keep a
 * NamespaceScopes in line with them: push at a start tag, then look the tag up, then pop at a
 * self-closing or end tag. A repair first gathers all its insertions against the offsets of the
 * unchanged text and then splices them together. A failed step gives an absent result, so no
 * half-rewritten text gets out. Fresh identities come from a seeded hash, with a search for the
 * smallest gap as fallback.
 */
#include "docx_read/paragraph_identity.hpp"

#include "base/ascii.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <numeric>

namespace qmd::docx {

using namespace qmd::xml;

namespace {

// Exclusive bound, so the top bit of an identity is clear: "7FFFFFFF" parses and "80000000" does
// not.
constexpr uint32_t kParaIdLimit = 0x80000000u;
// Also the modulus for hashed candidates: a remainder of 0 to 0x7FFFFFFD plus 1 gives 1 to
// 0x7FFFFFFE, so neither 0 nor 0x7FFFFFFF is handed out as fresh.
constexpr uint32_t kLastFreshParaId = 0x7FFFFFFEu;
// Bounds the hashed tries before next_free_para_id turns to its linear search.
constexpr uint32_t kFreshCandidateAttempts = 64;

constexpr std::string_view kParagraphTag = "w:p";
constexpr std::string_view kNamespaceDeclaration = "xmlns:";
// Shared by fresh_prefix_number, which recognises such prefixes, and the repair, which writes
// them. The two must agree, or a new prefix could clash with one already in use.
constexpr std::string_view kFreshPrefixStem = "w14p";

// The XML white space that separates names and attributes inside a tag.
bool is_tag_space(char c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool is_valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    // Runs of ASCII are the common case of XML parts.
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    Utf8Char c = decode_utf8_char(s.substr(i));
    // A length of zero is taken as undecodable. The check also keeps the loop going forward, since
    // adding zero would never end it.
    if (c.length == 0) return false;
    i += c.length;
  }
  return true;
}

// k of a prefix spelled exactly "w14p{k}" (no sign, no leading zero); other prefixes, and
// numbers too long to matter, give nothing.
std::optional<uint64_t> fresh_prefix_number(std::string_view prefix) {
  if (!prefix.starts_with(kFreshPrefixStem)) return std::nullopt;
  std::string_view digits = prefix.substr(kFreshPrefixStem.size());
  // Eighteen digits always fit in 64 bits, so neither the sum below nor a later k + 1 can
  // overflow. "w14p0" gives 0, while "w14p07" gives nothing.
  if (digits.empty() || digits.size() > 18 || (digits.size() > 1 && digits[0] == '0')) {
    return std::nullopt;
  }
  uint64_t k = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    k = k * 10 + static_cast<uint64_t>(c - '0');
  }
  return k;
}

// Compares the name as written, prefix included, without asking the scopes. The first match wins,
// and the pointer leads into the tag, so it must not be used after the tag is scanned over.
const LexicalAttribute* attribute_named(const LexicalTag& tag, std::string_view name) {
  for (const LexicalAttribute& a : tag.attributes) {
    if (a.name == name) return &a;
  }
  return nullptr;
}

// One attribute as this module writes it: a space, the name, "=" and the double-quoted value.
void append_attribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  // The value goes in as given, without escaping, so callers must pass text that is already valid
  // between double quotes.
  out += value;
  out += '"';
}

std::string attribute_text(std::string_view name, std::string_view value) {
  std::string out;
  append_attribute(out, name, value);
  return out;
}

// Offset of the "/" that makes a start tag self-closing. Trailing white space may sit
// between it and ">", so "end - 2" would not always be the slash.
size_t self_closing_slash(std::string_view text, const LexicalTag& tag) {
  // The text between "<" and ">". For "<a / >" at offset 0 with end 6 it is "a / ", which trims to
  // "a /" of length 3, so the slash is at 0 + 1 + 3 - 1 = 3.
  std::string_view inner = text.substr(tag.start + 1, tag.end - 1 - (tag.start + 1));
  return tag.start + 1 + trim_unicode_white_space_end(inner).size() - 1;
}

// Compares whole pieces of a space-separated list, so "w14" is found in "w15 w14" but not in
// "w14x".
bool lists_piece(std::string_view list, std::string_view piece) {
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && is_tag_space(list[i])) ++i;
    size_t start = i;
    while (i < list.size() && !is_tag_space(list[i])) ++i;
    if (i > start && list.substr(start, i - start) == piece) return true;
  }
  return false;
}

// The code point of "#123" or "#x7B" (the text between "&" and ";"), when it is a character.
std::optional<char32_t> character_reference(std::string_view reference) {
  // Drops the "#", which the caller has already checked for.
  std::string_view digits = reference.substr(1);
  unsigned base = 10;
  if (digits.starts_with('x')) {
    digits.remove_prefix(1);
    base = 16;
  }
  if (digits.empty()) return std::nullopt;
  uint32_t cp = 0;
  for (char c : digits) {
    int d = base == 16 ? hex_digit_value(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (d < 0) return std::nullopt;
    cp = cp * base + static_cast<uint32_t>(d);
    // Checked after each digit, so cp stays small enough that the next multiplication cannot
    // overflow, however many digits follow.
    if (cp > 0x10FFFF) return std::nullopt;
  }
  // Zero and the surrogate range are not XML characters, so a reference to them counts as
  // malformed.
  if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return static_cast<char32_t>(cp);
}

// A missing attribute and a value that does not decode both come back absent; callers cannot tell
// them apart.
std::optional<std::string> decoded_value(std::string_view text, const LexicalAttribute* a) {
  if (a == nullptr) return std::nullopt;
  return decode_xml_attribute_value(a->value_in(text));
}

bool is_story_container(std::string_view name) {
  return name == "w:comment" || name == "w:footnote" || name == "w:endnote";
}

}  // namespace

// --- Identity values ------------------------------------------------------------------------

std::optional<uint32_t> parse_para_id(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    int digit = hex_digit_value(c);
    if (digit < 0) return std::nullopt;
    // Eight digits of four bits fill the 32 bits exactly, so nothing is shifted out. "0000001F"
    // gives 1 * 16 + 15 = 31.
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  if (value >= kParaIdLimit) return std::nullopt;
  return value;
}

std::string format_para_id(uint32_t value) { return fmt::format("{:08X}", value); }

// Hashes the seed with FNV-1a and then a try counter, so the same seed and the same used set give
// the same identity on each run. It does not record the result: a caller asking for several must
// add each one to `used` before the next call.
std::optional<uint32_t> next_free_para_id(std::string_view seed, const UsedParaIds& used) {
  constexpr uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ull;
  constexpr uint64_t kFnvPrime = 0x100000001b3ull;
  auto mix = [](uint64_t hash, unsigned char byte) { return (hash ^ byte) * kFnvPrime; };

  uint64_t seeded = kFnvOffsetBasis;
  for (char c : seed) seeded = mix(seeded, static_cast<unsigned char>(c));
  // Closes the seed with a byte that never occurs in UTF-8, so that the counter bytes cannot be
  // read as more seed text.
  seeded = mix(seeded, 0xFF);
  for (uint32_t attempt = 0; attempt < kFreshCandidateAttempts; ++attempt) {
    uint64_t hash = seeded;
    for (int shift = 0; shift < 32; shift += 8) {
      // Feeds the counter in lowest byte first by shifting, which makes the result independent of
      // the machine's byte order.
      hash = mix(hash, static_cast<unsigned char>(attempt >> shift));
    }
    auto candidate = static_cast<uint32_t>(hash % kLastFreshParaId + 1);
    if (!used.contains(candidate)) return candidate;
  }
  uint32_t smallest = 1;
  // The set is sorted, so the walk goes on only while the used values run 1, 2, 3 without a gap.
  // With {1, 2, 4} it stops at 4, when smallest is 3, and returns 3.
  for (auto it = used.lower_bound(1); it != used.end() && *it == smallest; ++it) {
    // The last allowed value is used too, so the whole range is full.
    if (smallest == kLastFreshParaId) return std::nullopt;
    ++smallest;
  }
  return smallest;
}

// --- Namespace scopes -----------------------------------------------------------------------

// A prefix an identity may be written with. One that starts with '/' reads back as the tag's
// closing mark, so the identity written with it, and every attribute after it, would be lost.
namespace {
bool writable_prefix(std::string_view prefix) { return !prefix.starts_with('/'); }
}  // namespace

// Records the tag's declarations as a new scope, even when it has none, so that each pop has a
// scope to match. For each prefix it updates the chain, the w14 index and the w14p runs together;
// the lookups rely on these three agreeing.
void NamespaceScopes::push(std::string_view text, const LexicalTag& tag) {
  const size_t depth = scope_starts_.size();
  scope_starts_.push_back(scope_prefixes_.size());
  for (size_t i = 0; i < tag.attributes.size(); ++i) {
    const LexicalAttribute& a = tag.attributes[i];
    if (!a.name.starts_with(kNamespaceDeclaration)) continue;
    const std::string_view prefix = a.name.substr(kNamespaceDeclaration.size());
    std::vector<Binding>& chain = chains_[prefix];
    // Within one scope the first declaration of a prefix decides.
    if (!chain.empty() && chain.back().depth == depth) continue;
    if (chain.empty()) {
      // Only the outermost declaration of a prefix marks its number. Deeper ones leave the runs
      // alone, and pop unmarks when the chain becomes empty.
      mark_w14p(prefix, true);
    } else if (chain.back().name == kW14Namespace) {
      // The new declaration hides the outer one, so the outer binding must not be offered as a w14
      // prefix until this scope closes.
      w14_bindings_.erase(order_of(chain.back()));
    }
    chain.push_back({trim_unicode_white_space(a.value_in(text)), depth, i});
    // An unwritable prefix stays in its chain, so binding() still finds it, but it is kept out of
    // the index from which prefixes for writing are taken.
    if (chain.back().name == kW14Namespace && writable_prefix(prefix)) {
      w14_bindings_.emplace(order_of(chain.back()), prefix);
    }
    scope_prefixes_.push_back(prefix);
  }
}

// Undoes the innermost push, prefix by prefix, and brings back the outer bindings it had hidden.
void NamespaceScopes::pop() {
  if (scope_starts_.empty()) return;
  const size_t start = scope_starts_.back();
  scope_starts_.pop_back();
  while (scope_prefixes_.size() > start) {
    const std::string_view prefix = scope_prefixes_.back();
    scope_prefixes_.pop_back();
    auto it = chains_.find(prefix);
    std::vector<Binding>& chain = it->second;
    if (chain.back().name == kW14Namespace) w14_bindings_.erase(order_of(chain.back()));
    chain.pop_back();
    if (chain.empty()) {
      mark_w14p(prefix, false);
      // No chain is left empty in the map, which is why binding() may read the last entry without
      // a check.
      chains_.erase(it);
    } else if (chain.back().name == kW14Namespace && writable_prefix(prefix)) {
      // The outer declaration is visible again and returns to the index under its own depth and
      // position.
      w14_bindings_.emplace(order_of(chain.back()), prefix);
    }
  }
}

std::optional<std::string_view> NamespaceScopes::binding(std::string_view prefix) const {
  auto it = chains_.find(prefix);
  if (it == chains_.end()) return std::nullopt;
  return it->second.back().name;
}

std::optional<std::string_view> NamespaceScopes::innermost_w14_prefix() const {
  if (w14_bindings_.empty()) return std::nullopt;
  // Keys hold the complement of the depth, so deeper scopes sort first and the first entry is the
  // innermost one.
  return w14_bindings_.begin()->second;
}

// Finds the last run starting at or before `from`. With the run [0, 3), from 1 gives 3 and from 5
// gives 5. Runs are maximal, so the end of one is undeclared and no second look is needed.
uint64_t NamespaceScopes::first_undeclared_w14p(uint64_t from) const {
  auto after = declared_w14p_runs_.upper_bound(from);
  if (after == declared_w14p_runs_.begin()) return from;
  auto run = std::prev(after);
  return run->second > from ? run->second : from;
}

// Adds k to the runs or takes it out. Callers add only an undeclared k and remove only a declared
// one; the removal below counts on a run that contains it.
void NamespaceScopes::mark_w14p(std::string_view prefix, bool declared) {
  std::optional<uint64_t> k = fresh_prefix_number(prefix);
  if (!k) return;
  auto& runs = declared_w14p_runs_;
  auto after = runs.upper_bound(*k);
  if (declared) {
    uint64_t first = *k;
    uint64_t end = *k + 1;
    if (after != runs.begin()) {
      auto before = std::prev(after);
      // Joins the run that ends just before k, and below the one that starts just after it. With
      // [0, 2) and [3, 5), declaring 2 leaves the single run [0, 5).
      if (before->second == *k) {
        first = before->first;
        runs.erase(before);
      }
    }
    if (after != runs.end() && after->first == end) {
      end = after->second;
      runs.erase(after);
    }
    runs[first] = end;
  } else {
    auto run = std::prev(after);
    const uint64_t first = run->first;
    const uint64_t end = run->second;
    runs.erase(run);
    // Splits the run around k, leaving out empty halves. Removing 3 from [0, 5) leaves [0, 3) and
    // [4, 5).
    if (first < *k) runs[first] = *k;
    if (*k + 1 < end) runs[*k + 1] = end;
  }
}

std::optional<LexicalAttribute> find_para_id_attribute(const LexicalTag& tag,
                                                       const NamespaceScopes& scopes) {
  const LexicalAttribute* fallback = nullptr;
  for (const LexicalAttribute& a : tag.attributes) {
    const size_t colon = a.name.find(':');
    if (colon == std::string_view::npos || a.name.substr(colon + 1) != "paraId") continue;
    const std::string_view prefix = a.name.substr(0, colon);
    std::optional<std::string_view> bound = scopes.binding(prefix);
    if (bound) {
      // Returns at once, so a bound prefix wins even over an unbound "w14:paraId" earlier in the
      // tag. A prefix bound to another namespace is passed over, "w14" included.
      if (*bound == kW14Namespace) return a;
    } else if (prefix == "w14" && fallback == nullptr) {
      fallback = &a;
    }
  }
  if (fallback != nullptr) return *fallback;
  return std::nullopt;
}

std::optional<std::string_view> find_w14_prefix(const NamespaceScopes& scopes) {
  return scopes.innermost_w14_prefix();
}

// --- Rewrites -------------------------------------------------------------------------------

std::optional<std::vector<std::string_view>> text_spans_with(std::string_view text,
                                                             const std::vector<TextInsertion>& insertions) {
  // Sorts indices rather than the insertions, so the given order stays known for breaking ties.
  std::vector<size_t> order(insertions.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (insertions[a].start != insertions[b].start) {
      return insertions[a].start < insertions[b].start;
    }
    // Two different insertions never compare equal, so the result is fixed although std::sort is
    // not stable. It also means that a replacement given after a plain insertion at the same start
    // goes first and makes the pair fail as an overlap.
    return a > b;
  });
  std::vector<std::string_view> spans;
  spans.reserve(2 * insertions.size() + 1);
  size_t cursor = 0;
  for (size_t i : order) {
    const TextInsertion& insertion = insertions[i];
    // Running past these checks would make substr throw or repeat text. A start beyond the text is
    // caught too, as its end is then either beyond the text or before the start.
    if (insertion.start < cursor || insertion.end < insertion.start ||
        insertion.end > text.size()) {
      return std::nullopt;
    }
    // May be empty. Inserting "X" and then "Y" at 2 of "abcdef" gives "ab", "Y", "", "X", "cdef".
    spans.push_back(text.substr(cursor, insertion.start - cursor));
    spans.push_back(insertion.text);
    cursor = insertion.end;
  }
  spans.push_back(text.substr(cursor));
  return spans;
}

std::optional<std::string> apply_text_insertions(std::string_view text,
                                                 const std::vector<TextInsertion>& insertions) {
  const auto spans = text_spans_with(text, insertions);
  if (!spans) return std::nullopt;
  // The exact size, so that a long part is copied once.
  size_t size = 0;
  for (const std::string_view span : *spans) size += span.size();
  std::string out;
  out.reserve(size);
  for (const std::string_view span : *spans) out.append(span);
  return out;
}

// Walks the text once, counting w:p start tags and matching them against the remap, whose keys a
// std::map yields in ascending order. Root changes are added last, since only the full walk shows
// whether they are needed.
std::optional<std::vector<TextInsertion>> para_id_repair_insertions(std::string_view text,
                                                                   const ParaIdRemap& remap,
                                                                   bool declare_on_root) {
  std::vector<TextInsertion> insertions;
  XmlTagScanner scanner(text);
  NamespaceScopes scopes;
  LexicalTag tag;
  std::optional<LexicalTag> root;
  bool root_needs_w14 = false;
  uint64_t paragraphs = 0;
  // The next ordinal still to be written. It moves only on a match, so anything left over after
  // the walk is an ordinal without a paragraph.
  auto pending = remap.begin();
  std::vector<uint64_t> tag_fresh_prefixes;

  // Works on the current tag and needs the tag's own scope pushed already, as a w:p may itself
  // declare the prefix it uses.
  auto assign = [&](std::string_view identity) {
    if (std::optional<LexicalAttribute> existing = find_para_id_attribute(tag, scopes)) {
      insertions.push_back({existing->value_start, existing->value_end, std::string(identity)});
      return;
    }
    // Just behind the name: for "<w:p" at offset 10 this is 14, in front of any attribute, white
    // space or slash.
    const size_t at = tag.start + 1 + kParagraphTag.size();
    std::optional<std::string_view> w14 = scopes.binding("w14");
    std::string inserted;
    if (w14 && *w14 == kW14Namespace) {
      append_attribute(inserted, "w14:paraId", identity);
    } else if (!w14) {
      append_attribute(inserted, "w14:paraId", identity);
      // Nothing declares w14 at this point, so the attribute relies on a declaration on the root
      // or, without declare_on_root, in the text around this one.
      root_needs_w14 = true;
    } else if (std::optional<std::string_view> prefix = find_w14_prefix(scopes)) {
      append_attribute(inserted, fmt::format("{}:paraId", *prefix), identity);
    } else {
      // w14 means something else here and no other prefix reaches the w14 namespace: declare
      // a prefix of our own on the paragraph, unused by its scopes and its attributes.
      tag_fresh_prefixes.clear();
      for (const LexicalAttribute& a : tag.attributes) {
        const size_t colon = a.name.find(':');
        if (colon == std::string_view::npos) continue;
        // An attribute may use such a prefix without any declaration in this text. Declaring the
        // same one here would bind that attribute to the w14 namespace.
        if (auto k = fresh_prefix_number(a.name.substr(0, colon))) tag_fresh_prefixes.push_back(*k);
      }
      std::sort(tag_fresh_prefixes.begin(), tag_fresh_prefixes.end());
      uint64_t k = scopes.first_undeclared_w14p(0);
      while (std::binary_search(tag_fresh_prefixes.begin(), tag_fresh_prefixes.end(), k)) {
        // Each round moves past a taken number, so the loop ends. If w14p0 and w14p1 are declared
        // and an attribute uses w14p2, k goes 2, then 3.
        k = scopes.first_undeclared_w14p(k + 1);
      }
      const std::string fresh = fmt::format("{}{}", kFreshPrefixStem, k);
      append_attribute(inserted, fmt::format("{}{}", kNamespaceDeclaration, fresh), kW14Namespace);
      append_attribute(inserted, fmt::format("{}:paraId", fresh), identity);
      root_needs_w14 = true;
    }
    insertions.push_back({at, at, std::move(inserted)});
  };

  while (true) {
    XmlTagScanner::Step step = scanner.next(tag);
    if (step == XmlTagScanner::Step::kFailed) return std::nullopt;
    if (step == XmlTagScanner::Step::kDone) break;
    if (tag.closing) {
      scopes.pop();
      continue;
    }
    scopes.push(text, tag);
    // Copied, because the scanner fills the same tag object again at each step.
    if (!root) root = tag;
    if (tag.name == kParagraphTag) {
      if (pending != remap.end() && pending->first == paragraphs) {
        assign(pending->second);
        ++pending;
      }
      ++paragraphs;
    }
    if (tag.self_closing) scopes.pop();
  }
  if (pending != remap.end() || !root) return std::nullopt;

  if (declare_on_root && root_needs_w14) {
    // The root can already declare w14 when an inner element gave the prefix another meaning; then
    // nothing is to be added. A root w14 with another namespace cannot be declared a second time,
    // so the repair fails.
    if (const LexicalAttribute* w14 = attribute_named(*root, "xmlns:w14")) {
      if (trim_unicode_white_space(w14->value_in(text)) != kW14Namespace) return std::nullopt;
      return insertions;
    }
    std::string declarations = attribute_text("xmlns:w14", kW14Namespace);
    if (const LexicalAttribute* ignorable = attribute_named(*root, "mc:Ignorable")) {
      if (!lists_piece(ignorable->value_in(text), "w14")) {
        // The leading space separates the new piece from the existing ones, so the list only
        // grows.
        insertions.push_back({ignorable->value_end, ignorable->value_end, " w14"});
      }
    } else {
      if (const LexicalAttribute* mc = attribute_named(*root, "xmlns:mc")) {
        if (trim_unicode_white_space(mc->value_in(text)) != kMarkupCompatibilityNamespace) {
          return std::nullopt;
        }
      } else {
        append_attribute(declarations, "xmlns:mc", kMarkupCompatibilityNamespace);
      }
      // Names w14 as ignorable, so that a consumer that does not know this namespace may skip the
      // identities instead of rejecting the part.
      append_attribute(declarations, "mc:Ignorable", "w14");
    }
    // Goes at the end of the tag, before ">" or "/". If the root is a bare "<w:p>", this is also
    // where the identity went; both texts start with a space, so either order reads well.
    const size_t at = root->self_closing ? self_closing_slash(text, *root) : root->end - 1;
    insertions.push_back({at, at, std::move(declarations)});
  }
  return insertions;
}

std::optional<std::string> repair_xml_para_ids(std::string_view text, const ParaIdRemap& remap,
                                               bool declare_on_root) {
  std::optional<std::vector<TextInsertion>> insertions =
      para_id_repair_insertions(text, remap, declare_on_root);
  if (!insertions) return std::nullopt;
  return apply_text_insertions(text, *insertions);
}

std::optional<std::string> repair_part_para_ids(
    std::string_view part, const std::vector<std::pair<uint32_t, std::string>>& assignments) {
  // Checked first, as the scan and the rewrite work on bytes and would carry broken sequences into
  // the result.
  if (!is_valid_utf8(part)) return std::nullopt;
  ParaIdRemap remap;
  for (const auto& [ordinal, identity] : assignments) remap[ordinal] = identity;
  // A whole part has its own root element, so missing declarations can be put there.
  return repair_xml_para_ids(part, remap, true);
}

// Lists paragraphs in text order, keeping a stack of open comments and notes beside the namespace
// scopes. A text that cannot be scanned gives nothing at all, while an identity that cannot be
// decoded is only left absent for its paragraph.
std::optional<std::vector<ParagraphTagInfo>> scan_fragment_para_ids(std::string_view text) {
  std::vector<ParagraphTagInfo> paragraphs;
  // The decoded w:id of each open comment or note; absent when it has none.
  std::vector<std::optional<std::string>> containers;
  XmlTagScanner scanner(text);
  NamespaceScopes scopes;
  LexicalTag tag;
  while (true) {
    XmlTagScanner::Step step = scanner.next(tag);
    if (step == XmlTagScanner::Step::kFailed) return std::nullopt;
    if (step == XmlTagScanner::Step::kDone) break;
    if (tag.closing) {
      scopes.pop();
      if (is_story_container(tag.name) && !containers.empty()) containers.pop_back();
      continue;
    }
    scopes.push(text, tag);
    // A self-closing container has no end tag to pop it and holds no paragraphs. One without w:id
    // is still pushed, to keep the stack level with the end tags.
    if (!tag.self_closing && is_story_container(tag.name)) {
      containers.push_back(decoded_value(text, attribute_named(tag, "w:id")));
    }
    if (tag.name == kParagraphTag) {
      // Keeps the ordinal within 32 bits, so the cast below loses nothing.
      if (paragraphs.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
      std::optional<LexicalAttribute> found = find_para_id_attribute(tag, scopes);
      // Points into `found`, which must therefore live until the value is decoded. Without a w14
      // identity, a plain "paraId" is tried and then "w:paraId".
      const LexicalAttribute* para_id = found ? &*found : attribute_named(tag, "paraId");
      if (para_id == nullptr) para_id = attribute_named(tag, "w:paraId");
      ParagraphTagInfo info;
      info.para_id = decoded_value(text, para_id);
      if (!containers.empty()) info.container_id = containers.back();
      info.span = {tag.start, tag.end};
      info.ordinal = static_cast<uint32_t>(paragraphs.size());
      paragraphs.push_back(std::move(info));
    }
    if (tag.self_closing) scopes.pop();
  }
  return paragraphs;
}

// Copies the text between references and replaces each reference in a single pass. Decoded output
// is not read again, so "&amp;lt;" becomes "&lt;" and not "<".
std::optional<std::string> decode_xml_attribute_value(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  size_t i = 0;
  while (true) {
    const size_t amp = raw.find('&', i);
    out.append(raw.substr(i, amp == std::string_view::npos ? raw.npos : amp - i));
    // The one successful way out: no "&" is left and the rest has been copied. An empty value
    // comes back as an empty string, not as absent.
    if (amp == std::string_view::npos) return out;
    const size_t semicolon = raw.find(';', amp + 1);
    if (semicolon == std::string_view::npos) return std::nullopt;
    const std::string_view entity = raw.substr(amp + 1, semicolon - amp - 1);
    if (entity == "lt") {
      out += '<';
    } else if (entity == "gt") {
      out += '>';
    } else if (entity == "amp") {
      out += '&';
    } else if (entity == "apos") {
      out += '\'';
    } else if (entity == "quot") {
      out += '"';
    } else if (entity.starts_with('#')) {
      std::optional<char32_t> cp = character_reference(entity);
      if (!cp) return std::nullopt;
      append_utf8(out, *cp);
    } else {
      return std::nullopt;
    }
    i = semicolon + 1;
  }
}

}  // namespace qmd::docx
