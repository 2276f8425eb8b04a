/*
 * Parses stored XML fragments and reports whether each has the shape its place needs. The two
 * validate functions put the fragment between a wrapper's start and end tags, parse the result,
 * require the wrapper to have exactly one child that is an element, and then compare that
 * element's name. The replay check parses the fragment alone and does not look at the name. Each
 * check uses a fresh parse budget and returns its first failure; the one thing shared between
 * calls is the wrapper's start tag, built on first use.
 */
#include "docx_write/xml_fragments.hpp"

#include <fmt/format.h>

#include <string>

#include "opc/parse_budget.hpp"
#include "opc/parse_limits.hpp"
#include "xml/xml_reader.hpp"

namespace qmd::docx {

using namespace qmd::xml;
using namespace qmd::opc;

namespace {

constexpr std::string_view kStandardHost = "http://schemas.openxmlformats.org";

// The namespace name is host and path joined with nothing between them, so a path under a host
// begins with its own slash. Prefixes have to stay distinct, since a repeated one would declare
// the same attribute twice on the wrapper, which XML forbids.
struct WrapperBinding {
  std::string_view prefix;
  std::string_view host;  // empty when the name is given whole
  std::string_view path;
};

// The wrapper's own namespace first, then the prefixes a stored fragment may use undeclared.
constexpr WrapperBinding kWrapperBindings[] = {
    {"s11", "", "urn:vestrel:serializer-fragment"},
    {"mc", kStandardHost, "/markup-compatibility/2006"},
    {"r", kStandardHost, "/officeDocument/2006/relationships"},
    {"m", kStandardHost, "/officeDocument/2006/math"},
    {"v", "", "urn:schemas-microsoft-com:vml"},
    {"o", "", "urn:schemas-microsoft-com:office:office"},
    {"wp", kStandardHost, "/drawingml/2006/wordprocessingDrawing"},
    {"wp14", kOfficeHost, "/office/word/2010/wordprocessingDrawing"},
    {"w", kStandardHost, "/wordprocessingml/2006/main"},
    {"w10", "", "urn:schemas-microsoft-com:office:word"},
    {"w14", kOfficeHost, "/office/word/2010/wordml"},
    {"w15", kOfficeHost, "/office/word/2012/wordml"},
    {"w16", kOfficeHost, "/office/word/2018/wordml"},
    {"w16cex", kOfficeHost, "/office/word/2018/wordml/cex"},
    {"w16cid", kOfficeHost, "/office/word/2016/wordml/cid"},
    {"w16du", kOfficeHost, "/office/word/2023/wordml/word16du"},
    {"w16sdtdh", kOfficeHost, "/office/word/2020/wordml/sdtdatahash"},
    {"w16sdtfl", kOfficeHost, "/office/word/2024/wordml/sdtformatlock"},
    {"w16se", kOfficeHost, "/office/word/2015/wordml/symex"},
    {"wne", kOfficeHost, "/office/word/2006/wordml"},
    {"wpg", kOfficeHost, "/office/word/2010/wordprocessingGroup"},
    {"wpi", kOfficeHost, "/office/word/2010/wordprocessingInk"},
    {"wps", kOfficeHost, "/office/word/2010/wordprocessingShape"},
};

// The element name has to match kFragmentWrapperEndTag. Table values go between the quotes
// unescaped, so an entry must not hold a quote, "&" or "<".
std::string build_wrapper_start_tag() {
  std::string tag = "<s11:root";
  for (const WrapperBinding& b : kWrapperBindings) {
    tag.append(" xmlns:");
    tag.append(b.prefix);
    tag.append("=\"");
    tag.append(b.host);
    tag.append(b.path);
    tag.push_back('"');
  }
  tag.push_back('>');
  return tag;
}

// The messages of one wrapped check.
struct WrappedCheck {
  std::string_view part;
  std::string_view no_root;
  std::string_view no_subtree;
  std::string_view not_one_subtree;
};

constexpr WrappedCheck kRawCheck{kValidatedRawPart, "validated XML fragment has no wrapper root",
                                 "validated XML fragment has no subtree",
                                 "validated XML fragment must contain exactly one subtree"};
constexpr WrappedCheck kMathCheck{kValidatedMathPart, "validated math fragment has no wrapper root",
                                  "validated math fragment has no subtree",
                                  "validated math fragment must contain exactly one subtree"};

// The structural failures found here all get this one kind of error, while a failure of the reader
// is passed on as it came.
PackageError check_failure(std::string_view message) { return canonical_encoding(std::string(message)); }

// The wrapped fragment's one element is handed to `accept`, which gives the name check's
// result. The tree lives only for the check.
template <class Accept>
Status<PackageError> check_wrapped(std::string_view fragment, const WrappedCheck& check, Accept accept) {
  const std::string_view start = fragment_wrapper_start_tag();
  std::string text;
  text.reserve(start.size() + fragment.size() + kFragmentWrapperEndTag.size());
  text.append(start).append(fragment).append(kFragmentWrapperEndTag);
  const ParseLimits limits = default_parse_limits();
  // The budget starts afresh for each check, so earlier fragments do not use up this one's
  // allowance. The wrapper's own text is parsed under the same limits as the fragment.
  ParseBudget budget(limits);
  auto tree = read_xml_tree(XmlSource(std::move(text)), check.part, budget);
  if (!tree.ok()) return make_err(PackageError(std::move(tree).error()));
  if (tree.value().empty()) return make_err(check_failure(check.no_root));
  const XmlChildren& children = tree.value().root().children;
  const XmlNode* element = nullptr;
  for (const XmlNode& child : children) {
    if (child.is_element()) {
      element = &child;
      break;
    }
  }
  // Looking for an element before counting the children keeps the messages apart: an empty
  // fragment has no children and is reported as having no subtree, while two sibling elements pass
  // this test and fail the count with 2. Counting first would report both alike.
  if (!element) return make_err(check_failure(check.no_subtree));
  if (children.size() != 1) return make_err(check_failure(check.not_one_subtree));
  // The name is handed on as a view, so `accept` has to be done with it before the tree goes; both
  // callers format it into their message at once.
  return accept(element->as_element().name);
}

}  // namespace

// The returned view stays valid for the rest of the run because the static string is built once,
// on the first call, and not changed afterwards.
std::string_view fragment_wrapper_start_tag() {
  static const std::string tag = build_wrapper_start_tag();
  return tag;
}

Status<PackageError> validate_xml_fragment(std::string_view fragment, std::string_view prefix,
                                           std::string_view local_name) {
  return check_wrapped(fragment, kRawCheck, [&](std::string_view name) -> Status<PackageError> {
    // The length is compared first, which keeps the index of the colon in range. For "w" and
    // "sdtPr" the name must have 1 + 1 + 5 = 7 characters, so "w:sdtPr" passes and "w:sdtPrX" does
    // not. The prefix is compared as written: another prefix bound to the same namespace is
    // refused.
    const bool matches = name.size() == prefix.size() + 1 + local_name.size() && name.starts_with(prefix) &&
                         name[prefix.size()] == ':' && name.ends_with(local_name);
    if (matches) return Ok{};
    return make_err(check_failure(
        fmt::format("validated XML fragment expected {}:{}, found {}", prefix, local_name, name)));
  });
}

Status<PackageError> validate_math_fragment(std::string_view fragment) {
  return check_wrapped(fragment, kMathCheck, [](std::string_view name) -> Status<PackageError> {
    // The prefix is tested before the local part, as "oMath" alone would also be met under a
    // foreign prefix such as "w:oMath".
    if (name.size() > 1 && name.starts_with("m:")) {
      const std::string_view local = local_name(name);
      if (local == "oMath" || local == "oMathPara") return Ok{};
    }
    return make_err(
        check_failure(fmt::format("validated math fragment expected m:oMath or m:oMathPara, found {}", name)));
  });
}

Status<PackageError> replay_xml_fragment(std::string_view fragment) {
  const ParseLimits limits = default_parse_limits();
  ParseBudget budget(limits);
  auto tree = read_xml_tree(XmlSource(fragment), kReplayedFragmentPart, budget);
  if (!tree.ok()) return make_err(PackageError(std::move(tree).error()));
  // Read alone, the fragment is a whole document, so a second root element is a matter for the
  // reader's own well-formedness rules; here only a tree without a root is turned away.
  if (tree.value().empty()) return make_err(check_failure("replayed fragment must contain exactly one element"));
  return Ok{};
}

}  // namespace qmd::docx
