#include "docx_write/sdt_placeholder_filter.hpp"

#include <memory>
#include <utility>
#include <vector>

#include "base/unicode.hpp"
#include "docx_read/paragraph_identity.hpp"
#include "docx_write/xml_fragments.hpp"
#include "opc/parse_budget.hpp"
#include "opc/parse_limits.hpp"
#include "xml/xml_reader.hpp"
#include "xml/xml_tag_scanner.hpp"

namespace qmd::docx {

namespace {

// The default namespace of each open element. NamespaceScopes follows only prefixed
// declarations, and an unprefixed flag under a default WordprocessingML namespace is one too.
class DefaultNamespaces {
 public:
  void push(std::string_view text, const xml::LexicalTag& tag) {
    std::optional<std::string_view> inner = stack_.empty() ? std::nullopt : stack_.back();
    for (const xml::LexicalAttribute& a : tag.attributes) {
      if (a.name == "xmlns") {
        inner = trim_unicode_white_space(a.value_in(text));
        break;
      }
    }
    stack_.push_back(inner);
  }
  void pop() {
    if (!stack_.empty()) stack_.pop_back();
  }
  std::optional<std::string_view> current() const { return stack_.empty() ? std::nullopt : stack_.back(); }

 private:
  std::vector<std::optional<std::string_view>> stack_;
};

}  // namespace

Result<std::vector<FragmentSpan>, xml::XmlError> showing_placeholder_spans(std::string_view fragment) {
  const std::string_view start_tag = fragment_wrapper_start_tag();
  auto owned = std::make_shared<std::string>();
  owned->reserve(start_tag.size() + fragment.size() + kFragmentWrapperEndTag.size());
  owned->append(start_tag).append(fragment).append(kFragmentWrapperEndTag);
  const std::string_view wrapped = *owned;

  // The hardened reader decides what is well formed (matching end tags, one root, no
  // document type) and gives the failure its message and position; the scan below only
  // runs over text it accepted.
  {
    const opc::ParseLimits limits = opc::default_parse_limits();
    opc::ParseBudget budget(limits);
    auto tree = xml::read_xml_tree(xml::XmlSource(std::shared_ptr<const std::string>(owned)), kPlaceholderFilterPart, budget);
    if (!tree.ok()) return make_err(std::move(tree).error());
  }

  xml::XmlTagScanner scanner(wrapped);
  xml::LexicalTag tag;
  NamespaceScopes scopes;
  DefaultNamespaces defaults;
  std::optional<std::string_view> undeclared_top_prefix;
  std::vector<FragmentSpan> removals;
  size_t depth = 0;
  bool inside = false;
  size_t flag_start = 0;

  auto accepted = [&](std::string_view name) {
    const size_t colon = name.find(':');
    if (colon == std::string_view::npos) return defaults.current() == kWordprocessingNamespace;
    const std::string_view prefix = name.substr(0, colon);
    if (std::optional<std::string_view> bound = scopes.binding(prefix)) return *bound == kWordprocessingNamespace;
    return undeclared_top_prefix == prefix;
  };
  auto is_flag = [&](std::string_view name) { return xml::local_name(name) == kShowingPlaceholderName && accepted(name); };

  while (true) {
    const xml::XmlTagScanner::Step step = scanner.next(tag);
    if (step == xml::XmlTagScanner::Step::kDone) break;
    // The reader accepted the text, so the scanner cannot fail on it; should the two ever
    // disagree, the fragment is kept whole.
    if (step == xml::XmlTagScanner::Step::kFailed) return std::vector<FragmentSpan>();
    if (tag.closing) {
      if (depth == 3 && inside) {
        removals.push_back({flag_start, tag.end});
        inside = false;
      }
      if (depth > 0) --depth;
      scopes.pop();
      defaults.pop();
      continue;
    }
    scopes.push(wrapped, tag);
    defaults.push(wrapped, tag);
    if (tag.self_closing) {
      if (!inside && depth == 2 && is_flag(tag.name)) removals.push_back({tag.start, tag.end});
      scopes.pop();
      defaults.pop();
      continue;
    }
    if (depth == 1) {
      const size_t colon = tag.name.find(':');
      if (colon != std::string_view::npos) {
        const std::string_view prefix = tag.name.substr(0, colon);
        if (!scopes.binding(prefix)) undeclared_top_prefix = prefix;
      }
    } else if (!inside && depth == 2 && is_flag(tag.name)) {
      inside = true;
      flag_start = tag.start;
    }
    ++depth;
  }

  // Only children of the fragment's own top element are cut, all inside the fragment.
  const size_t first = start_tag.size();
  const size_t last = wrapped.size() - kFragmentWrapperEndTag.size();
  for (FragmentSpan& r : removals) {
    if (r.begin < first || r.end > last) return std::vector<FragmentSpan>();
    r.begin -= first;
    r.end -= first;
  }
  return removals;
}

Result<std::optional<std::string>, xml::XmlError> remove_showing_placeholder(std::string_view fragment) {
  QMD_TRY_ASSIGN(const std::vector<FragmentSpan> spans, showing_placeholder_spans(fragment));
  if (spans.empty()) return std::optional<std::string>();
  std::string out;
  out.reserve(fragment.size());
  size_t at = 0;
  for (const FragmentSpan& span : spans) {
    out.append(fragment.substr(at, span.begin - at));
    at = span.end;
  }
  out.append(fragment.substr(at));
  return std::optional<std::string>(std::move(out));
}

}  // namespace qmd::docx
