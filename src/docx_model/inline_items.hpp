// The inline items that hold no other content: bookmark marks, equations, elements kept as raw
// XML, and the move-range and comment-range marks of a paragraph.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "docx_model/fixed_tag.hpp"
#include "json/record.hpp"

namespace qmd::docx {

// Where a bookmark mark stands in its container's content; the XML readers never set it.
struct ContentPosition {
  std::optional<double> offset;
  friend bool operator==(const ContentPosition&, const ContentPosition&) = default;
};

inline auto describe_json(json::type_tag<ContentPosition>) {
  return json::record<ContentPosition>("ContentPosition", json::field(&ContentPosition::offset, "offset"));
}

struct BookmarkStart {
  FixedTag<"bookmarkStart"> type;
  double id = 0;
  std::string name;
  std::optional<double> col_first;
  std::optional<double> col_last;
  std::optional<ContentPosition> position;
  friend bool operator==(const BookmarkStart&, const BookmarkStart&) = default;
};

inline auto describe_json(json::type_tag<BookmarkStart>) {
  using B = BookmarkStart;
  return json::record<B>("BookmarkStart",
      json::field(&B::type, "type"),
      json::field(&B::id, "id"),
      json::field(&B::name, "name"),
      json::field(&B::col_first, "colFirst"),
      json::field(&B::col_last, "colLast"),
      json::field(&B::position, "position"));
}

struct BookmarkEnd {
  FixedTag<"bookmarkEnd"> type;
  double id = 0;
  std::optional<ContentPosition> position;
  friend bool operator==(const BookmarkEnd&, const BookmarkEnd&) = default;
};

inline auto describe_json(json::type_tag<BookmarkEnd>) {
  return json::record<BookmarkEnd>("BookmarkEnd",
      json::field(&BookmarkEnd::type, "type"),
      json::field(&BookmarkEnd::id, "id"),
      json::field(&BookmarkEnd::position, "position"));
}

struct MathEquation {
  FixedTag<"mathEquation"> type;
  std::string display;   // "inline" (m:oMath) or "block" (m:oMathPara) as the readers build it
  std::string omml_xml;  // the whole element, verbatim
  std::optional<std::string> plain_text;
  friend bool operator==(const MathEquation&, const MathEquation&) = default;
};

inline auto describe_json(json::type_tag<MathEquation>) {
  return json::record<MathEquation>("MathEquation",
      json::field(&MathEquation::type, "type"),
      json::field(&MathEquation::display, "display"),
      json::field(&MathEquation::omml_xml, "ommlXml"),
      json::field(&MathEquation::plain_text, "plainText"));
}

// An element the model does not represent, kept verbatim; an inline item or a block.
struct RawInlineXml {
  FixedTag<"rawXml"> type;
  std::string xml;
  std::optional<uint32_t> source_ordinal;
  friend bool operator==(const RawInlineXml&, const RawInlineXml&) = default;
};

inline auto describe_json(json::type_tag<RawInlineXml>) {
  return json::record<RawInlineXml>("RawInlineXml",
      json::field(&RawInlineXml::type, "type"),
      json::field(&RawInlineXml::xml, "xml"),
      json::field(&RawInlineXml::source_ordinal, "sourceOrdinal"));
}

// The start of a move range: "moveFromRangeStart" or "moveToRangeStart".
struct RangeStart {
  std::string type;
  double id = 0;
  std::string name;
  friend bool operator==(const RangeStart&, const RangeStart&) = default;
};

inline auto describe_json(json::type_tag<RangeStart>) {
  return json::record<RangeStart>("RangeStart",
      json::field(&RangeStart::type, "type"),
      json::field(&RangeStart::id, "id"),
      json::field(&RangeStart::name, "name"));
}

// The end of a move range: "moveFromRangeEnd" or "moveToRangeEnd".
struct RangeEnd {
  std::string type;
  double id = 0;
  friend bool operator==(const RangeEnd&, const RangeEnd&) = default;
};

inline auto describe_json(json::type_tag<RangeEnd>) {
  return json::record<RangeEnd>("RangeEnd",
      json::field(&RangeEnd::type, "type"),
      json::field(&RangeEnd::id, "id"));
}

// Either end of a comment's range: "commentRangeStart" or "commentRangeEnd".
struct CommentRange {
  std::string type;
  double id = 0;
  std::optional<double> offset;  // the XML readers never set it
  friend bool operator==(const CommentRange&, const CommentRange&) = default;
};

inline auto describe_json(json::type_tag<CommentRange>) {
  return json::record<CommentRange>("CommentRange",
      json::field(&CommentRange::type, "type"),
      json::field(&CommentRange::id, "id"),
      json::field(&CommentRange::offset, "offset"));
}

}  // namespace qmd::docx
