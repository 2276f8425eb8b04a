/*
 * Takes story ids apart as text and maps them to package parts. Nested ids are first cut back to
 * their root story, whose form or index entry then gives the part. Separately, a raw XML block's
 * element name is read without parsing the block.
 */
#include "docx_source/story_ids.hpp"

#include <algorithm>

#include "base/unicode.hpp"

namespace qmd::source {

std::string_view root_story_id(std::string_view id) {
  // With npos the largest size_t, min picks the earlier marker, or npos when neither occurs:
  // "fn:2:t0:r1c3" is cut to "fn:2".
  const size_t end = std::min(id.find(":t"), id.find(":sdt"));
  return end == std::string_view::npos ? id : id.substr(0, end);
}

std::optional<std::string> story_part_path(const StorySourceMap& sources, std::string_view id) {
  const std::string_view root = root_story_id(id);
  if (root == "body") return sources.main_part_path;
  if (root.starts_with("fn:")) return std::string(kFootnotesPart);
  if (root.starts_with("en:")) return std::string(kEndnotesPart);
  if (root.starts_with("comment:")) return std::string(kCommentsPart);
  auto it = sources.header_footer_index.find(root);
  // An index past the entries counts as an unknown id.
  if (it == sources.header_footer_index.end() || it->second >= sources.header_footer_entries.size())
    return std::nullopt;
  return sources.header_footer_entries[it->second].part_path;
}

std::optional<std::string_view> parse_cell_story_id(std::string_view id) {
  // The last marker counts, so a nested cell yields its innermost table: "body:t0:r1c2:t1:r0c0"
  // gives "body:t0:r1c2:t1". The result is a view into `id`.
  const size_t marker = id.rfind(":r");
  if (marker == std::string_view::npos) return std::nullopt;
  const std::string_view tail = id.substr(marker + 2);
  const size_t c = tail.find('c');
  if (c == std::string_view::npos) return std::nullopt;
  const std::string_view row = tail.substr(0, c);
  const std::string_view column = tail.substr(c + 1);
  auto digits = [](std::string_view s) {
    if (s.empty()) return false;
    for (char ch : s)
      if (ch < '0' || ch > '9') return false;
    return true;
  };
  if (!digits(row) || !digits(column)) return std::nullopt;
  return id.substr(0, marker);
}

std::string raw_xml_element_name(std::string_view xml) {
  const size_t open = xml.find('<');
  size_t i = open == std::string_view::npos ? 0 : open + 1;
  const size_t start = i;
  while (i < xml.size()) {
    if (xml[i] == '/' || xml[i] == '>') break;
    const Utf8Char c = decode_utf8_char(xml.substr(i));
    // A byte that begins no UTF-8 sequence is no white space: it is collected like any other.
    if (c.length == 0) {
      ++i;
      continue;
    }
    if (is_unicode_white_space(c.code_point)) break;
    i += c.length;
  }
  // Nothing collected, as for empty input or "</w:p>", gives the placeholder name.
  if (i == start) return "rawXml";
  return std::string(xml.substr(start, i - start));
}

}  // namespace qmd::source
