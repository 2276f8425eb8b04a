/*
 * Checks the edits a save makes to parts that the whole package shares: the content types, the
 * document's relationships and the core properties. The tests put source entries into an
 * OutputPartTable, call one editing function and compare the resulting part in full, or the error.
 * Two patterns recur: entries already present are kept and not added twice, and a part that cannot
 * be read is refused and left as it was. The relationship index and the paragraph filter are
 * tested on their own, without a package.
 */
#include "docx_write/package_parts_editing.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docx_write/relationships_part_editing.hpp"
#include "docx_write/save_request.hpp"
#include "docx_write/story_part_writers.hpp"
#include "support/package_entries.hpp"

namespace qmd::docx::package_parts_editing_test {
namespace {

constexpr std::string_view kHeaderType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";
constexpr std::string_view kFooterType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";
// The time is handed in as an argument, so the expected modification date can be written out
// literally.
constexpr std::string_view kClock = "2024-05-01T12:00:00.000Z";

using qmd::testing::package_entry;

// Turns a status into text, so that a comparison with "<ok>" prints the actual error when it
// fails.
std::string error_text(const Status<opc::PackageError>& s) {
  return s.ok() ? std::string("<ok>") : opc::package_error_display(s.error());
}

// The id goes in twice, as the key of the pair and inside the record. Leaving out the mode stands
// for a relationship that states none.
std::pair<std::string, opc::Relationship> rel(std::string id, std::string_view type, std::string target,
                                              std::optional<opc::TargetMode> mode = std::nullopt) {
  return {id, opc::Relationship{id, std::string(type), std::move(target), mode}};
}

TEST(RelationshipIndex, RepeatedIdKeepsItsPlaceAndTakesTheLaterValue) {
  // The third entry repeats rId1: the index has two entries, the first of which now holds the type
  // "c".
  const RelationshipIndex index({rel("rId1", "a", "1"), rel("rId2", "b", "2"), rel("rId1", "c", "3")});
  ASSERT_EQ(index.entries().size(), 2u);
  EXPECT_EQ(index.entries()[0].second.type, "c");
  EXPECT_EQ(index.entries()[1].first, "rId2");
}

constexpr std::string_view kCtNs = "http://schemas.openxmlformats.org/package/2006/content-types";

// The source text has a shorter declaration and no line break after it, so it can never pass for a
// part the save has rewritten.
std::string types_part(std::string_view entries) {
  return fmt::format("<?xml version=\"1.0\"?><Types xmlns=\"{}\">{}</Types>", kCtNs, entries);
}

// What the save writes: the declaration, the root and every entry, whole.
std::string written_types(std::string_view entries) {
  return fmt::format("{}\n<Types xmlns=\"{}\">{}</Types>", kXmlDeclaration, kCtNs, entries);
}

TEST(ContentTypes, MediaDefaultsFollowTheFirstPartOfEachExtension) {
  // The single quotation marks, and a comment holding a root end tag, must not mislead the reader.
  // In the rewritten part the marks are double and the comment is gone.
  const std::string types = types_part("<Default Extension='gif' ContentType='image/gif'/><!-- </Types> -->"
                                       "<Default Extension=\"BMP\" ContentType=\"x\"/>");
  std::vector<opc::PackageEntry> source = {package_entry("[Content_Types].xml", types), package_entry("word/media/old.bmp", "")};
  OutputPartTable table(source, "word/document.xml", "word/_rels/document.xml.rels");
  // Of these only the png and jpeg names lead to new entries, png once although two parts use it.
  // The gif type is already declared, "noext" and the bare folder have no extension, and
  // "word/media.png/a" lies outside the media folder, with its dot in a folder name.
  for (const char* name : {"word/media/image1.png", "word/media/image2.jpeg", "word/media/image3.png",
                           "word/media/x.gif", "word/media/noext", "word/media/", "word/media.png/a"}) {
    table.put_part(name, "");
  }
  // Listing an extension is not enough: "noext" is in the list, but no part has that extension, so
  // it gets no entry. For bmp the existing "BMP" entry counts, since extensions are compared
  // without regard to case.
  ASSERT_TRUE(add_media_content_type_defaults(table, {"png", "jpeg", "gif", "bmp", "noext"}).ok());
  EXPECT_EQ(*table.find_part("[Content_Types].xml"),
            written_types("<Default Extension=\"gif\" ContentType=\"image/gif\"/><Default Extension=\"BMP\" ContentType=\"x\"/>"
                          "<Default Extension=\"png\" ContentType=\"image/png\"/>"
                          "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"));
  EXPECT_EQ(media_content_type("tif"), "image/tiff");
  // This lookup, by contrast, is exact: the capital spelling is not known and gets the general
  // binary type.
  EXPECT_EQ(media_content_type("PNG"), "application/octet-stream");
}

TEST(ContentTypes, HeaderAndFooterPartsAreRegistered) {
  // A name mentioned in a comment does not count; a part typed under another spelling keeps its
  // entry, and a relationship Id in single quotation marks is found.
  const std::string types = types_part("<!-- PartName=\"/word/footer1.xml\" --><Override PartName=\"/WORD/Header1.xml\" "
                                       "ContentType=\"x\"/>");
  const std::string rels = "<Relationships><Relationship Id='rId1' Type='t' Target=\"header1.xml\"/></Relationships>";
  std::vector<opc::PackageEntry> source = {package_entry("[Content_Types].xml", types),
                                           package_entry("word/_rels/document.xml.rels", rels),
                                           package_entry("word/header1.xml", "")};
  OutputPartTable table(source, "word/document.xml", "word/_rels/document.xml.rels");
  // Only internal header and footer relationships are registered, so rId3 (external) and rId4
  // (another type) leave no trace. The quotation mark in the last id and the ampersand in its
  // target show that both are escaped.
  const RelationshipIndex index({rel("rId1", kHeaderType, "header1.xml"), rel("rId2", kFooterType, "footer1.xml"),
                                 rel("rId3", kHeaderType, "http://x/h.xml", opc::TargetMode::External),
                                 rel("rId4", "other", "o.xml"), rel("r\"5", kHeaderType, "a&b.xml")});
  ASSERT_EQ(error_text(register_header_footer_parts(index, table)), "<ok>");
  EXPECT_EQ(*table.find_part("[Content_Types].xml"),
            written_types("<Override PartName=\"/WORD/Header1.xml\" ContentType=\"x\"/>"
                          "<Override PartName=\"/word/footer1.xml\" "
                          "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>"
                          "<Override PartName=\"/word/a&amp;b.xml\" "
                          "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>"));
  // The expected text is the library's empty part without its end tag, then the entries, then the
  // end tag. An existing relationship is recognized by its Id and keeps what it had: rId1 stays at
  // type "t" and does not take the header type from the index.
  EXPECT_EQ(*table.find_part("word/_rels/document.xml.rels"),
            std::string(kEmptyRelationshipsPart.substr(0, kEmptyRelationshipsPart.size() - kRelationshipsEndTag.size()))
                .append("<Relationship Id=\"rId1\" Type=\"t\" Target=\"header1.xml\"/>")
                .append("<Relationship Id=\"rId2\" Type=\"").append(kFooterType).append("\" Target=\"footer1.xml\"/>")
                .append("<Relationship Id=\"r&quot;5\" Type=\"").append(kHeaderType)
                .append("\" Target=\"a&amp;b.xml\"/></Relationships>"));
}

TEST(ContentTypes, MissingPartsAndFailures) {
  std::vector<opc::PackageEntry> none;
  OutputPartTable bare(none, "word/document.xml", "word/_rels/document.xml.rels");
  // No content types part: nothing is resolved, the relationship is still added.
  ASSERT_TRUE(register_header_footer_parts(RelationshipIndex({rel("rId1", kHeaderType, "../../h.xml")}), bare).ok());
  EXPECT_FALSE(bare.contains("[Content_Types].xml"));
  EXPECT_TRUE(bare.contains("word/_rels/document.xml.rels"));

  std::vector<opc::PackageEntry> source = {package_entry("[Content_Types].xml", types_part(""))};
  OutputPartTable table(source, "word/document.xml", "word/_rels/document.xml.rels");
  // The same target fails once there are content types, because the part name must then be worked
  // out. Starting from word/, two steps up lead above the root of the package.
  EXPECT_TRUE(error_text(register_header_footer_parts(RelationshipIndex({rel("rId1", kHeaderType, "../../h.xml")}), table))
                  .starts_with("invalid relationship in word/document.xml: unsafe internal target path"));

  // A part that does not read as XML is refused with its name: never a silent omission.
  for (const std::string bad : {std::string("<Types>\xC3</Types>"), types_part("<Default Extension='x'>"),
                                std::string("<Types></Types></Types>"), std::string("<Other/>"), std::string()}) {
    std::vector<opc::PackageEntry> entries = {package_entry("[Content_Types].xml", bad)};
    OutputPartTable t(entries, "word/document.xml", "word/_rels/document.xml.rels");
    // Both functions run on the same table before the checks begin. The table holds no media part,
    // so the second refusal shows that the content types are read even when there would be nothing
    // to add.
    for (const auto& status : {register_header_footer_parts(RelationshipIndex({rel("rId1", kHeaderType, "h.xml")}), t),
                               add_media_content_type_defaults(t, {"png"})}) {
      ASSERT_FALSE(status.ok()) << bad;
      const auto* refused = std::get_if<opc::UnsupportedPartError>(&status.error().form);
      ASSERT_NE(refused, nullptr) << bad;
      EXPECT_EQ(refused->part, "[Content_Types].xml");
    }
    // After two failed calls the part still has its source bytes.
    EXPECT_EQ(*t.find_part("[Content_Types].xml"), bad);
  }
}

TEST(ContentTypes, RecordsLookUpWithoutRegardToCase) {
  const auto types = ContentTypesPart::parse(types_part(
      "<Default Extension=\"XML\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/Word/Document.xml\" ContentType=\"main\"/><Unknown PartName=\"/a.png\" ContentType=\"x\"/>"));
  ASSERT_TRUE(types.ok());
  EXPECT_EQ(types->type_of("word/document.xml"), "main");
  // With no override for the name, the type comes from the default for its extension, here
  // declared as "XML".
  EXPECT_EQ(types->type_of("word/styles.xml"), "application/xml");
  // An element that is neither Default nor Override is not used for lookups, and it is also
  // missing from the text written below.
  EXPECT_FALSE(types->type_of("a.png"));
  EXPECT_FALSE(types->type_of("word/noext"));
  ContentTypesPart copy = *types;
  // Adding a name or extension that is already there, in any letter case, does nothing: the old
  // type stays and the part does not count as changed.
  copy.add_override("WORD/document.xml", "other");
  copy.add_default("xml", "other");
  EXPECT_FALSE(copy.changed());
  // The name is given without its leading slash, which the record adds; special characters in name
  // and type are escaped.
  copy.add_override("word/a\"b.xml", "t<");
  EXPECT_EQ(copy.text(), written_types("<Default Extension=\"XML\" ContentType=\"application/xml\"/>"
                                       "<Override PartName=\"/Word/Document.xml\" ContentType=\"main\"/>"
                                       "<Override PartName=\"/word/a&quot;b.xml\" ContentType=\"t&lt;\"/>"));
  // The text written must itself be readable again, escapes included.
  EXPECT_TRUE(ContentTypesPart::parse(copy.text()).ok());
}

struct CoreCase {
  const char* name;
  std::string part;
  bool update_date;
  // An absent author and an empty one both mean that no author is written.
  std::optional<std::string> modified_by;
  std::string expected;  // the stored part, or the error text
};

TEST(CoreProperties, Updates) {
  const std::string modified = "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2024-05-01T12:00:00.000Z</dcterms:modified>";
  // The byte 80 can only continue a character in UTF-8, so on its own it makes the text invalid.
  const std::string not_utf8 = "<cp:coreProperties>\x80</cp:coreProperties>";
  // The length is given because the text is full of zero bytes, and without it the string would
  // end at the first one. It counts 2 bytes of byte order mark and 19 characters of 2 bytes each:
  // 2 + 38 = 40.
  const std::string utf16("\xFF\xFE<\0c\0p\0:\0c\0o\0r\0e\0P\0r\0o\0p\0e\0r\0t\0i\0e\0s\0>\0", 40);
  // New elements go just before the root's end tag, the date ahead of the author. In the first
  // case the ">" inside an attribute value must not be taken for the end of the start tag. A date
  // element that contains markup is left alone, and no second one is added beside it. The encoding
  // matters only if there is something to write: with no date and no author, or an empty one, even
  // unreadable bytes pass through unchanged.
  const CoreCase cases[] = {
      {"replaced", "<cp:coreProperties><dcterms:modified x='>'>2001</dcterms:modified></cp:coreProperties>", true,
       std::nullopt, "<cp:coreProperties>" + modified + "</cp:coreProperties>"},
      {"inserted", "<cp:coreProperties><dc:title>T</dc:title></cp:coreProperties>", true, std::nullopt,
       "<cp:coreProperties><dc:title>T</dc:title>" + modified + "</cp:coreProperties>"},
      {"empty element replaced whole",
       "<cp:coreProperties><dcterms:modified xsi:type=\"dcterms:W3CDTF\"/><cp:lastModifiedBy/></cp:coreProperties>",
       true, "A & B",
       "<cp:coreProperties>" + modified + "<cp:lastModifiedBy>A &amp; B</cp:lastModifiedBy></cp:coreProperties>"},
      {"both, date first", "<cp:coreProperties></cp:coreProperties>", true, "me",
       "<cp:coreProperties>" + modified + "<cp:lastModifiedBy>me</cp:lastModifiedBy></cp:coreProperties>"},
      {"empty author writes nothing", "<cp:coreProperties></cp:coreProperties>", false, "",
       "<cp:coreProperties></cp:coreProperties>"},
      {"markup inside is not replaced", "<x:core><dcterms:modified><b/></dcterms:modified></x:core>", true,
       std::nullopt, "<x:core><dcterms:modified><b/></dcterms:modified></x:core>"},
      {"not UTF-8", not_utf8, true, std::nullopt,
       "canonical encoding failed: S13 package save: docProps/core.xml is not UTF-8 and cannot be edited"},
      {"UTF-16", utf16, true, std::nullopt,
       "canonical encoding failed: S13 package save: docProps/core.xml is not UTF-8 and cannot be edited"},
      {"not UTF-8, author only", not_utf8, false, "me",
       "canonical encoding failed: S13 package save: docProps/core.xml is not UTF-8 and cannot be edited"},
      {"no option: not UTF-8 kept", not_utf8, false, std::nullopt, not_utf8},
      {"no option: UTF-16 kept", utf16, false, std::nullopt, utf16},
      {"empty author: not UTF-8 kept", not_utf8, false, "", not_utf8},
  };
  for (const CoreCase& c : cases) {
    std::vector<opc::PackageEntry> source = {package_entry("docProps/core.xml", c.part)};
    OutputPartTable table(source, "word/document.xml", "word/_rels/document.xml.rels");
    const auto updated = update_core_properties(c.update_date, c.modified_by, table, kClock);
    // Success and failure are reduced to one string, so a single expected field serves both kinds
    // of case.
    const std::string result = updated.ok() ? std::string(*table.find_part("docProps/core.xml")) : error_text(updated);
    EXPECT_EQ(result, c.expected) << c.name;
  }
  std::vector<opc::PackageEntry> none;
  OutputPartTable bare(none, "word/document.xml", "word/_rels/document.xml.rels");
  // Without a core properties part the call succeeds and does not create one.
  ASSERT_TRUE(update_core_properties(true, "me", bare, kClock).ok());
  EXPECT_FALSE(bare.contains("docProps/core.xml"));
}

}  // namespace
}  // namespace qmd::docx::package_parts_editing_test

namespace qmd::docx::package_parts_editing_test {
namespace {

TEST(ParagraphFilter, Selects) {
  const FilteredParagraph top{"0000000A", 2, false};
  // Shares body index 2 with the paragraph above and differs in the nested flag. Selection by
  // index must pass over it, whereas selection by id reaches it.
  const FilteredParagraph nested{"0000000B", 2, true};
  // A paragraph without an id can be found by its index, but no list of ids can match it.
  const FilteredParagraph without_id{std::nullopt, 3, false};
  const ParagraphFilter by_index{ParagraphFilter::ByBodyIndex{{2, 3}}};
  const ParagraphFilter by_id{ParagraphFilter::ByParaId{{"0000000A", "0000000B"}}};
  EXPECT_TRUE(by_index.selects(top));
  EXPECT_FALSE(by_index.selects(nested));
  EXPECT_TRUE(by_index.selects(without_id));
  EXPECT_TRUE(by_id.selects(nested));
  EXPECT_FALSE(by_id.selects(without_id));
  EXPECT_FALSE(ParagraphFilter{ParagraphFilter::None{}}.selects(top));
  // Selecting the whole document needs neither an id nor an index, so the paragraph without an id
  // is included.
  EXPECT_TRUE(ParagraphFilter{ParagraphFilter::Whole{}}.selects(without_id));
}

}  // namespace
}  // namespace qmd::docx::package_parts_editing_test
