// The exact compact texts of the document-level records with every member present: watermarks,
// notes, headers and footers, comments, sections, the two shapes of the body and the font table.
// One table per family, a row per record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docx_model/document_body_json.hpp"
#include "docx_model/font_table_json.hpp"
#include "docx_model/notes_headers_json.hpp"
#include "docx_model/parsed_document_json.hpp"
#include "docx_model/watermark_json.hpp"
#include "support/golden_texts.hpp"
#include "support/made_record.hpp"

namespace qmd::docx::document_golden_texts_test {

using qmd::testing::made;

namespace {

using testing::expect_golden_texts;
using testing::golden;
using testing::golden_written;

// A default Paragraph writes as {"type":"paragraph","content":[]}, so each row that borrows this
// list shows that same text under its content key. Changing the paragraph here means editing the
// expected text of each of those rows.
const std::vector<BlockContent> kOneParagraph{BlockContent(Paragraph{})};
// One binding writes as an object with name and value keys, not as a single key named xmlns:w14,
// which keeps a list of bindings in order.
const std::vector<RawAttribute> kBindings{RawAttribute{"xmlns:w14", "urn:w14"}};

// The comment of kMinimalComment: an id and an author.
Comment minimal_comment() {
  // Only two fields are set, so the text shows what a default Comment still writes: status as "",
  // paletteIndex as 0.0, and content and blockContent as empty lists. Unset optional fields such
  // as initials and date leave no key. A change here has to be matched in kMinimalComment.
  Comment comment;
  comment.id = 1;
  comment.author = "A";
  return comment;
}

TEST(DocumentGoldenTexts, Watermark) {
  // The kind key has no initializer in either record; the alternative held by the Watermark
  // decides it. Whole numbers held as floating point are written with a fraction, so 54 becomes
  // 54.0 and 914400 becomes 914400.0, while scale stays 0.5.
  expect_golden_texts({
      golden("TextWatermark", Watermark(TextWatermark{"DRAFT", "Arial", "#C0C0C0", true, "diagonal", 54}),
             R"({"kind":"text","text":"DRAFT","font":"Arial","color":"#C0C0C0","semitransparent":true,)"
             R"("layout":"diagonal","fontSize":54.0})"),
      golden("PictureWatermark",
             Watermark(PictureWatermark{"rId3", "word/media/image1.png", "image/png", "data:image/png;base64,QUJD",
                                        0.5, true, 914400, 457200}),
             R"({"kind":"picture","relId":"rId3","mediaPath":"word/media/image1.png","contentType":"image/png",)"
             R"("dataUrl":"data:image/png;base64,QUJD","scale":0.5,"washout":true,"widthEmu":914400.0,)"
             R"("heightEmu":457200.0})"),
  });
}

TEST(DocumentGoldenTexts, NotesHeaders) {
  // Two kinds of number meet in the Note row: id 2 is written as 2.0, but sourceOrdinal 4 as plain
  // 4. The HeaderFooter row gives its picture only scale and washout, so relId, mediaPath,
  // contentType and dataUrl leave no key, while washout is written although it is false.
  expect_golden_texts({
      golden("Note", Note{"endnote", 2, "continuationNotice", kOneParagraph, kBindings, "<w:endnote/>", 4},
             R"({"type":"endnote","id":2.0,"noteType":"continuationNotice",)"
             R"("content":[{"type":"paragraph","content":[]}],)"
             R"("customRootBindings":[{"name":"xmlns:w14","value":"urn:w14"}],"verbatimXml":"<w:endnote/>",)"
             R"("sourceOrdinal":4})"),
      golden("HeaderFooter",
             HeaderFooter{"header", "first", kOneParagraph, kBindings,
                          Watermark(PictureWatermark{.scale = 2, .washout = false})},
             R"({"type":"header","hdrFtrType":"first","content":[{"type":"paragraph","content":[]}],)"
             R"("customRootBindings":[{"name":"xmlns:w14","value":"urn:w14"}],)"
             R"("watermark":{"kind":"picture","scale":2.0,"washout":false}})"),
  });
}

// Builds a SectionProperties in one expression, so the constants below can be const. The parameter
// is a plain function pointer, which a lambda converts to only when it captures nothing.
SectionProperties section_with(void (*set)(SectionProperties&)) {
  // Starts from defaults, so only the properties touched by the callback reach the text; an
  // untouched record writes as {}.
  SectionProperties s;
  set(s);
  return s;
}

// Orientation is the only property set, hence {"orientation":"portrait"} in the two section rows.
const SectionProperties kPortrait = section_with([](SectionProperties& s) { s.orientation = "portrait"; });
// A gutter of zero is a value, not an absence: it writes as {"gutter":0.0}, where a section
// without the property writes {}. A writer that dropped zeros would fail the two body rows.
const SectionProperties kNoGutter = section_with([](SectionProperties& s) { s.gutter = 0; });
// Spliced into the expected text of both body rows, between a literal ending in "comments":[ and
// the closing "]}". It must stay the exact text of minimal_comment(), including the key order.
const std::string kMinimalComment =
    R"({"id":1.0,"author":"A","content":[],"status":"","paletteIndex":0.0,"blockContent":[]})";

TEST(DocumentGoldenTexts, DocumentBody) {
  // The two body records differ in their sections. A ParsedDocumentBody section carries
  // contentStart and contentEnd, written as the plain integers 0 and 1, and points into the shared
  // content; a DocumentBody section holds its own list of blocks. The remaining keys have the same
  // text in both, and an absent section id is left out.
  expect_golden_texts({
      golden("Comment",
             made<Comment>([&](Comment& r) {
               // Comment ids are floating point in the text: 3 is written as 3.0, and parent_id
               // below as 1.0.
               r.id = 3;
               r.author = "Ann";
               r.initials = "AB";
               // Differs from date_utc by an hour on purpose of the check: if the two keys were
               // swapped, the text would change. Both are carried as strings and written
               // unchanged.
               r.date = "2024-01-01T10:00:00Z";
               r.content = {Paragraph{}};
               r.parent_id = 1;
               // Written as its own boolean next to the status string; neither is derived from the
               // other in this text.
               r.done = true;
               r.status = "resolved";
               r.author_id = "S::ann@example.org";
               // Held as a string, so the leading zero and the letter case come out as given.
               r.durable_id = "0A1B2C3D";
               r.para_id = "11223344";
               r.date_utc = "2024-01-01T09:00:00Z";
               r.palette_index = 2;
               // A table here and a paragraph in content make the two lists distinguishable, so
               // writing one under the key of the other would show. The default Table writes as
               // {"type":"table","rows":[]}.
               r.block_content = {BlockContent(Table{})};
             }),
             R"({"id":3.0,"author":"Ann","initials":"AB","date":"2024-01-01T10:00:00Z",)"
             R"("content":[{"type":"paragraph","content":[]}],"parentId":1.0,"done":true,"status":"resolved",)"
             R"("authorId":"S::ann@example.org","durableId":"0A1B2C3D","paraId":"11223344",)"
             R"("dateUtc":"2024-01-01T09:00:00Z","paletteIndex":2.0,"blockContent":[{"type":"table","rows":[]}]})"),
      golden("SectionContentRange", SectionContentRange{"s1", kPortrait, 0, 2},
             R"({"id":"s1","properties":{"orientation":"portrait"},"contentStart":0,"contentEnd":2})"),
      golden("Section", Section{"s2", kPortrait, kOneParagraph},
             R"({"id":"s2","properties":{"orientation":"portrait"},"content":[{"type":"paragraph","content":[]}]})"),
      golden("ParsedDocumentBody",
             ParsedDocumentBody{kOneParagraph, std::vector<SectionContentRange>{{std::nullopt, {}, 0, 1}},
                                kNoGutter, kBindings,
                                std::vector<Comment>{minimal_comment()}},
             R"({"content":[{"type":"paragraph","content":[]}],)"
             R"("sections":[{"properties":{},"contentStart":0,"contentEnd":1}],)"
             R"("finalSectionProperties":{"gutter":0.0},)"
             R"("customRootBindings":[{"name":"xmlns:w14","value":"urn:w14"}],"comments":[)" +
                 kMinimalComment + "]}"),
      golden("DocumentBody",
             DocumentBody{kOneParagraph, std::vector<Section>{{std::nullopt, {}, kOneParagraph}},
                          kNoGutter, kBindings, std::vector<Comment>{minimal_comment()}},
             R"({"content":[{"type":"paragraph","content":[]}],)"
             R"("sections":[{"properties":{},"content":[{"type":"paragraph","content":[]}]}],)"
             R"("finalSectionProperties":{"gutter":0.0},)"
             R"("customRootBindings":[{"name":"xmlns:w14","value":"urn:w14"}],"comments":[)" +
                 kMinimalComment + "]}"),
  });
}

TEST(DocumentGoldenTexts, FontTable) {
  // With only rel_id set, the reference writes as {"relId":"rId1"}. The first row below sets the
  // other two members as well and so shows their keys and places.
  const EmbeddedFontReference embedded{.rel_id = "rId1"};
  expect_golden_texts({
      golden("EmbeddedFontReference", EmbeddedFontReference{"rId1", "{ABCD-EF}", true},
             R"({"relId":"rId1","fontKey":"{ABCD-EF}","subsetted":true})"),
      golden("FontTableEntry",
             made<FontTableEntry>([&](FontTableEntry& r) {
               // The assignments run in the same order as the expected keys, which makes the row
               // easy to check by eye, but the order of the text does not come from them.
               r.name = "Cambria Math";
               r.alt_name = "Cambria";
               r.panose1 = "02040503050406030204";
               // Text rather than a number, so both digits of "00" survive.
               r.charset = "00";
               r.family = "roman";
               r.pitch = "variable";
               // Regular, bold, italic and bold italic get rId1 to rId4 in turn. Four distinct ids
               // make a mix-up between the slots visible in the text.
               r.embed_regular = embedded;
               r.embed_bold = EmbeddedFontReference{.rel_id = "rId2"};
               r.embed_italic = EmbeddedFontReference{.rel_id = "rId3"};
               r.embed_bold_italic = EmbeddedFontReference{.rel_id = "rId4"};
             }),
             R"({"name":"Cambria Math","altName":"Cambria","panose1":"02040503050406030204","charset":"00",)"
             R"("family":"roman","pitch":"variable","embedRegular":{"relId":"rId1"},"embedBold":{"relId":"rId2"},)"
             R"("embedItalic":{"relId":"rId3"},"embedBoldItalic":{"relId":"rId4"}})"),
      golden("FontTable", FontTable{{made<FontTableEntry>([&](FontTableEntry& r) {
        // The smallest entry: with only a name, none of the other members leaves a key, not even
        // an empty one.
        r.name = "Calibri";
      })}}, R"({"fonts":[{"name":"Calibri"}]})"),
  });
}

}  // namespace
}  // namespace qmd::docx::document_golden_texts_test
