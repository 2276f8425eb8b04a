// The main part of a selective save patched paragraph by paragraph: only the w:p elements whose
// identities changed are replaced, every other byte of the current text is kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "docx_model/story_content.hpp"
#include "docx_write/serializer_context.hpp"
#include "opc/package_error.hpp"

namespace qmd::docx {

// The current text with each changed paragraph rewritten from the model; nothing when the
// patch is unsafe: the census refuses or fails, the text cannot be indexed, the paragraph
// counts differ, an identity has not exactly one range and one model paragraph, or two ranges
// overlap (a changed paragraph inside another, or an identity listed twice). Only the
// paragraph writer's errors are errors.
Result<std::optional<std::string>, opc::PackageError> patch_story_paragraphs(const std::vector<BlockContent>& blocks,
                                                                             std::string_view current,
                                                                             const std::vector<std::string>& changed,
                                                                             SerializerContext& ctx);

// The same with the new paragraphs taken from a whole rewrite of the part; nothing under the
// same conditions, the census aside.
std::optional<std::string> patch_story_from_rewrite(std::string_view current, std::string_view rewritten,
                                                    const std::vector<std::string>& changed);

}  // namespace qmd::docx
