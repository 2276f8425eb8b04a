// The comments part and its three companions from arbitrary text: the read may fail only with a
// package error of its own kinds, never crash; what it builds must read back from its JSON
// text, and pruning a copy of the comments' blocks to their ids must leave the original alone.
//
// Input: the first byte sets the comments and nesting limits; the rest is split at NUL bytes
// into the comments part, commentsExtensible, commentsExtended and commentsIds (a missing
// piece is an absent part).
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docx_read/comment_range_pruning.hpp"
#include "docx_read/comments_reader.hpp"
#include "docx_read/part_tree.hpp"
#include "docx_model/document_body_json.hpp"
#include "docx_model/numbering_json.hpp"
#include "docx_model/style_sheet_json.hpp"
#include "docx_model/theme_json.hpp"
#include "registry.hpp"

namespace qmd::fuzz::comments_parts_fuzz {
using namespace qmd::docx;
using namespace qmd::opc;
using namespace qmd::xml;
namespace json = qmd::json;

int test_one_input(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  ParseLimits limits;
  limits.comments = data[0] & 0x0F;
  limits.nesting_depth = data[0] & 0x80 ? UINT64_MAX : (data[0] >> 4) & 0x07;
  ParseBudget budget(limits);

  std::vector<std::string_view> pieces;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  while (pieces.size() < 3) {
    const size_t nul = rest.find('\0');
    if (nul == std::string_view::npos) break;
    pieces.push_back(rest.substr(0, nul));
    rest.remove_prefix(nul + 1);
  }
  pieces.push_back(rest);
  const auto piece = [&](size_t i) {
    return i < pieces.size() ? std::optional<std::string_view>(pieces[i]) : std::nullopt;
  };

  auto parsed = parse_part_tree(pieces[0], kCommentsPart, budget);
  if (!parsed.ok() || parsed->empty()) return 0;
  RelationshipMap relationships;
  uint32_t text_id_state = 1;
  const StoryReadContext ctx{{&budget, kCommentsPart, &relationships, nullptr}, &text_id_state};
  auto comments = read_comment_elements(parsed->front(), CommentCompanionParts{piece(1), piece(2), piece(3)}, ctx);
  if (!comments.ok()) return 0;

  auto back = json::read_json_text<std::vector<Comment>>(json::to_json_text(*comments));
  if (!back.ok() && back.error().message.find("recursion limit") == std::string::npos) std::abort();
  if (back.ok() && !(*back == *comments)) std::abort();

  const CommentIdSet ids(comment_ids(*comments));
  for (const Comment& c : *comments) {
    const std::string before = json::to_json_text(c.block_content);
    std::vector<BlockContent> pruned = c.block_content;
    prune_comment_ranges(pruned, ids);
    if (json::to_json_text(c.block_content) != before) std::abort();
    // Pruning twice changes nothing more.
    std::vector<BlockContent> again = pruned;
    prune_comment_ranges(again, ids);
    if (json::to_json_text(again) != json::to_json_text(pruned)) std::abort();
  }
  return 0;
}

QMD_FUZZ_TARGET(test_one_input);

}  // namespace qmd::fuzz::comments_parts_fuzz
