/*
 * Finds an element's byte range by cutting the text into tokens and counting nesting depth. The
 * first tag found is taken as the root; each path index then scans forward from the current start
 * tag to the chosen child, and a last scan finds the matching end tag. Every scan resumes at the
 * end of the token before it, so offsets only grow, and running out of tokens ends the search with
 * nothing.
 */
#include "xml/xml_element_locator.hpp"

#include <cassert>

#include "xml/xml_tag_scanner.hpp"

namespace qmd::xml {

namespace {

bool is_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

std::optional<MarkupToken> ending_at(size_t start, size_t end, MarkupKind kind) {
  return MarkupToken{start, end, kind};
}

std::optional<MarkupToken> delimited(std::string_view text, size_t p, size_t body, std::string_view terminator) {
  const size_t q = text.find(terminator, body);
  if (q == std::string_view::npos) return std::nullopt;
  return ending_at(p, q + terminator.size(), MarkupKind::kOther);
}

bool opens(const MarkupToken& t) { return t.kind == MarkupKind::kStartTag || t.kind == MarkupKind::kEmptyElementTag; }

// From the token after `from`, the end of the element whose start tag ends at `from`.
std::optional<size_t> element_close(std::string_view text, size_t from) {
  size_t depth = 0;
  while (auto t = next_markup_token(text, from)) {
    from = t->end;
    if (t->kind == MarkupKind::kStartTag) {
      ++depth;
    } else if (t->kind == MarkupKind::kEndTag) {
      // Depth counts the elements opened since `from`, so an end tag at depth 0 closes the element
      // itself.
      if (depth == 0) return t->end;
      --depth;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<MarkupToken> next_markup_token(std::string_view text, size_t from) {
  if (from >= text.size()) return std::nullopt;
  const size_t p = text.find('<', from);
  if (p == std::string_view::npos) return std::nullopt;
  const std::string_view rest = text.substr(p);
  // Comments, CDATA and processing instructions are matched before the general tag search, because
  // a ">" inside them does not end them.
  if (rest.size() >= 4 && rest.starts_with("<!--")) return delimited(text, p, p + 4, "-->");
  if (rest.size() >= 9 && rest.starts_with("<![CDATA[")) return delimited(text, p, p + 9, "]]>");
  if (rest.starts_with("<?")) return delimited(text, p, p + 2, "?>");
  const size_t gt = find_tag_end(text, p + 1);
  if (gt == std::string_view::npos) return std::nullopt;
  if (rest.starts_with("<!")) return ending_at(p, gt + 1, MarkupKind::kOther);
  if (rest.starts_with("</")) return ending_at(p, gt + 1, MarkupKind::kEndTag);
  // White space before the ">" is stepped over, so a slash followed by spaces still marks an empty
  // element.
  size_t back = gt;
  while (back > p + 1 && is_space(text[back - 1])) --back;
  const bool empty = back > p + 1 && text[back - 1] == '/';
  return ending_at(p, gt + 1, empty ? MarkupKind::kEmptyElementTag : MarkupKind::kStartTag);
}

std::string_view token_text(std::string_view text, size_t start, size_t close) {
  assert(start <= close && close < text.size());
  return text.substr(start, close - start + 1);
}

std::optional<ElementSpan> locate_element_span(std::string_view text, std::span<const uint32_t> path) {
  std::optional<MarkupToken> current;
  for (size_t at = 0; (current = next_markup_token(text, at)); at = current->end) {
    if (current->kind != MarkupKind::kOther) break;
  }
  if (!current || current->kind == MarkupKind::kEndTag) return std::nullopt;

  for (const uint32_t index : path) {
    if (current->kind == MarkupKind::kEmptyElementTag) return std::nullopt;
    size_t depth = 0;
    uint64_t child = 0;
    size_t at = current->end;
    std::optional<MarkupToken> found;
    while (!found) {
      const auto t = next_markup_token(text, at);
      if (!t) return std::nullopt;
      at = t->end;
      if (opens(*t)) {
        // Only tags at depth 0 are children of the current element. For index 1, where the
        // children are a (holding b) and c, a is counted as 0, b is passed at depth 1, and c
        // matches.
        if (depth == 0) {
          if (child == index) {
            found = t;
            break;
          }
          ++child;
        }
        if (t->kind == MarkupKind::kStartTag) ++depth;
      } else if (t->kind == MarkupKind::kEndTag) {
        // This is the current element's own end tag, so it has too few children for the index.
        if (depth == 0) return std::nullopt;
        --depth;
      }
    }
    current = found;
  }

  // An empty-element tag is the whole element; searching on for an end tag would run into its
  // parent's.
  if (current->kind == MarkupKind::kEmptyElementTag) return ElementSpan{current->start, current->end};
  const auto end = element_close(text, current->end);
  if (!end) return std::nullopt;
  return ElementSpan{current->start, *end};
}

}  // namespace qmd::xml
