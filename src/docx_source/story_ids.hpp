// Story ids and the package parts that hold their stories. Ids nest ("body:t0:r1c2:sdt0"): a
// table cell or a block control names the story that contains it before its own marker, so the
// top-level story is the text before the first marker. Only prefixes are read; nothing here
// escapes or validates an id, so an id built from odd package ids never fails, it only maps
// to no part.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "docx_source/story_source_map.hpp"

namespace qmd::source {

// The fixed parts of the note and comment stories. They are not looked up in the package: a
// package that names these parts otherwise maps its stories to parts it does not hold.
inline constexpr std::string_view kFootnotesPart = "word/footnotes.xml";
inline constexpr std::string_view kEndnotesPart = "word/endnotes.xml";
inline constexpr std::string_view kCommentsPart = "word/comments.xml";

// The id before its first ":t" or ":sdt", whichever starts earlier; the whole id when it holds
// neither. A slice of `id`.
std::string_view root_story_id(std::string_view id);

// The part holding the story (or the top-level story containing it); nothing when unknown.
std::optional<std::string> story_part_path(const StorySourceMap& sources, std::string_view id);

// For a table-cell story id, the table key before its last ":r{row}c{column}"; a slice of `id`.
std::optional<std::string_view> parse_cell_story_id(std::string_view id);

// The qualified name of the first element written in a raw XML fragment, or "rawXml".
std::string raw_xml_element_name(std::string_view xml);

}  // namespace qmd::source
