// A lexical view of XML text: its tags one at a time, with names and raw attribute values as
// views into the text. Nothing is decoded or rebuilt, so an edit made from it keeps every byte
// outside what it changes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace qmd::xml {

// Names are views into the scanned text; values are byte spans of the raw, undecoded value.
struct LexicalAttribute {
  std::string_view name;
  size_t value_start = 0;
  size_t value_end = 0;

  std::string_view value_in(std::string_view text) const {
    return text.substr(value_start, value_end - value_start);
  }
};

struct LexicalTag {
  std::string_view name;  // qualified name as written; prefixes are never resolved
  std::vector<LexicalAttribute> attributes;  // empty for end tags
  size_t start = 0;  // offset of "<"
  size_t end = 0;    // offset just after ">"
  bool closing = false;
  bool self_closing = false;
};

// Walks the tags of a text one at a time, skipping comments, CDATA sections, processing
// instructions and declarations. Text outside tags is only searched for "<", so a rewrite
// built on it costs one pass.
class XmlTagScanner {
 public:
  enum class Step { kTag, kDone, kFailed };

  explicit XmlTagScanner(std::string_view text) : text_(text) {}
  // Scans from `from` on, as if the text before it were not there; offsets stay the text's.
  XmlTagScanner(std::string_view text, size_t from) : text_(text), pos_(std::min(from, text.size())) {}

  // Fills `tag` (reusing its attribute storage) and gives kTag, or tells the end of the
  // text or a failure; after kDone or kFailed every call gives the same.
  Step next(LexicalTag& tag);

 private:
  Step fail() {
    failed_ = true;
    return Step::kFailed;
  }

  std::string_view text_;
  size_t pos_ = 0;
  bool failed_ = false;
};

// The first ">" at or after `from` outside quoted values, where a quote runs to the next
// occurrence of the same character; npos when there is none.
size_t find_tag_end(std::string_view text, size_t from);

// Every tag of the text in order; absent when the text cannot be scanned.
std::optional<std::vector<LexicalTag>> scan_xml_tags(std::string_view text);

}  // namespace qmd::xml
