// The section prescan and the keep-with-next chains over block lists read from layout input text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout_input/layout_envelope_io.hpp"
#include "pagination/section_prescan.hpp"

namespace qmd::pagination::section_prescan_test {
namespace {

const PageMargins kDocumentMargins{96, 96, 96, 96, 96, 96};
// Every scan here starts from this page and these margins, and a setup falls back to them where
// neither a break nor a final value states its own.
const Size kDocumentPage{816, 1056};

// Takes block objects written one after another without commas and wraps each as a measured block,
// so tests can join texts freely. The split counts braces and does not look at quotes, so no
// string inside a block may hold a brace.
std::vector<layout::MeasuredBlock> blocks_of(const std::string& blocks) {
  std::string measured;
  size_t depth = 0;
  size_t start = 0;
  // Each block beside a break measure: the passes read blocks only.
  for (size_t i = 0; i < blocks.size(); ++i) {
    // A block starts where the depth leaves 0 and ends where it returns to 0. A table's nested
    // rows, cells and paragraphs stay at depth 1 or more, so they remain inside their table and do
    // not become blocks of the list.
    if (blocks[i] == '{' && depth++ == 0) start = i;
    if (blocks[i] == '}' && --depth == 0) {
      measured += (measured.empty() ? "" : ",") + std::string(R"({"block":)") + blocks.substr(start, i - start + 1) +
                  R"(,"measure":{"kind":"pageBreak"}})";
    }
  }
  auto input = layout::read_layout_input(R"({"measured":[)" + measured + "]}");
  EXPECT_TRUE(input.ok()) << (input.ok() ? "" : input.error().to_string());
  // A text that cannot be read has already failed the test above. The empty list lets the test run
  // on without taking a value that is not there.
  return input.ok() ? std::move(input->measured) : std::vector<layout::MeasuredBlock>{};
}

// The optional arguments are the final section's page size, margins, columns and break kind. Left
// out, they reach the scan as absent, not as the document's values.
SectionScan scan(const std::string& blocks, std::optional<Size> final_size = std::nullopt,
                 std::optional<PageMargins> final_margins = std::nullopt,
                 std::optional<ColumnLayout> columns = std::nullopt,
                 std::optional<SectionBreakKind> body = std::nullopt) {
  return prescan_sections(blocks_of(blocks), kDocumentPage, kDocumentMargins, final_size, final_margins, columns,
                          body);
}

// Tests repeat this block with the same id. That does no harm, because the results name blocks by
// their position in the list.
constexpr const char* kParagraph = R"({"kind":"paragraph","id":1,"runs":[]})";
constexpr const char* kKeep = R"({"kind":"paragraph","id":1,"runs":[],"attrs":{"keepNext":true}})";

// There is one setup more than there are breaks, so a list without breaks still has one. It is the
// last section as well as the first, and so the final values apply to it directly.
TEST(SectionPrescan, NoSectionBreak) {
  const SectionScan plain = scan(kParagraph);
  ASSERT_EQ(plain.setups.size(), 1u);
  EXPECT_EQ(plain.setups[0].page_size, kDocumentPage);
  EXPECT_EQ(plain.setups[0].margins, kDocumentMargins);
  EXPECT_FALSE(plain.setups[0].columns);
  EXPECT_TRUE(plain.section_breaks.empty());
  EXPECT_EQ(plain.break_kinds, (std::vector<std::optional<SectionBreakKind>>{std::nullopt}));

  const PageMargins final_margins{10, 20, 30, 40};
  const SectionScan final = scan(kParagraph, Size{600, 800}, final_margins, ColumnLayout{2, 24},
                                 SectionBreakKind::odd_page);
  EXPECT_EQ(final.setups[0].page_size, (Size{600, 800}));
  EXPECT_EQ(final.setups[0].margins, final_margins);
  ASSERT_TRUE(final.setups[0].columns);
  EXPECT_EQ(*final.setups[0].columns, (ColumnLayout{2, 24}));
  EXPECT_EQ(final.break_kinds, (std::vector<std::optional<SectionBreakKind>>{SectionBreakKind::odd_page}));
}

TEST(SectionPrescan, BreaksStateTheSetupOfTheSectionTheyEnd) {
  // Breaks stand at positions 1, 3 and 5, between and after paragraphs, and make four sections,
  // the last one empty. The second break states nothing of its own, so what its section gets shows
  // which values carry over.
  const std::string blocks = std::string(kParagraph) +
                             R"({"kind":"sectionBreak","id":2,"type":"continuous","pageSize":{"w":612,"h":792},)"
                             R"("columns":{"count":2,"gap":48}})" +
                             kParagraph + R"({"kind":"sectionBreak","id":4})" + kParagraph +
                             R"({"kind":"sectionBreak","id":6,"margins":{"top":-72,"right":1,"bottom":2,"left":3}})";
  const SectionScan s = scan(blocks, std::nullopt, std::nullopt, std::nullopt, SectionBreakKind::next_page);
  ASSERT_EQ(s.setups.size(), 4u);
  EXPECT_EQ(s.section_breaks, (std::vector<size_t>{1, 3, 5}));
  // Kinds line up with the sections: entry i is the type on the break that ends section i, and the
  // last entry is the body's kind. A break without a type leaves its entry empty here and gets no
  // default.
  EXPECT_EQ(s.break_kinds, (std::vector<std::optional<SectionBreakKind>>{SectionBreakKind::continuous, std::nullopt,
                                                                         std::nullopt, SectionBreakKind::next_page}));
  EXPECT_EQ(s.setups[0].page_size, (Size{612, 792}));
  EXPECT_EQ(s.setups[1].page_size, (Size{612, 792}));  // inherited from the break before
  EXPECT_EQ(s.setups[0].margins, kDocumentMargins);
  EXPECT_EQ(s.setups[1].margins, kDocumentMargins);
  ASSERT_TRUE(s.setups[0].columns);  // the break's own section only
  EXPECT_FALSE(s.setups[1].columns);
  // Margins as stated: the sign kept, no header or footer added.
  EXPECT_EQ(s.setups[2].margins, (PageMargins{-72, 1, 2, 3}));
  // The last section: the document's page and margins, not the running ones.
  EXPECT_EQ(s.setups[3].page_size, kDocumentPage);
  EXPECT_EQ(s.setups[3].margins, kDocumentMargins);
  // With a final page size given, the last section takes it in place of the document's. The 612 x
  // 792 stated by the first break does not reach that far in either scan.
  EXPECT_EQ(scan(blocks, Size{500, 700}).setups[3].page_size, (Size{500, 700}));
}

TEST(KeepChains, RunsOfKeepWithNextParagraphs) {
  struct Case {
    const char* name;
    std::string blocks;
    // Keyed by the position of the chain's first block, which is why a chain of one paragraph at 4
    // appears under 4.
    std::map<size_t, KeepChain> chains;
    // Holds the kept paragraphs after the first of each chain: a run over 0 to 2 gives 1 and 2,
    // and a chain of one adds nothing.
    std::set<size_t> members;
  };
  // The four chain values are, in order: true before a paragraph, image or table and false before
  // a page break, an unknown kind or the end of the list; the position just after the run; and the
  // run's first and last positions. For a kept paragraph in last place at 1, the position after it
  // is 2, the length of the list, so it must not be used as an index when the first value is
  // false.
  const Case cases[] = {
      // The kept paragraph inside the table's cell is not a block of the list: the chain ends at 2.
      {"three kept paragraphs before a table", std::string(kKeep) + kKeep + kKeep +
           R"({"kind":"table","id":3,"rows":[{"id":1,"cells":[{"id":1,"blocks":[)" + kKeep + "]}]}]}" + kKeep,
       {{0, KeepChain{true, 3, 0, 2}}, {4, KeepChain{false, 5, 4, 4}}}, {1, 2}},
      {"a kept paragraph before an image", std::string(kKeep) +
           R"({"kind":"image","id":3,"src":"a","width":1,"height":1})",
       {{0, KeepChain{true, 1, 0, 0}}}, {}},
      {"before a page break", std::string(kParagraph) + kKeep + R"({"kind":"pageBreak","id":2})" + kParagraph,
       {{1, KeepChain{false, 2, 1, 1}}}, {}},
      {"the last block", std::string(kParagraph) + kKeep, {{1, KeepChain{false, 2, 1, 1}}}, {}},
      {"two chains apart", std::string(kKeep) + kKeep + kParagraph + kKeep + R"({"kind":"mystery","id":4})",
       {{0, KeepChain{true, 2, 0, 1}}, {3, KeepChain{false, 4, 3, 3}}}, {1}},
      {"keepNext false or attributes absent", std::string(kParagraph) +
           R"({"kind":"paragraph","id":1,"runs":[],"attrs":{"keepNext":false}})",
       {}, {}},
  };
  for (const Case& c : cases) {
    const KeepChains chains = collect_keep_chains(blocks_of(c.blocks));
    EXPECT_EQ(chains.chains, c.chains) << c.name;
    EXPECT_EQ(chains.members, c.members) << c.name;
  }
}

}  // namespace
}  // namespace qmd::pagination::section_prescan_test
