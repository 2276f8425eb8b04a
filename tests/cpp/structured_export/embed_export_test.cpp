// Single embeds as inlines: the kinds that stand as unsupported elements with their alternative
// text, references to notes and comments that may not exist, images and where their targets
// are found, and the shape JSON read under the budget.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docx_source/story_source_map.hpp"
#include "export_session/export_session.hpp"
#include "structured_export/embed_fixtures.hpp"

namespace qmd::structured_export::embed_export_test {
namespace {

using structured::DiagnosticCode;
using structured::Inline;
using structured::InlineKind;
using structured::UnsupportedInline;
using testing::EmbedFixture;
using testing::pending;
using Diagnostics = std::vector<std::pair<DiagnosticCode, std::string>>;

// Sends single embeds through an EmbedFixture and checks two results: the inline returned and the
// diagnostics left pending in the fixture's context. The table tests build a new fixture for each
// row, so a notice from one row cannot reach the next, and any session or source part must be set
// before the embed is exported. Pending notices are compared as whole ordered lists of code and
// message, so an extra, missing or reordered notice fails the row. For unsupported kinds the
// expected list is built here from the element name alone.
Diagnostics unsupported_warning(const std::string& element) {
  return {{DiagnosticCode::unsupported_content, "An inline " + element + " is not represented in the export."}};
}

TEST(EmbedExport, KindsWithoutAnInlineOfTheirOwnNameTheirElement) {
  struct Case {
    std::string name;
    std::string kind;
    crdt::ValueMap attributes;
    InlineKind expected;
  };
  // Valid JSON with its title right at the front, followed by 1,100,000 characters of padding. Its
  // row expects no alternative text, so an oversized string must be dropped whole and not read up
  // to the limit.
  const std::string big_shape = "{\"title\":\"big\",\"pad\":\"" + std::string(1'100'000, 'x') + "\"}";
  // The shape rows fix a search order of description, title, name. A description of 3 is not a
  // string and is passed over, giving "T" before "N"; an empty description ends the search, so the
  // title "T" is not used. A text body turns the element into wps:txbx only when its content array
  // has an entry. Empty values differ by kind: an empty chart title is expected as "", empty math
  // text as {}. A numeric title of 12.0 becomes "12", without a decimal part.
  const Case cases[] = {
      {"math block", "math", {{"display", "block"}, {"plainText", "x+1"}}, UnsupportedInline{"m:oMathPara", "x+1"}},
      {"math inline, empty text", "math", {{"display", "inline"}, {"plainText", ""}}, UnsupportedInline{"m:oMath", {}}},
      {"math without display", "math", {}, UnsupportedInline{"m:oMath", {}}},
      {"chart, empty title", "chart", {{"title", ""}}, UnsupportedInline{"c:chart", ""}},
      {"chart, numeric title", "chart", {{"title", 12.0}}, UnsupportedInline{"c:chart", "12"}},
      {"chart, no title", "chart", {{"title", nullptr}}, UnsupportedInline{"c:chart", {}}},
      {"horizontal rule", "horizontalRule", {{"rule", "x"}}, UnsupportedInline{"v:rect", {}}},
      {"unknown kind", "embed", {{"alt", "a"}}, UnsupportedInline{"embed", {}}},
      {"shape, not JSON", "shape", {{"shapeJson", "{\"title\":"}}, UnsupportedInline{"wps:wsp", {}}},
      {"shape, not a string", "shape", {{"shapeJson", crdt::ValueMap{{"title", "t"}}}},
       UnsupportedInline{"wps:wsp", {}}},
      {"shape, text box", "shape", {{"shapeJson", R"({"name":"n","textBody":{"content":[{}]}})"}},
       UnsupportedInline{"wps:txbx", "n"}},
      {"shape, empty text body", "shape", {{"shapeJson", R"({"textBody":{"content":[]}})"}},
       UnsupportedInline{"wps:wsp", {}}},
      {"shape, empty description ends the search", "shape", {{"shapeJson", R"({"description":"","title":"T"})"}},
       UnsupportedInline{"wps:wsp", {}}},
      {"shape, description not a string", "shape", {{"shapeJson", R"({"description":3,"title":"T","name":"N"})"}},
       UnsupportedInline{"wps:wsp", "T"}},
      {"shape, repeated key keeps the last", "shape", {{"shapeJson", R"({"title":"a","title":"b"})"}},
       UnsupportedInline{"wps:wsp", "b"}},
      {"shape, an array", "shape", {{"shapeJson", R"([{"title":"a"}])"}}, UnsupportedInline{"wps:wsp", {}}},
      {"shape, beyond the read budget", "shape", {{"shapeJson", big_shape}}, UnsupportedInline{"wps:wsp", {}}},
  };
  for (const Case& c : cases) {
    ExportOptions options;
    // Every other shape string in the table is well under 1000 characters, so this limit affects
    // big_shape alone.
    options.max_bytes = 1000;
    EmbedFixture f(options);
    const Inline out = f.embed(c.kind, c.attributes);
    EXPECT_EQ(out.content, c.expected) << c.name;
    // The warning's element is read out of the expected value, so a row states it once. This works
    // only while every row expects an UnsupportedInline.
    EXPECT_EQ(pending(f.ctx), unsupported_warning(structured::alternative_if<UnsupportedInline>(c.expected)->element)) << c.name;
    // Must hold before pending[0] is read. A failure here ends the whole test, leaving later rows
    // unrun.
    ASSERT_EQ(f.ctx.pending.size(), 1u);
    EXPECT_EQ(f.ctx.pending[0].anchor, EmbedFixture::anchor()) << c.name;
  }
}

TEST(EmbedExport, ABreakIsALineBreakWhateverItsAttributesAndKeepsItsBase) {
  EmbedFixture f;
  InlineBase base = EmbedFixture::base();
  // The marks are dereferenced without a check, so the fixture's base has to supply them.
  base.marks->push_back(structured::BoldMark{});
  base.link = structured::Link{"https://example.invalid/", "t"};
  base.revisions.push_back(structured::Revision{structured::RevisionKind::insertion, "1", "A", std::nullopt});
  // Called directly because this test needs its own base, with a mark, a link and a revision
  // added. The page break type is given to show that the result is a line break all the same.
  const Inline out = export_embed(f.ctx, f.state, "break", {{"breakType", "page"}}, base, std::nullopt, {}, 0);
  EXPECT_EQ(out, (Inline{{}, base.anchor, base.marks, base.link, base.revisions,
                         structured::BreakInline{structured::BreakType::line}}));
  // Turning a page break into a line break is silent: no notice is expected.
  EXPECT_TRUE(f.ctx.pending.empty());
}

TEST(EmbedExport, ReferencesNameTheirStoryOnlyWhenTheDocumentHoldsIt) {
  struct Case {
    std::string name;
    std::string kind;
    crdt::ValueMap attributes;
    InlineKind expected;
    Diagnostics diagnostics;
  };
  // Shared ending of the three unresolved messages. The id comes just before it, which is why a
  // missing id leaves "note ," with nothing between.
  const std::string unheld = "which the document does not hold.";
  // Ids are turned into text before the lookup: 2.0 becomes "2" and matches fn:2. When both note
  // ids are given the footnote is taken, although en:5 exists too. A boolean is not accepted as an
  // id, so that row ends as an endnote reference with an empty id. An unresolved reference keeps
  // its id and loses only the story name.
  const Case cases[] = {
      {"footnote wins over endnote", "noteRef", {{"footnoteRefId", 2.0}, {"endnoteRefId", "5"}},
       structured::NoteReferenceInline{structured::NoteKind::footnote, "2", "fn:2"}, {}},
      {"endnote", "noteRef", {{"endnoteRefId", int64_t{5}}},
       structured::NoteReferenceInline{structured::NoteKind::endnote, "5", "en:5"}, {}},
      {"note not held", "noteRef", {{"footnoteRefId", "9"}},
       structured::NoteReferenceInline{structured::NoteKind::footnote, "9", std::nullopt},
       {{DiagnosticCode::unresolved_reference, "The note reference names note 9, " + unheld}}},
      {"no note id", "noteRef", {{"footnoteRefId", true}},
       structured::NoteReferenceInline{structured::NoteKind::endnote, "", std::nullopt},
       {{DiagnosticCode::unresolved_reference, "The note reference names note , " + unheld}}},
      {"known comment", "field", {{"modelKind", "commentReference"}, {"commentId", 7.0}},
       structured::CommentReferenceInline{"7", "comment:7"}, {}},
      {"unknown comment", "field", {{"modelKind", "commentReference"}, {"commentId", "8"}},
       structured::CommentReferenceInline{"8", std::nullopt},
       {{DiagnosticCode::unresolved_reference, "The comment reference names comment 8, " + unheld}}},
  };
  for (const Case& c : cases) {
    EmbedFixture f;
    // The two lists disagree about comments on purpose. Comment 7 resolves although comment:7 is
    // not among the stories, and comment 8 does not although comment:8 is, so comments must be
    // looked up in comment_ids and notes in existing_stories.
    f.ctx.existing_stories = {"body", "fn:2", "en:5", "comment:8"};
    f.ctx.comment_ids = {"7"};
    EXPECT_EQ(f.embed(c.kind, c.attributes).content, c.expected) << c.name;
    EXPECT_EQ(pending(f.ctx), c.diagnostics) << c.name;
  }
}

TEST(EmbedExport, ImagesFindTheirTargetInTheSourcePartsRelationships) {
  auto sources = std::make_shared<source::StorySourceMap>();
  // The flag decides which field receives the target: false puts it in the internal part path,
  // true in the external address. The other field stays empty.
  sources->part_relationships["word/document.xml"] = {
      {"rIdIn", source::SourceRelationship{"word/media/image1.png", false}},
      {"rIdOut", source::SourceRelationship{"https://example.invalid/a.png", true}},
  };
  // An empty entry is not the same as none. For this part an unknown id is an unresolved
  // reference, while word/footer1.xml, absent from the table, gives provenance_unavailable.
  sources->part_relationships["word/header1.xml"] = {};
  session::SessionData session;
  session.sources = sources;
  // Its sources are left unset, and the expected notice is the same as for a part absent from the
  // table.
  session::SessionData without_table;

  const std::string omitted = "Image data is not exported; the image is described by its alt text and relationship.";
  struct Case {
    std::string name;
    // A plain pointer, so both sessions are declared before the table and outlive it. Null stands
    // for exporting with no session.
    const session::SessionData* session;
    std::optional<std::string> part;
    crdt::ValueMap attributes;
    structured::ImageInline expected;
    Diagnostics diagnostics;
  };
  // Title replaces alt only when alt is absent: the external row yields "T", while an empty alt
  // yields no text even with a title present. A lookup notice needs an rId, a source part and a
  // session together; if one is missing, the omitted-data notice stands alone. Where both appear,
  // the lookup notice comes first.
  const Case cases[] = {
      {"internal", &session, "word/document.xml", {{"rId", "rIdIn"}, {"alt", "A"}, {"title", "T"}},
       {"A", "rIdIn", "word/media/image1.png", std::nullopt}, {{DiagnosticCode::image_data_omitted, omitted}}},
      {"external", &session, "word/document.xml", {{"rId", "rIdOut"}, {"title", "T"}},
       {"T", "rIdOut", std::nullopt, "https://example.invalid/a.png"}, {{DiagnosticCode::image_data_omitted, omitted}}},
      {"empty alt does not fall back", &session, "word/document.xml", {{"rId", "rIdIn"}, {"alt", ""}, {"title", "T"}},
       {std::nullopt, "rIdIn", "word/media/image1.png", std::nullopt}, {{DiagnosticCode::image_data_omitted, omitted}}},
      {"unknown id", &session, "word/header1.xml", {{"rId", "rId9"}},
       {std::nullopt, "rId9", std::nullopt, std::nullopt},
       {{DiagnosticCode::unresolved_reference, "Part word/header1.xml has no relationship rId9 for this image."},
        {DiagnosticCode::image_data_omitted, omitted}}},
      {"part not in the table", &session, "word/footer1.xml", {{"rId", "rIdIn"}},
       {std::nullopt, "rIdIn", std::nullopt, std::nullopt},
       {{DiagnosticCode::provenance_unavailable,
         "The relationships of part word/footer1.xml are unavailable, so the image's target is unknown."},
        {DiagnosticCode::image_data_omitted, omitted}}},
      {"no table at all", &without_table, "word/document.xml", {{"rId", "rIdIn"}},
       {std::nullopt, "rIdIn", std::nullopt, std::nullopt},
       {{DiagnosticCode::provenance_unavailable,
         "The relationships of part word/document.xml are unavailable, so the image's target is unknown."},
        {DiagnosticCode::image_data_omitted, omitted}}},
      {"no rId", &session, "word/document.xml", {{"alt", "A"}},
       {"A", std::nullopt, std::nullopt, std::nullopt}, {{DiagnosticCode::image_data_omitted, omitted}}},
      {"no source part", &session, std::nullopt, {{"rId", "rIdIn"}},
       {std::nullopt, "rIdIn", std::nullopt, std::nullopt}, {{DiagnosticCode::image_data_omitted, omitted}}},
      {"no session", nullptr, "word/document.xml", {{"rId", "rIdIn"}},
       {std::nullopt, "rIdIn", std::nullopt, std::nullopt}, {{DiagnosticCode::image_data_omitted, omitted}}},
  };
  for (const Case& c : cases) {
    EmbedFixture f({}, c.session);
    // A null pointer is how the state says there is no source part; it is set before the embed is
    // exported, since the lookup depends on it.
    f.state.source_part = c.part ? std::make_shared<const std::string>(*c.part) : nullptr;
    EXPECT_EQ(f.embed("image", c.attributes).content, InlineKind{c.expected}) << c.name;
    EXPECT_EQ(pending(f.ctx), c.diagnostics) << c.name;
  }
}

}  // namespace
}  // namespace qmd::structured_export::embed_export_test
