#include "xml/xml_tag_scanner.hpp"

#include <cstring>

#include "base/unicode.hpp"

namespace qmd::xml {

namespace {

// The XML white space that separates names and attributes inside a tag.
bool is_tag_space(char c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

}  // namespace

size_t find_tag_end(std::string_view text, size_t from) {
  // A byte at a time: tags are short, and a search for any of three characters through the
  // standard library costs a call per byte.
  const char* const data = text.data();
  const size_t size = text.size();
  for (size_t at = from; at < size; ++at) {
    const char c = data[at];
    if (c == '>') return at;
    if (c != '"' && c != '\'') continue;
    const void* close = std::memchr(data + at + 1, c, size - at - 1);
    if (close == nullptr) return std::string_view::npos;
    at = static_cast<size_t>(static_cast<const char*>(close) - data);
  }
  return std::string_view::npos;
}

XmlTagScanner::Step XmlTagScanner::next(LexicalTag& tag) {
  if (failed_) return Step::kFailed;
  const std::string_view text = text_;
  while (pos_ < text.size()) {
    // Most tags follow one another without text between them.
    size_t lt = pos_;
    if (text[lt] != '<') {
      const void* found = std::memchr(text.data() + pos_, '<', text.size() - pos_);
      if (found == nullptr) break;
      lt = static_cast<size_t>(static_cast<const char*>(found) - text.data());
    }
    const std::string_view rest = text.substr(lt);

    // Comments, CDATA and processing instructions end at their own terminators, searched
    // from the "<" itself (so "<!-->" is a whole comment).
    std::string_view terminator;
    const char second = rest.size() > 1 ? rest[1] : '\0';
    if (second != '!' && second != '?') {
      // an element's tag
    } else if (rest.starts_with("<!--")) {
      terminator = "-->";
    } else if (rest.starts_with("<![CDATA[")) {
      terminator = "]]>";
    } else if (rest.starts_with("<?")) {
      terminator = "?>";
    }
    if (!terminator.empty()) {
      size_t at = text.find(terminator, lt);
      if (at == std::string_view::npos) return fail();
      pos_ = at + terminator.size();
      continue;
    }

    const size_t gt = find_tag_end(text, lt + 1);
    if (gt == std::string_view::npos) return fail();
    pos_ = gt + 1;
    if (rest.starts_with("<!")) continue;  // a declaration such as a document type

    tag.closing = rest.starts_with("</");
    tag.start = lt;
    tag.end = gt + 1;
    tag.attributes.clear();
    tag.self_closing = false;
    const size_t inner_start = lt + (tag.closing ? 2 : 1);
    const std::string_view inner = text.substr(inner_start, gt - inner_start);
    size_t name_end = 0;
    while (name_end < inner.size() && !is_tag_space(inner[name_end]) && inner[name_end] != '/') {
      ++name_end;
    }
    tag.name = inner.substr(0, name_end);
    if (tag.closing) return Step::kTag;

    // The trim decodes characters: only a tag ending in a control, a space or a non-ASCII byte
    // needs it (every white-space character is one or begins with one).
    const unsigned char last = inner.empty() ? 0 : static_cast<unsigned char>(inner.back());
    const bool may_end_in_space = last <= 0x20 || last >= 0x80;
    tag.self_closing = may_end_in_space ? trim_unicode_white_space_end(inner).ends_with('/') : last == '/';
    size_t p = name_end;
    while (true) {
      while (p < inner.size() && is_tag_space(inner[p])) ++p;
      if (p == inner.size() || inner[p] == '/') break;
      const size_t attr_name_start = p;
      while (p < inner.size() && !is_tag_space(inner[p]) && inner[p] != '=') ++p;
      if (p == inner.size()) return fail();
      const std::string_view attr_name = inner.substr(attr_name_start, p - attr_name_start);
      // Whatever lies before the quote is skipped: an attribute without a quoted value
      // takes the next one in the tag.
      size_t open = p;
      while (open < inner.size() && inner[open] != '"' && inner[open] != '\'') ++open;
      if (open == inner.size()) return fail();
      const size_t close = inner.find(inner[open], open + 1);
      if (close == std::string_view::npos) return fail();
      tag.attributes.push_back({attr_name, inner_start + open + 1, inner_start + close});
      p = close + 1;
    }
    return Step::kTag;
  }
  pos_ = text.size();
  return Step::kDone;
}

std::optional<std::vector<LexicalTag>> scan_xml_tags(std::string_view text) {
  std::vector<LexicalTag> tags;
  XmlTagScanner scanner(text);
  LexicalTag tag;
  while (true) {
    switch (scanner.next(tag)) {
      case XmlTagScanner::Step::kTag:
        tags.push_back(tag);
        break;
      case XmlTagScanner::Step::kDone:
        return tags;
      case XmlTagScanner::Step::kFailed:
        return std::nullopt;
    }
  }
}

}  // namespace qmd::xml
