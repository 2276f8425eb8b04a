// The inline items that hold no other content: bookmark marks, equations, elements kept as raw
// XML, and the move-range and comment-range marks of a paragraph.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "docx_model/boxed.hpp"
#include "docx_model/fixed_tag.hpp"

namespace qmd::docx {

// Where a bookmark mark stands in its container's content; the XML readers never set it.
struct ContentPosition {
  std::optional<double> offset;
  friend bool operator==(const ContentPosition&, const ContentPosition&) = default;
};

// The texts of the inline kinds beside runs are held out of line, so that none of these kinds
// widens the paragraph's items past a run.
struct BookmarkStart {
  [[no_unique_address]] FixedTag<"bookmarkStart"> type;
  double id = 0;
  CompactString name;
  std::optional<double> col_first;
  std::optional<double> col_last;
  std::optional<ContentPosition> position;
  friend bool operator==(const BookmarkStart&, const BookmarkStart&) = default;
};

struct BookmarkEnd {
  [[no_unique_address]] FixedTag<"bookmarkEnd"> type;
  double id = 0;
  std::optional<ContentPosition> position;
  friend bool operator==(const BookmarkEnd&, const BookmarkEnd&) = default;
};

struct MathEquation {
  [[no_unique_address]] FixedTag<"mathEquation"> type;
  CompactString display;   // "inline" (m:oMath) or "block" (m:oMathPara) as the readers build it
  CompactString omml_xml;  // the whole element, verbatim
  OptionalBox<std::string> plain_text;
  friend bool operator==(const MathEquation&, const MathEquation&) = default;
};

// An element the model does not represent, kept verbatim; an inline item or a block.
struct RawInlineXml {
  FixedTag<"rawXml"> type;
  std::string xml;
  std::optional<uint32_t> source_ordinal;
  friend bool operator==(const RawInlineXml&, const RawInlineXml&) = default;
};

// The start of a move range: "moveFromRangeStart" or "moveToRangeStart".
struct RangeStart {
  std::string type;
  double id = 0;
  std::string name;
  friend bool operator==(const RangeStart&, const RangeStart&) = default;
};

// The end of a move range: "moveFromRangeEnd" or "moveToRangeEnd".
struct RangeEnd {
  std::string type;
  double id = 0;
  friend bool operator==(const RangeEnd&, const RangeEnd&) = default;
};

// Either end of a comment's range: "commentRangeStart" or "commentRangeEnd".
struct CommentRange {
  std::string type;
  double id = 0;
  std::optional<double> offset;  // the XML readers never set it
  friend bool operator==(const CommentRange&, const CommentRange&) = default;
};

}  // namespace qmd::docx
