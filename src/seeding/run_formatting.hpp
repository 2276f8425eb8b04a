// Run formatting as seeding sees it: formatting objects layered over one another (document
// defaults, styles, direct formatting), turned into a run's marks, and the marks into the text
// attribute map a story stores.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "json/value.hpp"
#include "seeding/seeded_segment.hpp"

namespace qmd::seeding {

// Style id to the style record (its "rPr", "pPr", "name", "type", "default"), basedOn resolved.
using StyleTable = std::map<std::string, json::Value, std::less<>>;

// The style record of `id`, or nullptr.
inline const json::Value* find_style(const StyleTable& styles, std::string_view id) {
  auto it = styles.find(id);
  return it != styles.end() ? &it->second : nullptr;
}

// An absent argument is nullptr; an absent result is nothing.

// An object overlay's members set over an object base; a base that is not an object gives way
// to an object overlay, and a non-object overlay leaves an object base (anything else: nothing).
std::optional<json::Value> merge_object_shallow(const json::Value* base, const json::Value* overlay);

// Run formatting `overlay` over `base`: an automatic-only colour never hides a set one, a font
// slot named by the overlay loses its theme font, and nested objects merge one level deep.
std::optional<json::Value> merge_run_formatting(const json::Value* base, const json::Value* overlay);

// The marks of one run formatting object, in their fixed order.
SeededMarks formatting_marks(const json::Value* formatting);

// "hyperlink" or "FollowedHyperlink", ASCII case ignored.
bool is_hyperlink_style_name(std::string_view name);

// The marks of a run: its character style over the inherited formatting `base`, its own
// formatting over both; colour and underline that a hyperlink style supplies are flagged
// "inheritedHyperlink".
SeededMarks run_marks(const json::Value& run, const json::Value* base, const StyleTable& styles);

// The same from the run's own formatting alone (its "formatting" member), which is all of the
// run that its marks depend on.
SeededMarks formatting_run_marks(const json::Value* formatting, const json::Value* base, const StyleTable& styles);

// The text attribute map of a list of marks; a later mark of the same attribute wins, and a
// null attribute is never kept.
json::Object marks_to_attributes(const SeededMarks& marks);

// The one constructor of embed segments: the embed carries the marks and attributes of the run
// around it.
SeededSegment make_embed_segment(std::string_view kind, json::Object payload, const SeededMarks& marks,
                                 std::optional<std::string> comment_id, uint32_t length);

}  // namespace qmd::seeding
