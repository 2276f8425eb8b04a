/*
 * Exercises build_story_sources, which fills a StorySourceMap in place from package entries, raw
 * block copies and the control counts the editing document expects. Raw blocks are first traced to
 * elements of their parts; the controls found in the blocks and parts are then matched against the
 * expected counts by part name and properties key. A control or block is named either by a path of
 * child indexes in a part, tied to that part's hash, or by a position in a raw copy. The later
 * tests check that keys agree with those from opening a package, and that two ways of building the
 * map agree.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docx_edit/value_conversion.hpp"
#include "docx_read/content_control_reader.hpp"
#include "docx_read/package_opener.hpp"
#include "docx_source/source_scanners.hpp"
#include "docx_source/story_sources.hpp"
#include "json/value.hpp"
#include "opc/package_digest.hpp"
#include "support/story_sources_two_ways.hpp"
#include "support/test_zip_builder.hpp"
#include "support/xml_fixture.hpp"

namespace qmd::source::story_sources_test {
namespace {

using structured::Anchor;
using structured::ControlAnchor;
using structured::SourcePartAnchor;
using xml::XmlElement;

// Starts with a space so that it can directly follow a tag name.
const std::string kDeclarations =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"";

opc::PackageEntry entry(std::string name, std::string bytes) {
  return opc::PackageEntry{std::move(name), std::make_shared<const std::string>(std::move(bytes))};
}

// The body is the root's only child, so every source path in a document made here begins with 0,
// and the second index counts the body's children.
std::string document(std::string_view body) {
  return "<w:document" + kDeclarations + "><w:body>" + std::string(body) + "</w:body></w:document>";
}

// The properties are child 0 and the content is child 1. The prefix is not declared here, so the
// text depends on the part around it for its namespace.
std::string control(std::string_view tag, std::string_view content) {
  return "<w:sdt><w:sdtPr><w:tag w:val=\"" + std::string(tag) + "\"/></w:sdtPr><w:sdtContent>" +
         std::string(content) + "</w:sdtContent></w:sdt>";
}

// Must stay the same text as the properties written by control(), since the expected counts are
// looked up by it. A control built with tag k is found under key_of("k") only as long as both
// change together.
std::string key_of(std::string_view tag) {
  return "<w:sdtPr><w:tag w:val=\"" + std::string(tag) + "\"/></w:sdtPr>";
}

// Anchors carry the hash of the part's exact bytes, so the expected value has to be taken from the
// same string that is given to entry().
std::string sha(std::string_view bytes) { return opc::package_sha256_hex(bytes); }

// The ordinal is the block's slot within its own story, so blocks of different stories may share
// one.
RawBlock raw(std::string story, std::vector<SourcePathStep> path, std::string xml, uint64_t ordinal = 0) {
  return RawBlock{std::move(story), std::move(path), std::move(xml), ordinal};
}

// Its one control sits at row 0, cell 0, child 0 of the table, which gives the tail 0/0/0 in
// anchors into a raw copy and 0, 0, 0 in source paths.
const std::string kTable = "<w:tbl><w:tr><w:tc>" + control("cell", "<w:p/>") + "</w:tc></w:tr></w:tbl>";

TEST(StorySources, LocatesRawBlocksAndCountsControlsByKey) {
  // The table follows two paragraphs, so its raw copy numbers its paragraph differently and is
  // scanned on its own; the table still gets its anchor, its text being the same.
  const std::string part = document("<w:p w14:paraId=\"00000001\"/>" + control("k", "<w:p/>") + kTable +
                                    control("k", "<w:p/>") + control("k", "<w:p><w:hyperlink/></w:p>"));
  const std::vector<opc::PackageEntry> entries{entry("word/document.xml", part)};
  // The same part is checked with no control expected and with one, because the two runs differ in
  // whether the surplus controls can be named.
  for (uint64_t expected : {0u, 1u}) {
    StorySourceMap m;
    m.main_part_path = "word/document.xml";
    // The body has five children, so child 99 does not exist: the block gets no anchor, and slot 0
    // stays empty.
    m.raw_blocks.push_back(raw("body", {step::Body{}, step::InlineChild{99}}, "<w:p/>", 0));
    m.raw_blocks.push_back(raw("body", {step::Body{}, step::InlineChild{2}}, kTable, 1));
    // Not an ordinal the seeding could give: it must not size the slot list.
    m.raw_blocks.push_back(raw("body", {step::Body{}, step::InlineChild{0}}, "<w:p w14:paraId=\"00000001\"/>",
                               uint64_t{1} << 60));
    // For zero the key is left out altogether instead of being stored with a count of 0.
    std::map<ControlKey, uint64_t> expect;
    if (expected) expect[{"word/document.xml", key_of("k")}] = expected;
    build_story_sources(m, entries, {}, expect);

    // The build uses up the raw blocks; a caller that needs them afterwards must keep a copy.
    EXPECT_TRUE(m.raw_blocks.empty());
    // Slots reach up to the highest ordinal that got an anchor, here 1, so there are two of them
    // even though the first is empty.
    ASSERT_EQ(m.raw_block_anchors["body"].size(), 2u);
    EXPECT_FALSE(m.raw_block_anchors["body"][0]);
    // The path is body 0, then child 2 of the body: the paragraph and the first control come
    // before the table.
    EXPECT_EQ(m.raw_block_anchors["body"][1], Anchor(SourcePartAnchor{"word/document.xml", sha(part), {0, 2}}));
    ASSERT_EQ(m.control_sources.size(), 1u);
    // The anchor names the story, the raw ordinal 1 and the path inside the copy: row 0, cell 0,
    // control 0.
    EXPECT_EQ(m.control_sources[0].anchor, Anchor(ControlAnchor{"body", "body|raw1#0/0/0"}));
    // Three controls share the key k, so one expected leaves two over. The control in the table is
    // reported through its raw block and is not counted here.
    EXPECT_EQ(m.extra_source_control_count, expected ? 2u : 3u);
    if (expected) {
      // Once one of three controls with the same key is accounted for, nothing tells which two are
      // the surplus, so they are counted but not listed.
      EXPECT_TRUE(m.extra_source_controls.empty());
    } else {
      EXPECT_EQ(m.extra_source_controls,
                (std::vector<Anchor>{SourcePartAnchor{"word/document.xml", sha(part), {0, 1}},
                                     SourcePartAnchor{"word/document.xml", sha(part), {0, 3}},
                                     SourcePartAnchor{"word/document.xml", sha(part), {0, 4}}}));
    }
    // The cell's control lies in the located table: no occurrence, but its facts count.
    const ControlKey k{"word/document.xml", key_of("k")};
    // The third control holds a hyperlink and the first two do not. Because their facts differ,
    // all three occurrences are kept in source order under the one key.
    ASSERT_EQ(m.conflicting_occurrences.size(), 1u);
    ASSERT_EQ(m.conflicting_occurrences[k].size(), 3u);
    EXPECT_EQ(m.conflicting_occurrences[k][2].facts.example_names, std::vector<std::string>{"w:hyperlink"});
    // The facts kept per key combine its occurrences, so the hyperlink of a single one shows up
    // for k as a whole.
    EXPECT_EQ(m.control_facts[k].example_names, std::vector<std::string>{"w:hyperlink"});
    EXPECT_TRUE(m.control_facts.contains({"word/document.xml", key_of("cell")}));
    EXPECT_EQ(m.unreadable_control_source_count, 0u);
  }
}

// The expected counts are walked beside the controls part by part and key by key: counts for
// keys and parts that hold no control, and a part ordered before another, must each meet their
// own controls only.
TEST(StorySources, ExpectedCountsMeetTheirOwnPartAndKey) {
  const std::string body = document(control("a", "<w:p/>") + control("b", "<w:p/>") + control("a", "<w:p/>"));
  const std::string header = "<w:hdr" + kDeclarations + ">" + control("c", "<w:p/>") + control("a", "<w:p/>") +
                             control("c", "<w:p/>") + "</w:hdr>";
  const std::vector<opc::PackageEntry> entries{entry("word/document.xml", body), entry("word/header1.xml", header)};
  // No raw blocks are given, so all five controls found below come from scanning the parts
  // themselves.
  StorySourceMap m;
  m.main_part_path = "word/document.xml";
  m.header_footer_entries = {{"hf:rId1", "word/header1.xml", "header"}};
  // Keys c in the body and b in the header expect controls that are not there. Such a shortfall
  // must not offset a surplus of another key or part.
  const std::map<ControlKey, uint64_t> expect{{{"word/document.xml", key_of("a")}, 1},
                                              {{"word/document.xml", key_of("c")}, 5},
                                              {{"word/header1.xml", key_of("a")}, 1},
                                              {{"word/header1.xml", key_of("b")}, 4},
                                              {{"word/header1.xml", key_of("c")}, 1}};
  // Called before the build below because that changes m. An empty string means that the two ways
  // gave the same map.
  EXPECT_EQ(testing::story_sources_two_ways_difference(m, entries, {}, expect), "");
  build_story_sources(m, entries, {}, expect);
  // One a too many in the body, its b unexpected, one c too many in the header.
  EXPECT_EQ(m.extra_source_control_count, 3u);
  // Only b is listed, since none was expected and so its one occurrence is known to be extra. For
  // the repeated a and c one is expected, and the surplus one cannot be told from it.
  EXPECT_EQ(m.extra_source_controls, (std::vector<Anchor>{SourcePartAnchor{"word/document.xml", sha(body), {0, 1}}}));
  std::vector<ControlKey> keys;
  // The facts hold keys that were really found, ordered by part and then by key; the expected keys
  // without a control leave no entry.
  for (const auto& [key, facts] : m.control_facts) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<ControlKey>{{"word/document.xml", key_of("a")},
                                           {"word/document.xml", key_of("b")},
                                           {"word/header1.xml", key_of("a")},
                                           {"word/header1.xml", key_of("c")}}));
}

TEST(StorySources, RawBlockEqualToItsSourceIsScannedInPlace) {
  const std::string part = document(kTable + "<w:p/>");
  StorySourceMap m;
  m.main_part_path = "word/document.xml";
  // A different attribute quoting: no anchor, but the controls are still scanned.
  std::string quoted = kTable;
  // Both quoted forms are six characters long, so only the quote marks change. The copy parses to
  // the same table but no longer equals the source text.
  quoted.replace(quoted.find("\"cell\""), 6, "'cell'");
  // The first two blocks point to the same table, once with equal text and once with other quotes.
  // The third points to child 7 of a body that has two children.
  m.raw_blocks = {raw("body", {step::Body{}, step::InlineChild{0}}, kTable, 0),
                  raw("body", {step::Body{}, step::InlineChild{0}}, quoted, 1),
                  raw("body", {step::Body{}, step::InlineChild{7}}, kTable, 2)};
  build_story_sources(m, {entry("word/document.xml", part)}, {}, {});
  const auto& anchors = m.raw_block_anchors["body"];
  // Only ordinal 0 got an anchor, so the list ends there instead of holding empty slots for 1 and
  // 2.
  ASSERT_EQ(anchors.size(), 1u);
  EXPECT_EQ(anchors[0], Anchor(SourcePartAnchor{"word/document.xml", sha(part), {0, 0}}));
  ASSERT_EQ(m.control_sources.size(), 3u);
  // The path runs through body, table, row, cell and control, each of them child 0.
  EXPECT_EQ(m.control_sources[0].anchor, Anchor(SourcePartAnchor{"word/document.xml", sha(part), {0, 0, 0, 0, 0}}));
  EXPECT_EQ(m.control_sources[0].raw_ordinal, std::optional<uint64_t>(0));
  // The same source control is reported a second time, for raw block 1: the controls are not
  // merged across blocks.
  EXPECT_EQ(m.control_sources[1].anchor, Anchor(SourcePartAnchor{"word/document.xml", sha(part), {0, 0, 0, 0, 0}}));
  // The block whose path leads nowhere is scanned from its own copy.
  EXPECT_EQ(m.control_sources[2].anchor, Anchor(ControlAnchor{"body", "body|raw2#0/0/0"}));
  // Reported through the raw blocks, not again by the part scan.
  EXPECT_EQ(m.extra_source_control_count, 0u);
}

// Comment elements are matched by id after trimming, so " 2 " serves comment 2. For a repeated id
// the first element wins, and the control d in the second comment 1 yields no source.
TEST(StorySources, CommentsAreAnchoredOnceAndScanned) {
  const std::string comments =
      "<w:comments" + kDeclarations + "><w:comment w:id=\"1\"><w:p/>" + control("c", "<w:p/>") +
      "</w:comment><w:other/><w:comment w:id=\" 2 \"/><w:comment w:id=\"1\">" + control("d", "<w:p/>") +
      "</w:comment></w:comments>";
  json::Object sdt;
  sdt.put("type", json::Value("inlineSdt"));
  json::Object plain;
  plain.put("type", json::Value("paragraph"));
  StorySourceMap m;
  m.main_part_path = "word/document.xml";
  // Comments 3 and 4 have no element in the part. Only 3 holds a control, hidden in an array, so
  // only 3 counts as unreadable; 4 is a plain paragraph.
  m.seeded_comments = {{"1", {}}, {"2", {}}, {"3", {json::Value(json::Array{json::Value(sdt)})}},
                       {"4", {json::Value(plain)}}};
  // The entry's name differs in case from the usual one. It is still found, and the anchors below
  // give the name in lower case.
  build_story_sources(m, {entry("Word/Comments.xml", comments)}, {}, {});
  // The size is checked before the lookups, because operator[] would add an entry for a missing
  // id.
  EXPECT_EQ(m.comment_anchors.size(), 2u);
  EXPECT_EQ(m.comment_anchors["1"], Anchor(SourcePartAnchor{"word/comments.xml", sha(comments), {0}}));
  EXPECT_EQ(m.comment_anchors["2"], Anchor(SourcePartAnchor{"word/comments.xml", sha(comments), {2}}));
  ASSERT_EQ(m.control_sources.size(), 1u);
  EXPECT_EQ(m.control_sources[0].story_id, "comment:1");
  // The path starts at the comments root: comment 0, then its child 1, as a paragraph stands
  // before the control.
  EXPECT_EQ(m.control_sources[0].anchor, Anchor(SourcePartAnchor{"word/comments.xml", sha(comments), {0, 1}}));
  EXPECT_TRUE(m.control_sources[0].block);
  EXPECT_FALSE(m.control_sources[0].raw_ordinal);
  EXPECT_EQ(m.unreadable_control_source_count, 1u);  // comment 3 holds a control but is missing
}

// The header part is not among the entries, the footer entry names no part, and the footnotes text
// does not parse. Controls can then come only from the raw copies.
TEST(StorySources, MissingOrUnreadablePartsFallBackToTheRawCopies) {
  const std::string in_control = control("h", "<w:p/>");
  StorySourceMap m;
  m.main_part_path = "word/document.xml";
  m.header_footer_entries = {{"hf:rId1", "word/header1.xml", "header"}, {"hf:rId2", std::nullopt, "footer"}};
  m.header_footer_index = {{"hf:rId1", 0}, {"hf:rId2", 1}};
  // Of the header's copies, the first holds a control, the second is cut off and cannot be parsed,
  // and the third has no control to report. The footer's copy holds the same control as the first
  // but gives no source.
  m.raw_blocks = {raw("hf:rId1", {step::InlineChild{0}}, in_control, 0),
                  raw("hf:rId1", {step::InlineChild{1}}, "<w:sdt><w:sdtContent>", 1),
                  raw("hf:rId1", {step::InlineChild{2}}, "<w:p/>", 2),
                  raw("hf:rId2", {step::InlineChild{0}}, in_control, 0)};
  // Blocks passed as an argument are handled together with those already in the map, as the anchor
  // for fn:1 shows.
  std::vector<RawBlock> extra{raw("fn:1", {step::Element{"footnote", "1"}}, in_control, 0)};
  build_story_sources(m, {entry("word/footnotes.xml", "<w:footnotes><w:footnote>")}, std::move(extra), {});
  ASSERT_EQ(m.control_sources.size(), 2u);
  // Groups go in part order: the footnotes before the header.
  EXPECT_EQ(m.control_sources[0].anchor, Anchor(ControlAnchor{"fn:1", "fn:1|raw0#"}));
  EXPECT_EQ(m.control_sources[1].anchor, Anchor(ControlAnchor{"hf:rId1", "hf:rId1|raw0#"}));
  EXPECT_EQ(m.unreadable_control_source_count, 1u);
  EXPECT_TRUE(m.raw_block_anchors.empty());
  // An entry for relationships depends on the part being in the package, not on its being
  // readable: the broken footnotes have one, the absent header has none.
  EXPECT_FALSE(m.part_relationships.contains("word/header1.xml"));
  EXPECT_TRUE(m.part_relationships.contains("word/footnotes.xml"));
}

TEST(StorySources, RelationshipsAndPathSteps) {
  // The wrappers make the logical position differ from the child indexes: the table lies in a
  // customXml element, one row in a further customXml, and the other row in a control.
  const std::string header =
      "<w:hdr" + kDeclarations + "><w:customXml><w:p/><w:tbl><w:customXml><w:tr/></w:customXml>"
      "<w:sdt><w:sdtContent><w:tr><w:tc/><w:tc><w:p/><w:sdt><w:sdtContent><w:p/></w:sdtContent></w:sdt>"
      "</w:tc></w:tr></w:sdtContent></w:sdt></w:tbl></w:customXml></w:hdr>";
  // Covers a repeated id, an external target, a target that climbs above the package root, and an
  // unknown target mode.
  const std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"a\" Type=\"t\" Target=\"media/one.png\"/>"
      "<Relationship Id=\"b\" Type=\"t\" Target=\"http://example.com/\" TargetMode=\"External\"/>"
      "<Relationship Id=\"c\" Type=\"t\" Target=\"../../up.xml\"/>"
      "<Relationship Id=\"a\" Type=\"t\" Target=\"/media/two.png\" TargetMode=\"Odd\"/>"
      "</Relationships>";
  const std::string cell = "<w:tc><w:p/><w:sdt><w:sdtContent><w:p/></w:sdtContent></w:sdt></w:tc>";
  StorySourceMap m;
  m.main_part_path = "word/document.xml";
  m.header_footer_entries = {{"hf:rId9", "word/header1.xml", "header"}};
  m.header_footer_index = {{"hf:rId9", 0}};
  // The steps count through the wrappers: row 1 is the row inside the control, since the row
  // inside the customXml is row 0.
  m.raw_blocks = {raw("hf:rId9:t0:r1c1", {step::InlineChild{1}, step::Row{1}, step::Cell{1}}, cell, 0)};
  // The row-level control has no properties element, so its key is the empty string, and one such
  // control is expected.
  build_story_sources(m, {entry("word/header1.xml", header), entry("word/_rels/header1.xml.rels", rels)}, {},
                      {{{"word/header1.xml", ""}, 1}});
  const PartRelationships& r = m.part_relationships["word/header1.xml"];
  // For the repeated id a the later entry wins, and its unknown mode counts as internal. The
  // leading slash makes its target start at the package root, the external address stays as
  // written, and c is dropped.
  EXPECT_EQ(r, (PartRelationships{{"a", {"media/two.png", false}}, {"b", {"http://example.com/", true}}}));
  // From the header root: customXml 0, table 1, control 1, its content 0, row 0, cell 1.
  EXPECT_EQ(m.raw_block_anchors["hf:rId9:t0:r1c1"][0],
            Anchor(SourcePartAnchor{"word/header1.xml", sha(header), {0, 1, 1, 0, 0, 1}}));
  // The paragraphs before the cell differ in number, so its control comes from the raw copy.
  ASSERT_EQ(m.control_sources.size(), 1u);
  EXPECT_EQ(m.control_sources[0].anchor, Anchor(ControlAnchor{"hf:rId9:t0:r1c1", "hf:rId9:t0:r1c1|raw0#1"}));
  // The row-level control is found by the part scan; the cell's is inside the located cell.
  EXPECT_EQ(m.extra_source_control_count, 0u);
  EXPECT_EQ(m.control_facts.size(), 1u);
}

TEST(StorySources, PropertiesKeyMatchesTheOpenTimeCapture) {
  const XmlElement& sdt = testing::read_fixture(
      "<w:sdt" + kDeclarations + "><w:sdtPr><w:alias w:val='a&amp;b'/><w:showingPlcHdr/><w:tag w:val=\"t\"/>"
      "</w:sdtPr></w:sdt>");
  const XmlElement* properties = xml::child_by_local_name(sdt.children, "sdtPr");
  const std::string key = control_properties_key(properties);
  // The placeholder flag is left out, single quotes become double ones, and the namespace
  // declarations of the enclosing element do not appear. Two spellings of the same properties thus
  // give one key.
  EXPECT_EQ(key, "<w:sdtPr><w:alias w:val=\"a&amp;b\"/><w:tag w:val=\"t\"/></w:sdtPr>");
  EXPECT_EQ(control_properties_key(nullptr), "");
  // The open keeps the same text for the control, so the editing document's key is this one.
  const docx::SdtProperties read = docx::read_sdt_properties(properties, nullptr, nullptr);
  EXPECT_EQ(edit::strip_sdt_placeholder_flag(read.raw_properties_xml), key);
}

}  // namespace
}  // namespace qmd::source::story_sources_test


namespace qmd::source::story_sources_test {
namespace {

TEST(StorySources, OpenedControlPairsWithItsSourceElementByKey) {
  // The properties declare a namespace of their own, mix quote styles and use entities in a value,
  // so any difference in how the two sides write XML would split the keys.
  const std::string part = document(
      "<w:p/><w:sdt><w:sdtPr xmlns:x=\"urn:x\"><w:alias w:val=\"it's &amp; &quot;q&quot;\"/><w:showingPlcHdr/>"
      "<x:extra x:v='1'/><w:tag w:val=\"t\"/></w:sdtPr><w:sdtContent><w:p/></w:sdtContent></w:sdt>");
  testing::ZipBuilder zip;
  zip.add_stored("word/document.xml", part);
  auto opened = docx::open_package(zip.build(), docx::OpenRequest{}, opc::ParseLimits{});
  ASSERT_TRUE(opened.ok());
  const auto& blocks = opened.value().model.package.document.content;
  // Stops the test before blocks[1] is read if the open gave another number of blocks.
  ASSERT_EQ(blocks.size(), 2u);
  const auto* sdt = std::get_if<json::Shared<docx::BlockSdt>>(&blocks[1]);
  ASSERT_NE(sdt, nullptr);
  const std::string editing_key = edit::strip_sdt_placeholder_flag((*sdt)->properties.raw_properties_xml);

  const XmlElement& root = testing::read_fixture(part);
  // The results point at elements of root, which has to outlive them.
  auto found = find_source_controls(root);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(control_properties_key(xml::child_by_local_name(found[0].element->children, "sdtPr")), editing_key);

  StorySourceMap m;
  m.main_part_path = "word/document.xml";
  build_story_sources(m, {entry("word/document.xml", part)}, {}, {{{"word/document.xml", editing_key}, 1}});
  // Zero shows that the keys met: had they differed, the source control would have counted as
  // unexpected.
  EXPECT_EQ(m.extra_source_control_count, 0u);
  EXPECT_EQ(m.control_facts.begin()->first.second, editing_key);
}

// The parts' controls read ahead of the map give the map the parts read by the map itself give:
// parts without raw blocks take the scans, the others and the comments keep their own reads.
TEST(StorySources, PartsReadAheadGiveTheSameMap) {
  // The tracked and plain controls share the key k but differ in content, so a part that holds
  // both has occurrences with different facts.
  const std::string tracked = control("k", "<w:p><w:ins/></w:p>");
  const std::string plain = control("k", "<w:p w14:paraId=\"0000000A\"/>");
  const std::string header = "<w:hdr" + kDeclarations + ">" + plain + tracked + kTable + "</w:hdr>";
  // One control sits inside a paragraph rather than directly in the body, and the last sdt belongs
  // to another namespace. The table is child 1 of the body, which the raw block case relies on.
  const std::string main = document("<w:p><w:r><w:t>x</w:t></w:r>" + plain + "</w:p>" + kTable + tracked +
                                    "<x:sdt xmlns:x=\"urn:other\"><w:sdtContent/></x:sdt>");
  const std::string comments = "<w:comments" + kDeclarations + "><w:comment w:id=\"1\">" + plain +
                               "</w:comment></w:comments>";
  struct Case {
    const char* what;
    std::vector<opc::PackageEntry> entries;
    std::vector<RawBlock> raw_blocks;
    std::map<ControlKey, uint64_t> expected;
  };
  // In the last case each part contains the text sdtContent but is not a readable document: one is
  // cut off, one is no XML at all, and one has no root element. Its raw block belongs to one of
  // these parts.
  const std::vector<Case> cases{
      {"controls in the main part", {entry("word/document.xml", main)}, {}, {}},
      {"expected ones",
       {entry("word/document.xml", main)},
       {},
       {{{"word/document.xml", key_of("k")}, 1}, {{"word/document.xml", key_of("cell")}, 1}}},
      {"a raw block in the part",
       {entry("word/document.xml", main)},
       {raw("body", {step::Body{}, step::InlineChild{1}}, kTable, 0)},
       {}},
      {"headers, notes and comments, by names of another case",
       {entry("Word/Document.xml", main), entry("word/HEADER1.xml", header), entry("word/header2.xml", header),
        entry("word/footnotes.xml", "<w:footnotes" + kDeclarations + "><w:footnote w:id=\"1\">" + tracked +
                                        "</w:footnote></w:footnotes>"),
        entry("word/comments.xml", comments)},
       {},
       {}},
      {"parts that do not read",
       {entry("word/document.xml", "<w:document><w:sdtContent>"), entry("word/header1.xml", " sdtContent "),
        entry("word/header2.xml", "<?xml version=\"1.0\"?><!-- sdtContent -->")},
       {raw("hf:rId2", {step::InlineChild{0}}, plain, 0)},
       {}},
  };
  for (const Case& c : cases) {
    // A fresh map for each case keeps one case's raw blocks out of the next.
    StorySourceMap m;
    m.main_part_path = "word/document.xml";
    // Two stories share word/header1.xml, so the comparison also covers a part that is reached
    // through more than one entry.
    m.header_footer_entries = {{"hf:rId1", "word/header1.xml", "header"},
                               {"hf:rId2", "word/header2.xml", "footer"},
                               {"hf:rId3", "word/header1.xml", "header"}};
    m.header_footer_index = {{"hf:rId1", 0}, {"hf:rId2", 1}, {"hf:rId3", 2}};
    m.seeded_comments = {{"1", {}}};
    // Copied, not moved, because the cases are const.
    m.raw_blocks = c.raw_blocks;
    EXPECT_EQ(testing::story_sources_two_ways_difference(m, c.entries, {}, c.expected), "") << c.what;
  }
}

}  // namespace
}  // namespace qmd::source::story_sources_test
