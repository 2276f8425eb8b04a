// The controls of a story part found in one pass over its bytes, without its tree: what
// scan_part_controls reads from the tree, read as the tree reader would read each tag, text and
// reference, under the default limits, with no element kept beyond the open ones.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "docx_source/story_sources.hpp"

namespace qmd::source {

// The controls of a part that the reader reads whole into a tree with a root, as the tree's walk
// finds them (find_source_controls, each keyed by control_properties_key of its w:sdtPr). Nothing
// when the pass cannot vouch for the reader: a part it would refuse, or one whose reading leans
// on what this pass leaves to the tree (another character set, bare ampersands, a document type,
// CDATA or a drawing inside a control's properties, no root, nested properties, limits within
// reach), which the caller then reads as a tree.
std::optional<std::vector<ScannedControl>> scan_part_controls_lexically(std::string_view bytes);

}  // namespace qmd::source
