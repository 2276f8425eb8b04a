/*
 * Builds small word processing packages in memory, opens them, saves them and opens the result,
 * checking that tables, text, paragraph identities and the model come through. String helpers make
 * the XML, write_zip_package turns it into package bytes, and those bytes go through open_document
 * and save_document. A save can take a selective road or be forced onto the full one, and the
 * nesting test runs both on the same opened document. Two narrower tests cover the restoring of
 * source identities on bare blocks and the error a badly formed clock gives.
 */
#include "docx_document/document_save.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx_document/document_queries.hpp"
#include "docx_model/parsed_document_json.hpp"
#include "json/value_writer.hpp"
#include "opc/zip_container.hpp"
#include "opc/zip_writer.hpp"
#include "support/story_builders.hpp"

namespace qmd::document::document_save_test {
namespace {

using namespace qmd::document::testing;

// Starts with a space, since it is appended straight after an element name such as "<w:document".
constexpr std::string_view kNamespaces =
    R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
    R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
    R"( xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape")";

// Puts a single paragraph inside `depth` tables, each the sole content of the cell around it.
// Opening and closing tags come from two loops of the same count, so the XML stays balanced; a
// depth of 0 gives the bare paragraph. Each table adds three XML levels, so 128 tables put the
// paragraph 384 elements below the body.
std::string nested_tables(int depth) {
  std::string xml;
  for (int i = 0; i < depth; ++i) xml += "<w:tbl><w:tr><w:tc>";
  xml += "<w:p><w:r><w:t>deep</w:t></w:r></w:p>";
  for (int i = 0; i < depth; ++i) xml += "</w:tc></w:tr></w:tbl>";
  return xml;
}

// Wraps blocks in a paragraph holding an inline drawing whose shape has a text box. The blocks go
// in as raw XML, so they must be well formed and use prefixes that kNamespaces declares. The
// wrapper adds nine XML levels between the body and the blocks.
std::string in_text_box(const std::string& blocks) {
  return "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"457200\"/><wp:docPr id=\"1\" name=\"T\"/>"
         "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp><wps:spPr/><wps:txbx><w:txbxContent>" +
         blocks + "</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

// Makes a package of one entry, the main document part, with no content types or relationships
// parts. The opener accepts such a package, so the tests need not supply them.
std::string package_of(const std::string& body) {
  const std::string document = "<w:document" + std::string(kNamespaces) + "><w:body>" + body + "</w:body></w:document>";
  const std::vector<opc::ZipEntryInput> entries = {{"word/document.xml", document}};
  return opc::write_zip_package(entries).value();
}

// Counts the tables that body_table_views finds in the stories. The value is compared before and
// after a save rather than with the depth, so it need not equal the number of nested tables.
size_t body_tables(const OpenedDocument& d) { return body_table_views(document_stories(d)).size(); }

// Opens each body once, then saves that same document on both roads, so the first save must leave
// it fit to be saved again. Every result is checked as raw XML first and then through a second
// opening.
TEST(DocumentSave, DeepBodiesOpenSaveAndOpenAgain) {
  struct Case {
    const char* name;
    int depth;
    bool text_box;
    // Whether the case needs limits above the defaults to open at all.
    bool raised;
  };
  const std::vector<Case> cases = {
      {"60 tables, default limits", 60, false, false},
      {"128 tables, raised limits", 128, false, true},
      {"60 tables in a text box, default limits", 60, true, false},
      // The text box is a container of its own, so 127 tables in it reach the readers' ceiling.
      {"127 tables in a text box, raised limits", 127, true, true},
  };
  for (const Case& c : cases) {
    opc::ParseLimits limits;
    // Both limits have to go up together. With 128 tables the XML is 389 elements deep, counting
    // the document, the body and the three elements of the paragraph, which fits in 1024; the
    // tables themselves must fit in a nesting depth of 160.
    if (c.raised) {
      limits.xml_depth = 1024;
      limits.nesting_depth = 160;
    }
    const std::string body = c.text_box ? in_text_box(nested_tables(c.depth)) : nested_tables(c.depth);
    auto opened = open_document(package_of(body), limits);
    ASSERT_TRUE(opened.ok()) << c.name;
    // Both roads keep every table: the selective one keeps the main part's bytes, the full one
    // writes the text box's tables back from the model.
    for (const bool full_road : {false, true}) {
      SaveOptions options;
      options.full_road_only = full_road;
      auto saved = save_document(**opened, options);
      ASSERT_TRUE(saved.ok()) << c.name;
      // The archive is read and its tables counted before the saved bytes are moved into the
      // second opening.
      const auto parts = opc::read_zip_container(saved.value());
      ASSERT_TRUE(parts.ok()) << c.name;
      size_t tables = 0;
      for (const auto& part : parts.value()) {
        // The tables sit in the main part on either road, so the other entries have no bearing on
        // the count.
        if (part.name != "word/document.xml") continue;
        // The closing bracket in the search text matters: "<w:tbl>" matches neither "<w:tblPr>"
        // nor "</w:tbl>", so each table counts once. It also means the count relies on the tag
        // being written with the w prefix and without attributes.
        for (size_t at = part.data().find("<w:tbl>"); at != std::string_view::npos; at = part.data().find("<w:tbl>", at + 1)) {
          ++tables;
        }
      }
      EXPECT_EQ(tables, static_cast<size_t>(c.depth)) << c.name;
      // The same limits are needed again, as the saved package is nested as deeply as the one it
      // came from. This moves the bytes away, so `saved` must not be read afterwards.
      auto reopened = open_document(std::move(saved).value(), limits);
      ASSERT_TRUE(reopened.ok()) << c.name;
      EXPECT_EQ(document_text(document_stories(**reopened)), document_text(document_stories(**opened))) << c.name;
      EXPECT_EQ(body_tables(**reopened), body_tables(**opened)) << c.name;
    }
  }
}

// Identities are keyed by the paragraph's ordinal in document order, counted into tables: "a" is
// 0, "b" in the cell is 1 and "c" is 2. An entry takes effect when the paragraph still has the
// assigned identity, the first string, and then puts back the source identity, the second. Ordinal
// 1 matches and becomes "11111111"; ordinal 2 has "0000000C" where "0000000D" was assigned, so it
// stays.
TEST(DocumentSave, OnlyIdentitiesStillAsAssignedAreRestored) {
  std::vector<docx::BlockContent> blocks = {text_paragraph("a", "0000000A"),
                                            one_cell_table({text_paragraph("b", "0000000B")}),
                                            text_paragraph("c", "0000000C")};
  const SyntheticIdentities identities = {
      {1, {"0000000B", "11111111"}},
      // An edit gave this paragraph another identity since the opening; it keeps that one.
      {2, {"0000000D", "22222222"}},
  };
  // Copying the block copies the shared handle and not the paragraph, which lets the last check
  // tell whether the paragraph was detached.
  const auto untouched = blocks[0];
  restore_source_identities(blocks, identities);
  const auto& cell = std::get<json::Shared<docx::Table>>(blocks[1])->rows[0].cells[0].content;
  const auto& restored = *std::get<json::Shared<docx::Paragraph>>(cell[0]);
  EXPECT_EQ(restored.para_id, "11111111");
  // The restored paragraph is marked as a repeat again, because the identity it gets back is one
  // that another paragraph of the source also had.
  EXPECT_EQ(restored.repeated_para_id, true);
  EXPECT_EQ(std::get<json::Shared<docx::Paragraph>>(blocks[2])->para_id, "0000000C");
  // Ordinal 0 has no entry, so its paragraph must still be the very object held before the call;
  // an equal copy would fail here.
  EXPECT_TRUE(std::get<json::Shared<docx::Paragraph>>(blocks[0])
                  .shares_with(std::get<json::Shared<docx::Paragraph>>(untouched)));
}

// The clock has no millisecond part: "2024-05-01T12:00:00Z" is refused where
// "2024-05-01T12:00:00.000Z" has the form the message asks for. The save fails even though the
// document is empty and unedited.
TEST(DocumentSave, AnInvalidClockIsTheSaveFailure) {
  auto opened = open_document(package_of(""), opc::ParseLimits{});
  ASSERT_TRUE(opened.ok());
  const auto saved = save_document(**opened, SaveOptions{"2024-05-01T12:00:00Z"});
  ASSERT_FALSE(saved.ok());
  // get_if gives null when the error is of another kind, so the assertion after it has to stop the
  // test before the pointer is used.
  const auto* package = std::get_if<engine_error::Package>(&saved.error().kind);
  ASSERT_NE(package, nullptr);
  EXPECT_EQ(opc::package_error_display(package->error),
            "canonical encoding failed: serializer clock must be a UTC ISO-8601 millisecond timestamp");
}


// Adds the r prefix for relationship references and w14 for paragraph identities, both of which
// the stories below use. It starts with a space for the same reason as kNamespaces.
constexpr std::string_view kStoryNamespaces =
    R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
    R"( xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml")";

// Takes finished relationship elements and adds the root that binds their default namespace.
std::string rels_of(const std::string& elements) {
  return R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" + elements +
         "</Relationships>";
}

// `kind` is the last segment of the relationship type, for example "header" or "hyperlink".
// Nothing is escaped: a target with an ampersand must come in as "&amp;", and `extra` is pasted
// after the target's closing quote, so it has to begin with a space.
std::string relationship(const std::string& id, const std::string& kind, const std::string& target,
                         const std::string& extra = "") {
  return "<Relationship Id=\"" + id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
         kind + "\" Target=\"" + target + "\"" + extra + "/>";
}

// Every story the save rewrites, with the formatting, tables, controls, links, marks, notes and
// comments the writers carry.
std::string every_story_package() {
  const std::string ns(kStoryNamespaces);
  // The references in this body must agree with the other parts: rIdLink, rIdH and rIdF with the
  // relationships, footnote 1 with the notes and comment 0 with the comments. The w14:paraId
  // values are distinct across the whole package, so no paragraph is given a fresh identity for a
  // repeat. There are two sections: the paragraph 00000004 closes the first, which has the header,
  // and the final sectPr closes the second, which is landscape and has the footer.
  const std::string body =
      R"(<w:p w14:paraId="00000001"><w:pPr><w:pStyle w:val="Title"/><w:jc w:val="center"/><w:spacing w:before="120" w:after="240"/></w:pPr>)"
      R"(<w:r><w:rPr><w:b/><w:i w:val="0"/><w:u w:val="double"/><w:sz w:val="28"/><w:color w:val="FF0000"/></w:rPr><w:t xml:space="preserve">a "q" </w:t><w:tab/><w:br w:type="page"/></w:r>)"
      R"(<w:hyperlink r:id="rIdLink"><w:r><w:t>link</w:t></w:r></w:hyperlink><w:hyperlink w:anchor="b"><w:r><w:t>inner</w:t></w:r></w:hyperlink>)"
      R"(<w:bookmarkStart w:id="5" w:name="b"/><w:fldSimple w:instr="PAGE"><w:r><w:t>1</w:t></w:r></w:fldSimple><w:bookmarkEnd w:id="5"/>)"
      R"(<w:ins w:id="1" w:author="a" w:date="2024-01-01T00:00:00Z"><w:r><w:t>added</w:t></w:r></w:ins>)"
      R"(<w:commentRangeStart w:id="0"/><w:r><w:t>noted</w:t></w:r><w:commentRangeEnd w:id="0"/><w:r><w:commentReference w:id="0"/></w:r>)"
      R"(<w:r><w:footnoteReference w:id="1"/></w:r></w:p>)"
      R"(<w:tbl><w:tblPr><w:tblW w:w="5000" w:type="pct"/></w:tblPr><w:tblGrid><w:gridCol w:w="100"/></w:tblGrid><w:tr><w:tc><w:tcPr><w:tcW w:w="100" w:type="dxa"/></w:tcPr>)"
      R"(<w:p w14:paraId="00000002"><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)"
      R"(<w:sdt><w:sdtPr><w:alias w:val="A"/><w:tag w:val="t"/><w:id w:val="7"/></w:sdtPr><w:sdtContent><w:p w14:paraId="00000003"><w:r><w:t>in control</w:t></w:r></w:p></w:sdtContent></w:sdt>)"
      R"(<w:p w14:paraId="00000004"><w:pPr><w:sectPr><w:headerReference w:type="default" r:id="rIdH"/><w:pgSz w:w="12240" w:h="15840"/></w:sectPr></w:pPr></w:p>)"
      R"(<w:sectPr><w:footerReference w:type="default" r:id="rIdF"/><w:pgSz w:w="15840" w:h="12240" w:orient="landscape"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="720" w:footer="720" w:gutter="0"/></w:sectPr>)";
  // Holds a separator note with id -1 beside the ordinary note 1, since the comparison looks at
  // footnotes and footnote separators as two members of the model.
  const std::string notes = "<w:footnotes" + ns +
                            R"(><w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>)"
                            R"(<w:footnote w:id="1"><w:p><w:r><w:t>the note</w:t></w:r></w:p></w:footnote></w:footnotes>)";
  const std::string comments = "<w:comments" + ns +
                               R"(><w:comment w:id="0" w:author="A" w:initials="A" w:date="2024-01-01T00:00:00Z">)"
                               R"(<w:p w14:paraId="0000C001"><w:r><w:t>remark</w:t></w:r></w:p></w:comment></w:comments>)";
  const std::string document = "<w:document" + ns + "><w:body>" + body + "</w:body></w:document>";
  const std::string header = "<w:hdr" + ns + R"(><w:p w14:paraId="00000005"><w:r><w:t>head</w:t></w:r></w:p></w:hdr>)";
  const std::string footer = "<w:ftr" + ns + R"(><w:p w14:paraId="00000006"><w:r><w:t>foot</w:t></w:r></w:p></w:ftr>)";
  // Targets are relative to the folder of the main part, so "header1.xml" means the entry
  // word/header1.xml. The link is marked external, as its target is an address and not a part of
  // the package.
  const std::string main_rels =
      rels_of(relationship("rIdLink", "hyperlink", "https://example.com/?a&amp;b", R"( TargetMode="External")") +
              relationship("rIdH", "header", "header1.xml") + relationship("rIdF", "footer", "footer1.xml") +
              relationship("rIdN", "footnotes", "footnotes.xml") + relationship("rIdC", "comments", "comments.xml"));
  const std::vector<opc::ZipEntryInput> entries = {
      {"word/document.xml", document}, {"word/_rels/document.xml.rels", main_rels},
      {"word/header1.xml", header},     {"word/footer1.xml", footer},
      {"word/footnotes.xml", notes},    {"word/comments.xml", comments}};
  return opc::write_zip_package(entries).value();
}

// Removes the members named `keys` at any depth.
void strip_keys(json::Value& value, const std::vector<std::string_view>& keys) {
  // Arrays have no named members of their own, but the objects inside them may; values that are
  // neither array nor object are left alone.
  if (value.is_array()) {
    for (json::Value& item : value.as_array()) strip_keys(item, keys);
  } else if (value.is_object()) {
    // Erasing comes before the descent, so nothing is spent on walking members that are dropped
    // anyway.
    for (const std::string_view key : keys) value.as_object().erase(key);
    for (auto& member : value.as_object()) strip_keys(member.value, keys);
  }
}

// Compares the models as JSON, member by member, after removing what a save is known to change.
// Anything else that the writers lose or alter in the compared members shows up as a difference in
// the text.
TEST(DocumentSave, ASavedPackageReopensToTheSameModel) {
  auto opened = open_document(every_story_package(), opc::ParseLimits{});
  ASSERT_TRUE(opened.ok());
  // The full road: a save without edits gives the package back as it is.
  SaveOptions options;
  options.full_road_only = true;
  auto saved = save_document(**opened, options);
  ASSERT_TRUE(saved.ok());
  auto reopened = open_document(std::move(saved).value(), opc::ParseLimits{});
  ASSERT_TRUE(reopened.ok());
  // What a save writes otherwise than it read: the rewritten part roots declare the ignorable
  // prefixes; the comments gain the durable ids and UTC dates of the companion parts the save
  // adds, and their content an annotation reference run, so comments are compared without it.
  auto model = [&](const OpenedDocument& d) {
    json::Value v = docx::whole_document_to_value(d.model.package);
    // The root bindings can occur at several places in the model, so they are removed throughout.
    strip_keys(v, {"customRootBindings"});
    // The first find is used unchecked, so the model must have a "document" member; comments may
    // be absent.
    json::Value* comments = v.as_object().find("document")->as_object().find("comments");
    // The stripping starts at the comments and not at the root. Names such as "content" are used
    // by the body too, and removing them everywhere would leave little of it to compare.
    if (comments) strip_keys(*comments, {"durableId", "dateUtc", "content", "blockContent"});
    return v;
  };
  const json::Value before = model(**opened);
  const json::Value after = model(**reopened);
  // Comparing one member at a time lets a failure name the part of the model that changed. The
  // comments need no entry of their own, as they sit inside "document".
  for (const char* member : {"document", "headerEntries", "footerEntries", "footnotes", "footnoteSeparators"}) {
    const json::Value* a = before.as_object().find(member);
    const json::Value* b = after.as_object().find(member);
    // A member missing from either side stops the test before the pointers are used.
    ASSERT_TRUE(a && b) << member;
    EXPECT_EQ(json::value_to_text(*b), json::value_to_text(*a)) << member;
  }
}

}  // namespace
}  // namespace qmd::document::document_save_test
