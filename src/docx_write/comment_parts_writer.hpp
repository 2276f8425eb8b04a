// The comments part and its three companions (threading and resolved state, durable ids, UTC
// dates) rebuilt from the model's comments, and their registration in the content types and
// the main part's relationships. The footnotes and endnotes parts share the comments' frame.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "docx_model/document_body.hpp"
#include "docx_model/notes_headers.hpp"
#include "docx_read/comments_reader.hpp"
#include "docx_write/output_part_table.hpp"
#include "docx_write/serializer_context.hpp"
#include "opc/package_error.hpp"

namespace qmd::docx {

inline constexpr std::string_view kStandardIgnorable =
    "mc:Ignorable=\"w14 w15 w16se w16cid w16 w16cex w16sdtdh w16sdtfl w16du wp14\"";

// The 35 namespace declarations of the comment and note part roots, separated by spaces.
const std::string& standard_part_declarations();

// The declaration and "<{root} {declarations} {ignorable}>{body}</{root}>" on one line.
std::string standard_part_frame(std::string_view root, std::string_view body);

// What the companion parts need of one written comment.
struct CommentIdentity {
  std::optional<double> parent_id;
  std::string para_id;
  std::string durable_id;
  double id = 0;
  std::optional<bool> done;
};

// True when some comment has neither a valid identity on its last paragraph nor one of its own,
// so that the save must first gather the identities in use.
bool comments_need_generated_para_ids(const std::optional<std::vector<Comment>>& comments);

// The comments part: every comment written, top-level ones first, with the identities handed
// out. Fails only when no fresh paragraph identity is left.
Result<std::string, opc::PackageError> write_comments_part(const std::vector<Comment>& comments,
                                                           SerializerContext& ctx,
                                                           std::vector<CommentIdentity>& identities);

std::string write_comments_extended_part(const std::vector<CommentIdentity>& identities);
std::string write_comments_ids_part(const std::vector<CommentIdentity>& identities);
std::string write_comments_extensible_part(const std::vector<CommentIdentity>& identities,
                                           const std::vector<Comment>& comments);

// Stores the four parts and registers each one the content types and the main relationships
// do not mention yet. Nothing at all happens for an absent or empty comment list.
Status<opc::PackageError> write_comment_parts(const std::optional<std::vector<Comment>>& comments,
                                              OutputPartTable& table, SerializerContext& ctx);

// The footnotes or endnotes part: `element` is "footnote" or "endnote", `root` "footnotes" or
// "endnotes". A note kept verbatim must be exactly one element of its kind and is copied as
// it is.
Result<std::string, opc::PackageError> write_note_part(const std::vector<Note>& notes, std::string_view element,
                                                       std::string_view root, SerializerContext& ctx);

}  // namespace qmd::docx
