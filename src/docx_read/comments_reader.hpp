// The comments part and its companions: word/comments.xml gives each comment's attributes and
// blocks, word/commentsExtended.xml the reply parents and resolved state, word/commentsIds.xml
// the durable ids and word/commentsExtensible.xml the UTC dates.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "docx_model/document_body.hpp"
#include "opc/package_entry.hpp"
#include "opc/package_error.hpp"
#include "docx_read/block_content_reader.hpp"
#include "opc/relationships.hpp"
#include "xml/xml_tree.hpp"

namespace qmd::docx {

inline constexpr std::string_view kCommentsPart = "word/comments.xml";
inline constexpr std::string_view kCommentsExtensiblePart = "word/commentsExtensible.xml";
inline constexpr std::string_view kCommentsExtendedPart = "word/commentsExtended.xml";
inline constexpr std::string_view kCommentsIdsPart = "word/commentsIds.xml";

// The bytes of the companion parts present in the package.
struct CommentCompanionParts {
  std::optional<std::string_view> extensible;
  std::optional<std::string_view> extended;
  std::optional<std::string_view> ids;
};

// The comments in document order; none when the package has no comments part or its root is
// not a comments element. `document_ctx` carries the open's budget, theme and generator state;
// the comments part is read under its own name with its own relationships (the main part's,
// `main_relationships`, when it has none). Fails with the relationships', the XML reader's,
// the comments limit's and the block readers' errors.
Result<std::vector<Comment>, opc::PackageError> read_comments_parts(const std::vector<opc::PackageEntry>& entries,
                                                               const opc::RelationshipMap& main_relationships,
                                                               const StoryReadContext& document_ctx);

// The comments of a parsed comments part, joined with its companion parts (each parsed here
// under the budget of `ctx`, which also names the comments part).
Result<std::vector<Comment>, opc::PackageError> read_comment_elements(const xml::XmlElement& root,
                                                                 const CommentCompanionParts& companions,
                                                                 const StoryReadContext& ctx);

// The value of the first of two qualified attribute names that the element carries (each read
// the way attribute_value reads a prefixed name).
std::optional<std::string> attribute_of_either(const xml::XmlElement& element, std::string_view first,
                                               std::string_view second);

// The longest prefix of `text` that takes at most `max_units` UTF-16 code units; a character
// is never split.
std::string truncate_utf16(std::string_view text, size_t max_units);

// Copies of the paragraphs among `blocks`, in order.
std::vector<Paragraph> comment_paragraphs(const std::vector<BlockContent>& blocks);

}  // namespace qmd::docx
