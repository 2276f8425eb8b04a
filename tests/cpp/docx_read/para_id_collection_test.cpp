// Identities in use across a package's XML, and the marking of repeated ones after an open.
#include "docx_read/para_id_collection.hpp"
#include "docx_model/story_content_json.hpp"
#include "support/made_record.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qmd::docx::para_id_collection_test {

using qmd::testing::made;

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

// Identities are read from attributes whatever their prefix or element, as hex in either case.
TEST(ParaIdCollection, CollectsValidIdentitiesUntilADoctypeOrAFault) {
  struct Case {
    std::string xml;
    UsedParaIds ids;
  };
  // 0000000b counts as 11, and the parent attribute counts too. 80000000 and 8000000A are left
  // out, as values must be below that bound. &#x30; is decoded to 0 first, giving 12. A DOCTYPE or
  // a broken tag ends the walk but keeps what came before, and comments are skipped.
  const std::vector<Case> cases = {
      {R"(<w:p w14:paraId="0000000A"/><x:p a:paraIdParent="0000000b" paraId="80000000"/>)", {10, 11}},
      {R"(<w:p w14:paraId="&#x30;000000C"/>)", {12}},
      {R"(<w16cid:commentId w16cid:paraId="0000000D"/><w:p w14:paraId="8000000A"/>)", {13}},
      {R"(<w:p w14:paraId="00000001"/><!DOCTYPE x [<!ENTITY e "y">]><w:p w14:paraId="00000002"/>)", {1}},
      {R"(<w:p w14:paraId="00000001"/><w:p w14:paraId="00000002" <broken)", {1}},
      {R"(<!-- <w:p w14:paraId="00000003"/> --><w:p w14:paraId="00000004"/>)", {4}},
  };
  for (const Case& c : cases) EXPECT_EQ(collect_xml_para_ids(c.xml), c.ids) << c.xml;

  std::vector<PackageEntry> entries(3);
  entries[0].name = "word/document.XML";
  entries[0].bytes = std::make_shared<const std::string>(R"(<w:p w14:paraId="00000005"/>)");
  // Relationships parts are not searched, so 6 is missing below, while the extension .XML is
  // accepted in upper case.
  entries[1].name = "word/_rels/document.xml.rels";
  entries[1].bytes = std::make_shared<const std::string>(R"(<w:p w14:paraId="00000006"/>)");
  entries[2].name = "word/footer1.xml";
  entries[2].bytes = std::make_shared<const std::string>(R"(<w:p w14:paraId="00000007"/>)");
  EXPECT_EQ(collect_para_ids(entries), (UsedParaIds{5, 7}));
}

Paragraph with_id(std::optional<std::string> id) {
  Paragraph p;
  p.para_id = std::move(id);
  return p;
}

TEST(ParaIdCollection, MarksRepeatsInVisitingOrderCopyingOnlyWhatChanges) {
  Table table;
  table.rows.push_back(TableRow{});
  table.rows[0].cells.push_back(made<TableCell>([&](TableCell& r) {
    r.content = {with_id("0000000A"), with_id("0000000B")};
  }));
  BlockSdt sdt;
  sdt.properties.sdt_type = "richText";
  // Differs from the table's 0000000B only in letter case, so it must be marked as a repeat.
  sdt.content = {with_id("0000000b")};
  const BlockContent untouched = with_id("0000000C");
  std::vector<BlockContent> blocks = {with_id("0000000A"), with_id(std::nullopt), table, sdt, untouched,
                                      with_id("zz")};
  // Copies share their records with blocks, so the walk has to copy a record before marking it, or
  // the mark would show here too.
  const std::vector<BlockContent> before = blocks;
  UsedParaIds seen;
  flag_duplicate_para_ids(blocks, seen);
  EXPECT_EQ(json::to_json_text(blocks),
            R"([{"type":"paragraph","paraId":"0000000A","content":[]},{"type":"paragraph","content":[]},)"
            R"({"type":"table","rows":[{"type":"tableRow","cells":[{"type":"tableCell","content":[)"
            R"({"type":"paragraph","paraId":"0000000A","repeatedParaId":true,"content":[]},)"
            R"({"type":"paragraph","paraId":"0000000B","content":[]}]}]}]},)"
            R"({"type":"blockSdt","properties":{"sdtType":"richText"},"content":[{"type":"paragraph","paraId":"0000000b","repeatedParaId":true,"content":[]}]},)"
            R"({"type":"paragraph","paraId":"0000000C","content":[]},{"type":"paragraph","paraId":"zz","content":[]}])");
  // The text zz is not hex, so it is neither recorded nor marked.
  EXPECT_EQ(seen, (UsedParaIds{10, 11, 12}));
  // The copies before the walk still hold the unmarked records.
  EXPECT_EQ(json::to_json_text(before[2]).find("repeatedParaId"), std::string::npos);
  // An unmarked paragraph must remain the same shared record, not an equal copy.
  EXPECT_TRUE(std::get<json::Shared<Paragraph>>(blocks[4]).shares_with(std::get<json::Shared<Paragraph>>(untouched)));
}

// The open's flat set: the extreme values, duplicates, and growth past many doublings.
TEST(ParaIdCollection, SeenSetHoldsEveryIdentityOnce) {
  SeenParaIds seen;
  for (uint32_t id : {0u, 0xFFFFFFFFu, 7u}) EXPECT_TRUE(seen.insert(id)) << id;
  for (uint32_t id : {0u, 0xFFFFFFFFu, 7u}) EXPECT_FALSE(seen.insert(id)) << id;
  // Shifting by 8 clears the low byte of all 33333 values, so a table that placed them by low bits
  // alone would pile them up. It also keeps them apart from the 7 and 0 inserted above.
  for (uint32_t id = 1; id < 100000; id += 3) ASSERT_TRUE(seen.insert(id << 8)) << id;
  for (uint32_t id = 1; id < 100000; id += 3) ASSERT_FALSE(seen.insert(id << 8)) << id;
  // The loops step 1, 4, 7 and so on and skip 2, so a full table must still report it as new.
  EXPECT_TRUE(seen.insert(2u << 8));
}

TEST(ParaIdCollection, ReadIdentitiesTellWhetherAnyRepeats) {
  struct Case {
    std::vector<uint32_t> ids;
    bool repeated;
  };
  // The rows mix rising and unordered ids, with repeats both side by side and apart, as the two 3s
  // in the last row, so comparing neighbours in reading order would not be enough.
  const Case cases[] = {
      {{}, false},
      {{1, 2, 3, 0x7FFFFFFF}, false},
      {{9, 3, 7, 0, 5}, false},
      {{4, 4}, true},
      {{1, 2, 3, 1}, true},
      {{9, 3, 7, 0, 3, 5}, true},
  };
  for (const Case& c : cases) {
    ReadParaIds read;
    for (uint32_t id : c.ids) read.note(id);
    EXPECT_EQ(read.any_repeated(), c.repeated) << ::testing::PrintToString(c.ids);
  }
}

}  // namespace
}  // namespace qmd::docx::para_id_collection_test
