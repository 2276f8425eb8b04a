// Comment range marks that name no comment leave every story; those of known comments stay.
// Blocks shared with another list are copied before they change.
#include "docx_read/comment_range_pruning.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx_read/block_content_reader.hpp"
#include "json/record.hpp"
#include "support/xml_fixture.hpp"
#include "docx_model/document_body_json.hpp"
#include "docx_model/numbering_json.hpp"
#include "docx_model/style_sheet_json.hpp"
#include "docx_model/theme_json.hpp"

namespace qmd::docx::comment_range_pruning_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

using testing::read_fixture;

// Runs the real block reader over the children wrapped in a w:body. The context points at the
// budget, relationships and id counter, which are locals, so it must not outlive this call. A
// failed read is recorded as a non-fatal failure and gives an empty list, so the caller's own
// checks still run.
BlockList read_blocks(const std::string& children) {
  ParseLimits limits;
  ParseBudget budget(limits);
  RelationshipMap relationships;
  uint32_t text_id_state = 1;
  StoryReadContext ctx{{&budget, "word/document.xml", &relationships, nullptr}, &text_id_state};
  const XmlElement& body = read_fixture(R"(<w:body xmlns:w="urn:w">)" + children + "</w:body>");
  auto r = read_block_content(ctx, body, 0, false);
  EXPECT_TRUE(r.ok()) << children;
  return r.ok() ? *r : BlockList{};
}

// The blocks' JSON with every mark's offset dropped, to keep the expectations short.
std::string marks_json(const BlockList& blocks) {
  std::string text = json::to_json_text(blocks);
  // Each pass erases from the comma before the offset up to, but not including, the next closing
  // brace, so {"id":1.0,"offset":4} becomes {"id":1.0}. Anything written between the offset and
  // that brace would go too, so this relies on the offset being the mark's last member.
  for (size_t at; (at = text.find(R"(,"offset":)")) != std::string::npos;) {
    text.erase(at, text.find('}', at) - at);
  }
  return text;
}

std::string marks(int id) {
  const std::string n = std::to_string(id);
  return R"(<w:commentRangeStart w:id=")" + n + R"("/><w:commentRangeEnd w:id=")" + n + R"("/>)";
}

TEST(PruneCommentRanges, KeepsOnlyTheMarksOfKnownComments) {
  struct Case {
    std::string name;
    std::string blocks;  // children of a w:body
    std::vector<double> ids;
    std::string expected;
  };
  const std::string run = "<w:r><w:t>x</w:t></w:r>";
  // In the first case the known ids are 1 and 2: the marks of 3 go, those of 1 stay ahead of the
  // run, and id 2, which has no marks, adds nothing. In the two nested cases the paragraph itself
  // stays, with empty content, once its marks of 7 are gone.
  const std::vector<Case> cases = {
      {"an unknown id loses both marks, the rest stays in order",
       "<w:p>" + marks(1) + run + marks(3) + "</w:p>", {1, 2},
       R"([{"type":"paragraph","content":[{"type":"commentRangeStart","id":1.0},{"type":"commentRangeEnd","id":1.0},)"
       R"({"type":"run","content":[{"type":"text","text":"x"}]}]}])"},
      {"no comments remove every mark", "<w:p>" + marks(1) + run + "</w:p>", {},
       R"([{"type":"paragraph","content":[{"type":"run","content":[{"type":"text","text":"x"}]}]}])"},
      {"in a table cell", "<w:tbl><w:tr><w:tc><w:p>" + marks(7) + "</w:p></w:tc></w:tr></w:tbl>", {1},
       R"([{"type":"table","rows":[{"type":"tableRow","cells":[{"type":"tableCell","content":[{"type":"paragraph","content":[]}]}]}]}])"},
      {"in a block content control",
       "<w:sdt><w:sdtContent><w:p>" + marks(7) + "</w:p></w:sdtContent></w:sdt>", {1},
       R"([{"type":"blockSdt","properties":{"sdtType":"richText"},"content":[{"type":"paragraph","content":[]}]}])"},
  };
  for (const Case& c : cases) {
    BlockList blocks = read_blocks(c.blocks);
    prune_comment_ranges(blocks, c.ids);
    EXPECT_EQ(marks_json(blocks), c.expected) << c.name;
  }
}

TEST(PruneCommentRanges, ZeroAndNegativeZeroAreOneId) {
  // Building the mark directly fixes the sign of its zero exactly, with no text parsed on the way.
  // The two zeros compare equal as doubles although their bits differ, so a lookup by bit pattern
  // or by printed text would drop marks that belong to a comment.
  const auto paragraph_with_mark = [](double id) {
    Paragraph p;
    p.content.push_back(CommentRange{"commentRangeStart", id, std::nullopt});
    return BlockList{BlockContent(std::move(p))};
  };
  for (const auto& [mark, comment] : {std::pair{0.0, -0.0}, std::pair{-0.0, 0.0}, std::pair{0.0, 0.0}}) {
    BlockList blocks = paragraph_with_mark(mark);
    prune_comment_ranges(blocks, std::vector<double>{comment});
    EXPECT_EQ(std::get<json::Shared<Paragraph>>(blocks[0])->content.size(), 1u) << mark << " " << comment;
  }
  // The counterpart to the zero cases: an id of 1 matches neither 0 nor -1, so the mark goes. The
  // sign is ignored for zero alone.
  BlockList blocks = paragraph_with_mark(1.0);
  prune_comment_ranges(blocks, std::vector<double>{0.0, -1.0});
  EXPECT_TRUE(std::get<json::Shared<Paragraph>>(blocks[0])->content.empty());
}

TEST(PruneCommentRanges, CopiesSharedBlocksBeforeChangingThem) {
  // The first paragraph must change, the second must not, and the table has one cell of each kind,
  // so a change deep in one cell can be told apart from its untouched neighbour.
  const BlockList original =
      read_blocks("<w:p>" + marks(3) + "</w:p><w:p>" + marks(1) + "</w:p>"
                  "<w:tbl><w:tr><w:tc><w:p>" + marks(3) + "</w:p></w:tc><w:tc><w:p/></w:tc></w:tr></w:tbl>");
  // The snapshot is text because the two lists share their blocks: a change made in place would
  // show through both lists, and comparing them with each other would not reveal it.
  const std::string before = marks_json(original);
  BlockList pruned = original;
  prune_comment_ranges(pruned, std::vector<double>{1});
  EXPECT_EQ(marks_json(original), before);
  // Without this check a prune that did nothing would also leave the original intact and pass.
  EXPECT_NE(marks_json(pruned), before);
  // What needed no change is still shared, down to the untouched cell's blocks.
  const auto& kept = std::get<json::Shared<Paragraph>>(pruned[1]);
  EXPECT_TRUE(kept.shares_with(std::get<json::Shared<Paragraph>>(original[1])));
  EXPECT_FALSE(std::get<json::Shared<Paragraph>>(pruned[0]).shares_with(std::get<json::Shared<Paragraph>>(original[0])));
  // Removing the marks of 3 from the first cell changes the table, yet the paragraph of the second
  // cell must still be the same shared object in both tables, so copying follows only the path to
  // the change.
  const Table& table = *std::get<json::Shared<Table>>(pruned[2]);
  const Table& table_before = *std::get<json::Shared<Table>>(original[2]);
  EXPECT_TRUE(std::get<json::Shared<Paragraph>>(table.rows[0].cells[1].content[0])
                  .shares_with(std::get<json::Shared<Paragraph>>(table_before.rows[0].cells[1].content[0])));
}

}  // namespace
}  // namespace qmd::docx::comment_range_pruning_test
