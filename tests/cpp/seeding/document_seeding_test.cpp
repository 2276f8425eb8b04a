// The seeding of a whole document: which stories it seeds in which order, what it registers
// for each, and the document-level records it reads leniently from the model's JSON form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx_model/numbering_json.hpp"
#include "json/record.hpp"
#include "json/value_writer.hpp"
#include "seeding/document_seeding.hpp"
#include "json_values.hpp"

namespace qmd::seeding::document_seeding_test {
namespace {

using testing::parsed;

// Feeds small JSON texts through the document seeding and compares what comes out: the story
// lists, the source registrations, the styles, the numbering and the other document-level records.
// Most tests go through this helper, which parses a root object and unwraps the result; a seeding
// that fails is reported with its JSON and yields an empty document, so later expectations still
// run. Further helpers flatten the result into short text lines, which lets the table-driven tests
// state order, ids and keys together. The last test calls the seeding directly, as it expects an
// error.
SeededDocument seeded_json(std::string_view root) {
  auto out = seed_document_json(parsed(root), nullptr, nullptr);
  EXPECT_TRUE(out.ok()) << root;
  return out.ok() ? std::move(out.value()) : SeededDocument{};
}

// The enum value is used as an index, so the names must stand in the order of the enumerators;
// reordering them, or adding one without a name here, would give wrong text or read past the
// array.
std::string kind_name(SeedStoryKind kind) {
  static const char* names[] = {"body", "header", "footer", "footnote", "endnote"};
  return names[static_cast<int>(kind)];
}

// "id kind key" per top-level story, "-" for no key.
std::vector<std::string> top_level(const SeededDocument& d) {
  std::vector<std::string> out;
  for (const TopLevelStory& s : d.top_level_stories)
    out.push_back(s.story_id + " " + kind_name(s.kind) + " " + s.source_key.value_or("-"));
  return out;
}

// Unlike the top-level list, this includes stories nested in others, such as "hf:a:sdt0", which
// comes right after its parent "hf:a".
std::vector<std::string> seeded_ids(const SeededDocument& d) {
  std::vector<std::string> out;
  for (const SeededStory& s : d.context.stories) out.push_back(s.story_id);
  return out;
}

// "story part" per header and footer entry, "story id kind" per note entry, in entry order.
std::vector<std::string> entries(const SeededDocument& d) {
  const source::StorySourceMap& m = d.story_sources;
  std::vector<std::string> out;
  for (const auto& e : m.header_footer_entries) {
    // The index maps a story id to a position in the entry list. Looking up each entry through it
    // proves that the two agree; at() throws if the id or the position is missing.
    EXPECT_EQ(m.header_footer_entries.at(m.header_footer_index.at(e.story_id)).story_id, e.story_id);
    out.push_back(e.story_id + " " + e.part_path.value_or("-") + " " + e.category);
  }
  for (const auto& e : m.note_entries) {
    // Notes keep an index of their own, checked the same way as the one for headers and footers.
    EXPECT_EQ(m.note_entries.at(m.note_index.at(e.story_id)).story_id, e.story_id);
    out.push_back(e.story_id + " " + e.note_id + " " + e.category);
  }
  return out;
}

using Lines = std::vector<std::string>;

// One relationship in each shape the reader may meet: rId1 as an object, rId2 as a positional list
// marked External, rId3 with a target that climbs above the package root, rId4 without a target,
// and rId5 as a bare string instead of a pair.
const char* kHeaderRelationships =
    R"("relationshipEntries":[["rId1",{"id":"rId1","type":"h","target":"header1.xml"}],)"
    R"(["rId2",["rId2","h","http://example.com/h.xml","External"]],)"
    R"(["rId3",{"id":"rId3","type":"h","target":"../../../h.xml"}],["rId4",{"id":"rId4"}],"rId5"])";

TEST(DocumentSeeding, StoriesAndTheirSources) {
  // The three lists can differ for one input. A header entry of a lone id appears in entries but
  // is neither top-level nor seeded, while a story nested in a header appears in seeded alone.
  struct Case {
    const char* name;
    std::string package;
    Lines top;
    Lines seeded;
    Lines entries;
  } cases[] = {
      {"a bare document", "{}", {"body body -"}, {"body"}, {}},
      {"an empty body", R"({"document":{"content":[]}})", {"body body -"}, {"body"}, {}},
      {"a header listed twice",
       std::string("{") + kHeaderRelationships +
           R"(,"headerEntries":[["rId1",{"content":[]}],["rId1",{"content":[]}]]})",
       {"body body -", "hf:rId1 header rId1"},
       {"body", "hf:rId1"},
       {"hf:rId1 word/header1.xml header"}},
      {"external, unsafe and unreadable relationships give no part",
       std::string("{") + kHeaderRelationships +
           R"(,"headerEntries":[["rId2",{}],["rId3",{"content":[]}]],"footerEntries":[["rId4",{}],["rId9",{}]]})",
       {"body body -", "hf:rId2 header rId2", "hf:rId3 header rId3", "hf:rId4 footer rId4", "hf:rId9 footer rId9"},
       {"body", "hf:rId2", "hf:rId3", "hf:rId4", "hf:rId9"},
       {"hf:rId2 - header", "hf:rId3 - header", "hf:rId4 - footer", "hf:rId9 - footer"}},
      {"a header entry of one element is registered only",
       std::string("{") + kHeaderRelationships + R"(,"headerEntries":[["rId1"],[7,{}],"rId1",[]]})",
       {"body body -"},
       {"body"},
       {"hf:rId1 word/header1.xml header"}},
      // A relationship id holding a nesting marker would name a story inside another header.
      {"relationship ids that read as nested stories are skipped",
       R"({"headerEntries":[["a:sdt0",{}],["a",{"content":[{"type":"blockSdt","content":[]}]}],["b:t0",{}]]})",
       {"body body -", "hf:a header a"},
       {"body", "hf:a", "hf:a:sdt0"},
       {"hf:a - header"}},
      {"note ids as numbers and strings",
       R"({"footnotes":[{"id":1,"content":[]},{"id":"2"}],"endnotes":[{"id":3.5}]})",
       {"body body -", "fn:1 footnote 1", "fn:2 footnote 2", "en:3.5 endnote 3.5"},
       {"body", "fn:1", "fn:2", "en:3.5"},
       {"fn:1 1 footnote", "fn:2 2 footnote", "en:3.5 3.5 endnote"}},
      // One id text for registration and seeding: big integers keep their digits up to 2^53 - 1.
      {"large note ids",
       R"({"footnotes":[{"id":9007199254740991},{"id":1e15}]})",
       {"body body -", "fn:9007199254740991 footnote 9007199254740991", "fn:1000000000000000 footnote 1000000000000000"},
       {"body", "fn:9007199254740991", "fn:1000000000000000"},
       {"fn:9007199254740991 9007199254740991 footnote", "fn:1000000000000000 1000000000000000 footnote"}},
      {"a repeated note id seeds and registers once",
       R"({"footnotes":[{"id":1,"content":[]},{"id":1},{"id":"1"}],"endnotes":[{"id":"1"}]})",
       {"body body -", "fn:1 footnote 1", "en:1 endnote 1"},
       {"body", "fn:1", "en:1"},
       {"fn:1 1 footnote", "en:1 1 endnote"}},
      {"notes without a usable id are skipped",
       R"({"footnotes":[{"id":""},{"id":null},{"id":true},{"id":[1]},{"id":{}},{"content":[]},"1"]})",
       {"body body -"},
       {"body"},
       {}},
  };
  for (const Case& c : cases) {
    // The case text becomes the value of "package", so each case must be a complete JSON object.
    const SeededDocument d = seeded_json(R"({"package":)" + c.package + "}");
    EXPECT_EQ(top_level(d), c.top) << c.name;
    EXPECT_EQ(seeded_ids(d), c.seeded) << c.name;
    EXPECT_EQ(entries(d), c.entries) << c.name;
    // The main part path is the same in every case, even for a package that is just "{}".
    EXPECT_EQ(d.story_sources.main_part_path, "word/document.xml") << c.name;
  }
}

TEST(DocumentSeeding, RelationshipTargetsOfTheMainPart) {
  const SeededDocument d = seeded_json(std::string(R"({"package":{)") + kHeaderRelationships + "}}");
  // All relationships are filed under a single source part, the main document.
  ASSERT_EQ(d.story_sources.part_relationships.size(), 1u);
  // Two of the five entries survive. The target of rId1 is resolved against the folder of the main
  // part, so "header1.xml" becomes "word/header1.xml"; the external target of rId2 is kept as
  // written, with its flag set.
  EXPECT_EQ(d.story_sources.part_relationships.at("word/document.xml"),
            (source::PartRelationships{{"rId1", {"word/header1.xml", false}}, {"rId2", {"http://example.com/h.xml", true}}}));
}

TEST(DocumentSeeding, CompatibilityModes) {
  // Numbers are cut to whole ones and accepted from 0 to 255: 14.9 gives 14 and 0.5 gives 0, while
  // -1 and 256 fall back to 12. A number written as a string falls back as well.
  struct Case {
    const char* settings;
    int expected;
  } cases[] = {
      {R"({"compatibilityFlags":{"compatibilityMode":15}})", 15},
      {R"({"compatibilityFlags":{"compatibilityMode":14.9}})", 14},
      {R"({"compatibilityFlags":{"compatibilityMode":255}})", 255},
      {R"({"compatibilityFlags":{"compatibilityMode":0}})", 0},
      {R"({"compatibilityFlags":{"compatibilityMode":-0.0}})", 0},
      {R"({"compatibilityFlags":{"compatibilityMode":0.5}})", 0},
      {R"({"compatibilityFlags":{"compatibilityMode":-1}})", 12},
      {R"({"compatibilityFlags":{"compatibilityMode":256}})", 12},
      {R"({"compatibilityFlags":{"compatibilityMode":18446744073709551615}})", 12},
      {R"({"compatibilityFlags":{"compatibilityMode":"15"}})", 12},
      {R"({"compatibilityFlags":{}})", 12},
      {"null", 12},
  };
  for (const Case& c : cases) {
    const SeededDocument d = seeded_json(std::string(R"({"package":{"settings":)") + c.settings + "}}");
    EXPECT_EQ(d.context.compatibility_mode, c.expected) << c.settings;
  }
  // With no settings at all the mode is 12 too, the same as for null settings.
  EXPECT_EQ(seeded_json(R"({"package":{}})").context.compatibility_mode, 12);
}

TEST(DocumentSeeding, DefaultStylesFallBackToNormalForParagraphsOnly) {
  const SeededDocument d = seeded_json(
      R"({"package":{"styles":{"docDefaults":null,"styles":[{"styleId":"Normal","type":"paragraph"},)"
      R"({"styleId":"T","type":"table","default":true},{"styleId":"Normal","type":"paragraph","v":2},{"type":"character"},)"
      R"({"styleId":"","type":"character","default":false}]}}})");
  const SeedStyles& s = d.context.styles;
  EXPECT_TRUE(s.has_styles);
  // No paragraph style is marked as default here, so the one with the id "Normal" is taken.
  EXPECT_EQ(s.default_paragraph_style, "Normal");
  EXPECT_EQ(s.default_table_style, "T");
  // Character styles get no such fallback: neither entry of that type has a true default flag, so
  // the value stays unset.
  EXPECT_EQ(s.default_character_style, std::nullopt);
  EXPECT_EQ(s.document_defaults, json::Value());
  // Five entries leave three keys: the two "Normal" entries share one, and the last two add just
  // one between them.
  EXPECT_EQ(s.styles.size(), 3u);
  // For a repeated id the later entry replaces the earlier one, as the "v" field shows.
  EXPECT_EQ(json::value_to_text(s.styles.at("Normal")), R"({"styleId":"Normal","type":"paragraph","v":2})");

  // A bare list in place of the styles object counts as no styles, so even the "Normal" in it is
  // not picked up.
  const SeededDocument without = seeded_json(R"({"package":{"styles":[{"styleId":"Normal","type":"paragraph"}]}})");
  EXPECT_FALSE(without.context.styles.has_styles);
  EXPECT_EQ(without.context.styles.default_paragraph_style, std::nullopt);
}

TEST(DocumentSeeding, NumberingReadsWholeOrNotAtAll) {
  // Serialising a default-constructed definition gives an element that the reader accepts, so a
  // count of 0 below comes from the surrounding shape or from a bad neighbour.
  const std::string abstract = json::value_to_text(json::to_json_value(docx::AbstractNumbering{}));
  // Both the object form and the two-element list form are read, and an unknown key does no harm.
  // A missing "nums", or a 7 beside a good definition, drops everything, so the count is 0 and not
  // 1.
  struct Case {
    std::string numbering;
    size_t abstracts;
  } cases[] = {
      {R"({"abstractNums":[)" + abstract + R"(],"nums":[],"other":1})", 1},
      {"[[" + abstract + "],[]]", 1},
      {R"({"abstractNums":[)" + abstract + "]}", 0},
      {R"({"abstractNums":[)" + abstract + R"(,7],"nums":[]})", 0},
      {"[[],[],[]]", 0},
      {"null", 0},
  };
  for (const Case& c : cases) {
    const SeededDocument d = seeded_json(R"({"package":{"numbering":)" + c.numbering + "}}");
    // Numbering that cannot be read still gives an empty object and not a null pointer. The check
    // is fatal because the next lines dereference it.
    ASSERT_NE(d.story_sources.numbering, nullptr);
    EXPECT_EQ(d.story_sources.numbering->abstract_nums.size(), c.abstracts) << c.numbering;
    EXPECT_TRUE(d.story_sources.numbering->nums.empty());
  }
}

TEST(DocumentSeeding, DocumentLevelRecords) {
  const SeededDocument d = seeded_json(
      R"({"warnings":["a",1,"b"],"package":{"footnoteSeparators":[{},{}],"endnoteSeparators":{},)"
      R"("document":{"finalSectionProperties":null,"comments":[{"id":0,"author":"A"},{"id":""},{"id":"c2","done":true}]},)"
      R"("settings":{"evenAndOddHeaders":true},"theme":null}})");
  const source::StorySourceMap& m = d.story_sources;
  // The number between the two strings is dropped, and the order of the rest is kept.
  EXPECT_EQ(m.warnings, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(m.footnote_separator_count, 2u);
  // Separators are counted from a list; an object in that place counts as zero.
  EXPECT_EQ(m.endnote_separator_count, 0u);
  // A null here reads as absent, whereas a null theme below is kept as a present null value.
  EXPECT_EQ(m.final_section_properties, std::nullopt);
  EXPECT_EQ(json::value_to_text(m.settings.value()), R"({"evenAndOddHeaders":true})");
  EXPECT_EQ(d.context.theme, json::Value());
  // Of three comments, the one with an empty id is left out, so index 1 below is "c2". The numeric
  // id 0 is a usable id and becomes the text "0".
  ASSERT_EQ(m.seeded_comments.size(), 2u);
  EXPECT_EQ(m.seeded_comments[0].id, "0");
  EXPECT_EQ(m.seeded_comments[0].author, "A");
  EXPECT_TRUE(m.seeded_comments[1].done);

  // Null settings read as absent, the same as null section properties.
  EXPECT_EQ(seeded_json(R"({"package":{"settings":null}})").story_sources.settings, std::nullopt);
  // A theme is unset only when its key is missing, so callers can tell that from an explicit null.
  EXPECT_EQ(seeded_json(R"({"package":{}})").context.theme, std::nullopt);
}

TEST(DocumentSeeding, AJsonFormWithoutPackageFails) {
  // The key is matched by exact case, so "Package" does not count, and a root that is a list gives
  // the same error as an empty object.
  for (const char* root : {"{}", R"({"Package":{}})", "[]"}) {
    auto out = seed_document_json(parsed(root), nullptr, nullptr);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error(), "parsed DOCX has no package");
  }
}

}  // namespace
}  // namespace qmd::seeding::document_seeding_test
