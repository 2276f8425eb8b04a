// Header and footer parts written whole from the model, with the VML paragraph of a header's
// watermark, and read back by the package's own header reader.
#include "docx_write/header_footer_parts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx_model/notes_headers_json.hpp"
#include "docx_read/header_footer_reader.hpp"
#include "docx_write/body_block_writer.hpp"
#include "docx_write/story_part_writers.hpp"
#include "opc/media.hpp"
#include "opc/part_names.hpp"
#include "opc/relationships.hpp"
#include "support/content_writer_fixtures.hpp"
#include "support/outside_xml_reader.hpp"
#include "support/package_entries.hpp"
#include "support/story_reader_state.hpp"

namespace qmd::docx::header_footer_parts_test {
namespace {

using testing::package_entry;

// Relationships part of word/document.xml, the main part of the round-trip packages below. Tests
// whose main part is word/main.xml pass their own name instead.
constexpr std::string_view kMainRels = "word/_rels/document.xml.rels";

std::string error_text(const opc::PackageError& e) { return opc::package_error_display(e); }

// One entry for a RelationshipIndex. The id goes in twice, as the key and inside the record, and a
// mode left out stands for a relationship that states no target mode.
std::pair<std::string, opc::Relationship> rel(std::string id, std::string_view type, std::string target,
                                              std::optional<opc::TargetMode> mode = std::nullopt) {
  return {id, opc::Relationship{id, std::string(type), std::move(target), mode}};
}

// A header or footer record with just the fields a test cares about. With no content given, the
// writer has to supply the paragraph itself.
HeaderFooter story(std::string type, std::optional<Watermark> watermark = std::nullopt,
                   std::vector<BlockContent> content = {}) {
  HeaderFooter h;
  h.type = std::move(type);
  h.watermark = std::move(watermark);
  h.content = std::move(content);
  return h;
}

// The values are given by position, so they must follow the field order of TextWatermark. The font
// size at the end stays absent, which the writer draws as 1pt.
TextWatermark text_mark(std::string text, std::string layout = "horizontal") {
  return TextWatermark{std::move(text), "Calibri", "silver", false, std::move(layout), std::nullopt};
}

// Width and height stay unset, so a test that does not set them gets the writer's default size. An
// absent or empty relationship id makes a watermark that draws nothing.
PictureWatermark picture_mark(std::optional<std::string> rel_id, double scale = 1) {
  PictureWatermark p;
  p.rel_id = std::move(rel_id);
  p.scale = scale;
  return p;
}

docx::Run text_run(std::string text) {
  docx::Run r;
  r.content.push_back(TextItem{std::move(text), std::nullopt});
  return r;
}

// Each call takes a fresh context, so one write cannot influence the next. A failure comes back as
// text, which then shows up in the comparison instead of stopping the test.
std::string written(const HeaderFooter& record) {
  SerializerContext ctx = testing::fresh_context();
  auto part = write_header_footer_part(record, ctx);
  return part.ok() ? *part : "write failed: " + error_text(part.error());
}

// The expected part around a given body. The attributes follow the fixed namespace declarations
// directly, so a caller has to begin them with a space.
std::string part_frame(std::string_view root, std::string_view attributes, std::string_view body) {
  return std::string(kXmlDeclaration) + "\n<" + std::string(root) + " " + story_root_declarations() +
         std::string(attributes) + ">" + std::string(body) + "</" + std::string(root) + ">";
}

// The text between "width:" and ";z-index" of the watermark shape's style.
std::string shape_size(const std::string& part) {
  // The search starts at margin-top because the bare word width could match elsewhere, and 19 is
  // the length of the searched text. For DRAFT the result is "130pt;height:65pt", with the
  // rotation after it when there is one.
  const size_t from = part.find("margin-top:0;width:");
  const size_t to = part.find(";z-index", from);
  // Without this check a part that draws no shape would reach substr with npos and throw, instead
  // of failing the comparison with a readable value.
  if (from == std::string::npos || to == std::string::npos) return "<no shape>";
  return part.substr(from + 19, to - from - 19);
}

TEST(HeaderFooterPart, FramesRootsAndBindings) {
  // A record without blocks still gets one empty paragraph, since a header or footer needs at
  // least one block in it.
  EXPECT_EQ(written(story("header")), part_frame("w:hdr", "", "<w:p><w:pPr/></w:p>"));
  // The type is compared exactly: "header" alone gives the w:hdr root here, and the capital letter
  // already turns the record into a footer.
  EXPECT_EQ(written(story("Header")), part_frame("w:ftr", "", "<w:p><w:pPr/></w:p>"));
  EXPECT_EQ(written(story("footer")), part_frame("w:ftr", "", "<w:p><w:pPr/></w:p>"));

  HeaderFooter bound = story("header");
  // Bindings of the record are written after the fixed declarations in their own order, with the
  // ampersand of the value escaped.
  bound.custom_root_bindings = {{"xmlns:x", "urn:x"}, {"x:a", "1&2"}};
  EXPECT_EQ(written(bound), part_frame("w:hdr", " xmlns:x=\"urn:x\" x:a=\"1&amp;2\"", "<w:p><w:pPr/></w:p>"));
  // The record's mc:Ignorable is not copied as it stands. Its prefix x is put behind the writer's
  // own eight prefixes in one attribute, because XML forbids the same attribute twice in a start
  // tag.
  bound.custom_root_bindings.push_back({"mc:Ignorable", "x"});
  EXPECT_EQ(written(bound), part_frame("w:hdr",
                                       " xmlns:x=\"urn:x\" x:a=\"1&amp;2\" mc:Ignorable=\"w14 w15 w16se w16cid w16 "
                                       "w16cex w16sdtdh wp14 x\"",
                                       "<w:p><w:pPr/></w:p>"));

  // A picture watermark without a relationship id draws nothing; the blocks stand alone.
  for (const auto& id : {std::optional<std::string>(), std::optional<std::string>("")}) {
    // An absent id and an empty one must behave alike: neither leaves a shape, and the default
    // paragraph appears as if there were no watermark.
    EXPECT_EQ(written(story("header", Watermark(picture_mark(id)))), part_frame("w:hdr", "", "<w:p><w:pPr/></w:p>"));
  }
  Paragraph p;
  p.para_id = "1A2B3C4D";
  // Once the record has a block of its own, no default paragraph is added. The missing w:pPr tells
  // the two apart.
  EXPECT_EQ(written(story("header", Watermark(picture_mark(std::nullopt)), {BlockContent(p)})),
            part_frame("w:hdr", "", "<w:p w14:paraId=\"1A2B3C4D\"></w:p>"));
  // Nor does it take the place of a paragraph of empty runs, which is then written as it is.
  p.content.push_back(ParagraphContentItem(InlineNode(docx::Run{})));
  SerializerContext ctx = testing::fresh_context();
  // The expected body comes from the body writer itself, so this checks that the paragraph passes
  // through unchanged, whatever markup an empty run has.
  EXPECT_EQ(written(story("header", Watermark(picture_mark(std::nullopt)), {BlockContent(p)})),
            part_frame("w:hdr", "", write_body_blocks(BlockContent(p), ctx).value()));
}

TEST(Watermark, TextParagraphWhole) {
  // Diagonal layout adds the rotation to the style and semitransparent adds the v:fill element.
  // The width follows from the text: 5 units of 26pt make 130pt, and the height is half of that.
  TextWatermark mark = text_mark("DRAFT", "diagonal");
  mark.semitransparent = true;
  EXPECT_EQ(
      write_watermark_paragraph(Watermark(mark)),
      "<w:p><w:r><w:rPr><w:noProof/></w:rPr><w:pict>"
      "<v:shapetype id=\"_x0000_t136\" coordsize=\"21600,21600\" o:spt=\"136\" adj=\"10800\" "
      "path=\"m@7,l@8,m@5,21600l@6,21600e\"><v:formulas><v:f eqn=\"sum #0 0 10800\"/><v:f eqn=\"prod #0 2 1\"/>"
      "<v:f eqn=\"sum 21600 0 @1\"/><v:f eqn=\"sum 0 0 @2\"/><v:f eqn=\"sum 21600 0 @3\"/><v:f eqn=\"if @0 @3 0\"/>"
      "<v:f eqn=\"if @0 21600 @1\"/><v:f eqn=\"if @0 0 @2\"/><v:f eqn=\"if @0 @4 21600\"/><v:f eqn=\"mid @5 @6\"/>"
      "<v:f eqn=\"mid @8 @5\"/><v:f eqn=\"mid @7 @8\"/><v:f eqn=\"mid @6 @7\"/><v:f eqn=\"sum @6 0 @5\"/>"
      "</v:formulas><v:path textpathok=\"t\" o:connecttype=\"custom\" o:connectlocs=\"@9,0;@10,10800;@9,21600;"
      "@11,10800\" o:connectangles=\"270,180,90,0\"/><v:textpath on=\"t\" fitshape=\"t\"/><v:handles>"
      "<v:h position=\"#0,bottomRight\" xrange=\"6629,14971\"/></v:handles>"
      "<o:lock v:ext=\"edit\" text=\"t\" shapetype=\"t\"/></v:shapetype>"
      "<v:shape id=\"PowerPlusWaterMarkObject1\" o:spid=\"_x0000_s2049\" type=\"#_x0000_t136\" "
      "style=\"position:absolute;margin-left:0;margin-top:0;width:130pt;height:65pt;rotation:315;"
      "z-index:-251658240;mso-position-horizontal:center;mso-position-horizontal-relative:margin;"
      "mso-position-vertical:center;mso-position-vertical-relative:margin\" o:allowincell=\"f\" "
      "fillcolor=\"silver\" stroked=\"f\"><v:fill opacity=\".5\"/>"
      "<v:textpath style=\"font-family:&quot;Calibri&quot;;font-size:1pt\" string=\"DRAFT\"/></v:shape>"
      "</w:pict></w:r></w:p>");
}

// The width is 26pt for each UTF-16 unit of the trimmed text, held between 120pt and 468pt, and
// the height is half the width. Forty letters would need 1040pt and are capped at 468pt by 234pt.
TEST(Watermark, TextSizesLayoutsAndStyles) {
  struct Case {
    std::string text;
    std::string layout;
    std::string size;  // "{width}pt;height:{height}pt" and the rotation
  };
  // The cases sit on the edges of that rule. Three emoji count as 6 units and give 156pt, while
  // the byte order mark, the ideographic space and the no-break space are trimmed away and leave
  // the 5 units of ABCDE.
  const Case cases[] = {
      {"DRAFT", "horizontal", "130pt;height:65pt"},
      {"ABCDEFGHIJKLMNOPQR", "horizontal", "468pt;height:234pt"},       // 18 units: 468 stays
      {std::string(40, 'x'), "horizontal", "468pt;height:234pt"},       // capped
      {"  A  ", "horizontal", "120pt;height:60pt"},                     // 1 unit after the trim
      {"    ", "horizontal", "120pt;height:60pt"},                      // no letters count as 1
      {"ABCD", "horizontal", "120pt;height:60pt"},                      // 104 is raised to 120
      {"\xEF\xBB\xBF\xE3\x80\x80" "ABCDE\xC2\xA0", "horizontal", "130pt;height:65pt"},  // BOM, U+3000, U+00A0
      {"\xC2\x85" "ABCD", "horizontal", "130pt;height:65pt"},            // U+0085 is a letter here
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "horizontal", "156pt;height:78pt"},  // 2 units each
      {"A B C", "horizontal", "130pt;height:65pt"},                     // inner spaces count
      {"DRAFT", "diagonal", "130pt;height:65pt;rotation:315"},
      {"DRAFT", "Diagonal", "130pt;height:65pt"},
  };
  // Trimming affects the measure alone, so the string attribute must still hold the outer spaces.
  // These marks are not semitransparent, and so no fill element may appear.
  for (const Case& c : cases) {
    const std::string paragraph = write_watermark_paragraph(Watermark(text_mark(c.text, c.layout)));
    EXPECT_EQ(shape_size(paragraph), c.size) << c.text;
    EXPECT_NE(paragraph.find("string=\"" + c.text + "\""), std::string::npos) << "the text is written untrimmed";
    EXPECT_EQ(paragraph.find("<v:fill"), std::string::npos);
  }
  // The style is an attribute that holds a quoted font name, so the quotes around the name and
  // those inside it are both written as entities. The given size replaces 1pt, and the colour goes
  // out as it is.
  TextWatermark sized = text_mark("A<B>");
  sized.font = "Times \"New\"";
  sized.font_size = 36.5;
  sized.color = "#C0C0C0";
  const std::string paragraph = write_watermark_paragraph(Watermark(sized));
  EXPECT_NE(paragraph.find("style=\"font-family:&quot;Times &quot;New&quot;&quot;;font-size:36.5pt\" "
                           "string=\"A&lt;B&gt;\""),
            std::string::npos);
  EXPECT_NE(paragraph.find("fillcolor=\"#C0C0C0\""), std::string::npos);
}

TEST(Watermark, PictureParagraphWholeAndSizes) {
  // 1270000 EMU at 12700 to the point are 100pt, and the scale of 0.5 makes 50pt. The height is
  // not set and so takes the width.
  PictureWatermark mark = picture_mark("rId7", 0.5);
  mark.width_emu = 1270000;  // 100 pt
  // Washout shows up as the gain and blacklevel attributes of the image data. The cases further
  // down leave it off and expect the element to close right after the title.
  mark.washout = true;
  EXPECT_EQ(write_watermark_paragraph(Watermark(mark)),
            "<w:p><w:r><w:rPr><w:noProof/></w:rPr><w:pict>"
            "<v:shapetype id=\"_x0000_t75\" coordsize=\"21600,21600\" o:spt=\"75\" o:preferrelative=\"t\" "
            "path=\"m@4@5l@4@11@9@11@9@5xe\" filled=\"f\" stroked=\"f\"><v:stroke joinstyle=\"miter\"/><v:formulas>"
            "<v:f eqn=\"if lineDrawn pixelLineWidth 0\"/><v:f eqn=\"sum @0 1 0\"/><v:f eqn=\"sum 0 0 @1\"/>"
            "<v:f eqn=\"prod @2 1 2\"/><v:f eqn=\"prod @3 21600 pixelWidth\"/><v:f eqn=\"prod @3 21600 pixelHeight\"/>"
            "<v:f eqn=\"sum @0 0 1\"/><v:f eqn=\"prod @6 1 2\"/><v:f eqn=\"prod @7 21600 pixelWidth\"/>"
            "<v:f eqn=\"sum @8 21600 0\"/><v:f eqn=\"prod @7 21600 pixelHeight\"/><v:f eqn=\"sum @10 21600 0\"/>"
            "</v:formulas><v:path o:extrusionok=\"f\" gradientshapeok=\"t\" o:connecttype=\"rect\"/>"
            "<o:lock v:ext=\"edit\" aspectratio=\"t\"/></v:shapetype>"
            "<v:shape id=\"WordPictureWatermark1\" o:spid=\"_x0000_s2050\" type=\"#_x0000_t75\" "
            "style=\"position:absolute;margin-left:0;margin-top:0;width:50pt;height:50pt;z-index:-251657216;"
            "mso-position-horizontal:center;mso-position-horizontal-relative:margin;mso-position-vertical:center;"
            "mso-position-vertical-relative:margin\" o:allowincell=\"f\">"
            "<v:imagedata r:id=\"rId7\" o:title=\"watermark\" gain=\"19661f\" blacklevel=\"22938f\"/></v:shape>"
            "</w:pict></w:r></w:p>");

  struct Case {
    double scale;
    std::optional<double> width_emu;
    std::optional<double> height_emu;
    std::string size;
  };
  // Without a width the shape is 311.4pt wide, and a scale of 0 does not shrink it to nothing. A
  // given height is kept on its own, 635000 EMU being 50pt, and a scale of 2 doubles both sides.
  const Case cases[] = {
      {0, std::nullopt, std::nullopt, "311.4pt;height:311.4pt"},
      {1, std::nullopt, 635000, "311.4pt;height:50pt"},
      {2, 1270000, 635000, "200pt;height:100pt"},
      {0.5, 1270000, std::nullopt, "50pt;height:50pt"},
  };
  for (const Case& c : cases) {
    PictureWatermark p = picture_mark("rId1", c.scale);
    p.width_emu = c.width_emu;
    p.height_emu = c.height_emu;
    const std::string paragraph = write_watermark_paragraph(Watermark(p));
    EXPECT_EQ(shape_size(paragraph), c.size);
    EXPECT_NE(paragraph.find("<v:imagedata r:id=\"rId1\" o:title=\"watermark\"/>"), std::string::npos);
  }
}

TEST(HeaderFooterParts, EntriesReachTheirParts) {
  // The package has header1 and footer9 but no header2, so the same call has to replace existing
  // parts and add a new one.
  std::vector<opc::PackageEntry> source = {package_entry("word/main.xml", "<w:document/>"),
                                           package_entry("word/header1.xml", "old"),
                                           package_entry("word/footer9.xml", "old")};
  // Beside the usable targets stand an external one and an empty one. Neither names a part in the
  // package, so their entries are skipped without an error.
  const RelationshipIndex relationships({
      rel("rH1", kHeaderRelationshipType, "HEADER1.XML"),
      rel("rH2", kHeaderRelationshipType, "/word/header2.xml", opc::TargetMode::Internal),
      rel("rHx", kHeaderRelationshipType, "http://example.com/h.xml", opc::TargetMode::External),
      rel("rHe", kHeaderRelationshipType, ""),
      rel("rF1", kFooterRelationshipType, "footer9.xml"),
  });
  // Six entries but two writes: rH1 and rH2 are the ones that pass. The watermark in the first
  // lets the check tell its text from that of the second.
  const HeaderFooterEntries headers = {
      {"rH1", story("header", Watermark(text_mark("A")))},
      {"rF1", story("header")},       // a footer relationship: skipped for a header entry
      {"rMissing", story("header")},  // no relationship
      {"rH2", story("header")},
      {"rHx", story("header")},
      {"rHe", story("header")},
  };
  // The first entry names a header relationship and is skipped for a footer. Were it not, it would
  // overwrite header1 with a footer root.
  const HeaderFooterEntries footers = {{"rH1", story("footer")}, {"rF1", story("footer")}};
  OutputPartTable table(source, "word/main.xml", "word/_rels/main.xml.rels");
  SerializerContext ctx = testing::fresh_context();
  ASSERT_TRUE(write_header_footer_parts(headers, footers, relationships, table, ctx).ok());
  // A target in capitals writes the part the open read, under its own name.
  EXPECT_EQ(*table.find_part("word/header1.xml"), written(headers[0].second));
  EXPECT_EQ(*table.find_part("word/header2.xml"), written(story("header")));
  EXPECT_EQ(*table.find_part("word/footer9.xml"), written(story("footer")));
  // Replaced parts keep their place in the package order, and the new part goes to the end.
  EXPECT_EQ(table.part_names(), (std::vector<std::string_view>{"word/main.xml", "word/header1.xml",
                                                                "word/footer9.xml", "word/header2.xml"}));

  // An unsafe target fails the step before any part is stored.
  const RelationshipIndex unsafe({rel("rH1", kHeaderRelationshipType, "header1.xml"),
                                  rel("rBad", kFooterRelationshipType, "../../x.xml")});
  // A second table over the same source starts from the old texts again, so the writes above
  // cannot hide a store made here.
  OutputPartTable second(source, "word/main.xml", "word/_rels/main.xml.rels");
  // The header entry rH1 is good and comes before the bad footer, so header1 would already be
  // changed if targets were resolved one by one while storing. From word/, the second step up
  // leaves the package root.
  const auto failed = write_header_footer_parts(headers, {{"rBad", story("footer")}}, unsafe, second, ctx);
  ASSERT_FALSE(failed.ok());
  // The error of the target resolution is handed on as it is, so a caller sees the same message as
  // from the resolver.
  EXPECT_EQ(error_text(failed.error()), error_text(opc::resolve_part_target("word/main.xml", "../../x.xml").error()));
  EXPECT_EQ(*second.find_part("word/header1.xml"), "old");
}

// A story is written only over a part the package has as a story of its kind, or a new one;
// anything else refuses the save, naming the part, with nothing stored.
TEST(HeaderFooterParts, TargetsOfAnotherKindAreRefused) {
  // The content type that marks an existing part as a header. Only header1 has it by an override;
  // settings.xml falls back to the type of its extension, which is not enough to be written over.
  const std::string header_type = "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml";
  const std::string types =
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/word/header1.xml\" ContentType=\"" + header_type + "\"/>"
      "<Override PartName=\"/word/styles.xml\" ContentType=\"styles\"/></Types>";
  std::vector<opc::PackageEntry> source = {
      package_entry("[Content_Types].xml", types),      package_entry("word/document.xml", "<w:document/>"),
      package_entry("word/_rels/document.xml.rels", ""), package_entry("word/header1.xml", "old"),
      package_entry("word/styles.xml", "old"),           package_entry("word/settings.xml", "old"),
      package_entry("_rels/.rels", "")};
  // One save with a single entry "r", given as a header or a footer. Further relationships are
  // there to claim the same target.
  struct Case {
    std::vector<std::pair<std::string, opc::Relationship>> relationships;
    bool footer;
    std::string refused;  // empty: written
  };
  // Targets match parts without regard to case, and a refusal names the part as the package spells
  // it. In the last case the part is new, but a relationship of another type points to it too, so
  // a header written there would also be read as something else.
  const Case cases[] = {
      {{rel("r", kHeaderRelationshipType, "Header1.xml")}, false, ""},
      {{rel("r", kHeaderRelationshipType, "new.xml")}, false, ""},
      {{rel("r", kHeaderRelationshipType, "Document.xml")}, false, "word/document.xml"},
      {{rel("r", kHeaderRelationshipType, "_RELS/document.xml.rels")}, false, "word/_rels/document.xml.rels"},
      {{rel("r", kHeaderRelationshipType, "../_RELS/.rels")}, false, "_rels/.rels"},
      {{rel("r", kHeaderRelationshipType, "../[content_types].xml")}, false, "[Content_Types].xml"},
      {{rel("r", kHeaderRelationshipType, "styles.xml")}, false, "word/styles.xml"},
      {{rel("r", kFooterRelationshipType, "header1.xml")}, true, "word/header1.xml"},
      {{rel("r", kHeaderRelationshipType, "settings.xml")}, false, "word/settings.xml"},  // typed by extension
      {{rel("r", kHeaderRelationshipType, "new.xml"), rel("s", "t/other", "NEW.xml")}, false, "word/new.xml"},
  };
  for (const Case& c : cases) {
    OutputPartTable table(source, "word/document.xml", "word/_rels/document.xml.rels");
    SerializerContext ctx = testing::fresh_context();
    const HeaderFooterEntries entries = {{"r", story(c.footer ? "footer" : "header")}};
    // The entry goes into the list that fits its relationship type. In the wrong list it would be
    // skipped, and a refusal could not be observed.
    const auto status = c.footer ? write_header_footer_parts({}, entries, RelationshipIndex(c.relationships), table, ctx)
                                 : write_header_footer_parts(entries, {}, RelationshipIndex(c.relationships), table, ctx);
    if (c.refused.empty()) {
      EXPECT_TRUE(status.ok()) << c.relationships[0].second.target;
      // Header1.xml replaces word/header1.xml and leaves the number of parts as it was, while
      // new.xml adds one.
      EXPECT_EQ(table.part_names().size(), source.size() + (c.relationships[0].second.target == "new.xml" ? 1 : 0));
      continue;
    }
    ASSERT_FALSE(status.ok()) << c.refused;
    // The error has to be the form that carries the part name, since the name is checked both as a
    // field and inside the message.
    const auto* refused = std::get_if<opc::UnsupportedPartError>(&status.error().form);
    ASSERT_NE(refused, nullptr) << c.refused;
    EXPECT_EQ(refused->part, c.refused);
    EXPECT_NE(refused->message.find(c.refused), std::string::npos) << refused->message;
    // Each source part must still hold its old bytes, which shows that the refusal came before the
    // first store.
    for (const auto& e : source) EXPECT_EQ(*table.find_part(e.name), e.data()) << e.name;
  }

  // A header and a footer relationship to one part; two headers to one part with different text.
  std::vector<opc::PackageEntry> untyped = {package_entry("word/document.xml", ""), package_entry("word/h.xml", "old")};
  // This package has no content types part, so the type check cannot refuse h.xml. What is tested
  // is the clash of entries whose three spellings lead to one part.
  const RelationshipIndex both({rel("a", kHeaderRelationshipType, "h.xml"), rel("b", kFooterRelationshipType, "H.xml"),
                                rel("c", kHeaderRelationshipType, "h.XML")});
  SerializerContext ctx = testing::fresh_context();
  OutputPartTable table(untyped, "word/document.xml", "word/_rels/document.xml.rels");
  // One part cannot have both a header root and a footer root, so the save is refused whichever
  // text would come last.
  auto status = write_header_footer_parts({{"a", story("header")}}, {{"b", story("footer")}}, both, table, ctx);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(std::get<opc::UnsupportedPartError>(status.error().form).part, "word/h.xml");
  // The footer relationship to the part is still in the index, but no footer entry uses it here,
  // so it does not stand in the way.
  status = write_header_footer_parts({{"a", story("header")}, {"c", story("header")}}, {}, both, table, ctx);
  EXPECT_TRUE(status.ok());  // the same text twice is written once
  HeaderFooter other = story("header");
  // A single extra root binding makes the two texts differ. Writing both would silently drop one
  // of them, so the save is refused.
  other.custom_root_bindings.push_back(RawAttribute{"xmlns:x", "y"});
  status = write_header_footer_parts({{"a", story("header")}, {"c", other}}, {}, both, table, ctx);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(std::get<opc::UnsupportedPartError>(status.error().form).part, "word/h.xml");
}

// A selective save leaves the package's list of parts alone, so a header or footer target that
// would need a new part must be caught beforehand. The table is const: the check reads and stores
// nothing.
TEST(HeaderFooterParts, SelectiveSaveRegistersNoNewPart) {
  std::vector<opc::PackageEntry> source = {package_entry("word/main.xml", ""), package_entry("word/header1.xml", "")};
  const OutputPartTable table(source, "word/main.xml", "word/_rels/main.xml.rels");
  struct Case {
    std::vector<std::pair<std::string, opc::Relationship>> relationships;
    std::string result;
  };
  // Relationships of other types and external targets are passed over, which is why the absent
  // styles.xml does no harm. With two new parts the first in relationship order, footer3, is the
  // one reported.
  const Case cases[] = {
      {{}, "ok"},
      {{rel("r1", kHeaderRelationshipType, "header1.xml"), rel("r2", "other", "styles.xml")}, "ok"},
      {{rel("r1", kHeaderRelationshipType, "header2.xml", opc::TargetMode::External)}, "ok"},
      {{rel("r1", kFooterRelationshipType, "document.xml")}, "ok"},  // the alias of the main part
      {{rel("r1", kHeaderRelationshipType, "header1.xml"), rel("r2", kFooterRelationshipType, "footer3.xml"),
        rel("r3", kFooterRelationshipType, "footer4.xml")},
       "canonical encoding failed: S13 package save: selective save cannot register new header/footer part "
       "word/footer3.xml"},
      // The package's part under another spelling is no new part.
      {{rel("r1", kHeaderRelationshipType, "Header1.xml", opc::TargetMode::Internal)}, "ok"},
      {{rel("r1", kHeaderRelationshipType, "../../h.xml")},
       error_text(opc::resolve_part_target("word/main.xml", "../../h.xml").error())},
  };
  for (const Case& c : cases) {
    // The check looks at the relationships alone and takes no header or footer records, so a
    // target counts even if nothing would be written to it.
    const auto checked = check_header_footer_targets(table, RelationshipIndex(c.relationships));
    EXPECT_EQ(checked.ok() ? "ok" : error_text(checked.error()), c.result);
  }
}

// A package as Word lays out headers: the watermark in a paragraph of its own before the
// header's text, a picture watermark through the header's own relationships part.
constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// A story part as an input package would hold it. The root has a binding x and an attribute x:keep
// beyond the usual namespaces, so the round trip also runs over a root with additions of its own.
std::string hdr_part(std::string_view root, std::string_view body) {
  return std::string(kXmlDeclaration) + "\n<" + std::string(root) + " xmlns:w=\"" + std::string(kW) +
         "\" xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
         "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" xmlns:x=\"urn:x\" x:keep=\"1\">" +
         std::string(body) + "</" + std::string(root) + ">";
}

// The three stories cover a text watermark with a paragraph and a table after it, a picture
// watermark, and a page field. The picture's id is found in the relationships part of header2 and
// not in that of the document.
const std::vector<opc::PackageEntry>& word_package() {
  // Built at the first call and kept until the program ends, so the tables that tests make over it
  // can never outlive their source. Tests share the entries and must leave them unchanged.
  static const std::vector<opc::PackageEntry> entries = {
      package_entry("word/document.xml", "<w:document xmlns:w=\"" + std::string(kW) + "\"/>"),
      package_entry(std::string(kMainRels),
                    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                    "<Relationship Id=\"rId8\" Type=\"" + std::string(kHeaderRelationshipType) + "\" Target=\"header1.xml\"/>"
                    "<Relationship Id=\"rId9\" Type=\"" + std::string(kHeaderRelationshipType) + "\" Target=\"header2.xml\"/>"
                    "<Relationship Id=\"rId10\" Type=\"" + std::string(kFooterRelationshipType) + "\" Target=\"footer1.xml\"/>"
                    "</Relationships>"),
      package_entry("word/header1.xml",
                    hdr_part("w:hdr",
                             "<w:p w14:paraId=\"0A0B0C0D\"><w:pPr><w:pStyle w:val=\"Header\"/></w:pPr>"
                             "<w:r><w:rPr><w:noProof/></w:rPr><w:pict><v:shape id=\"PowerPlusWaterMarkObject357\" "
                             "type=\"#_x0000_t136\" style=\"position:absolute;width:412.4pt;height:247.45pt;"
                             "rotation:315;z-index:-251657216\" fillcolor=\"silver\" stroked=\"f\">"
                             "<v:fill opacity=\".5\"/><v:textpath style=\"font-family:&quot;Georgia&quot;;font-size:1pt\" "
                             "string=\"CONFIDENTIAL\"/></v:shape></w:pict></w:r></w:p>"
                             "<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>Quarterly"
                             "</w:t></w:r><w:r><w:tab/><w:t xml:space=\"preserve\"> report </w:t></w:r></w:p>"
                             "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r>"
                             "<w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>")),
      package_entry("word/header2.xml",
                    hdr_part("w:hdr",
                             "<w:p><w:r><w:pict><v:shape id=\"WordPictureWatermark1\" type=\"#_x0000_t75\" "
                             "style=\"position:absolute;width:100pt;height:50pt\"><v:imagedata r:id=\"rIdPic\" "
                             "o:title=\"watermark\" gain=\"19661f\" blacklevel=\"22938f\"/></v:shape></w:pict></w:r></w:p>")),
      package_entry("word/_rels/header2.xml.rels",
                    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                    "<Relationship Id=\"rIdPic\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships/image\" Target=\"media/image1.png\"/></Relationships>"),
      package_entry("word/media/image1.png", "\x89PNG\r\n\x1a\n"),
      package_entry("word/footer1.xml",
                    hdr_part("w:ftr", "<w:p><w:r><w:t xml:space=\"preserve\">Page </w:t></w:r><w:fldSimple w:instr=\" PAGE \"><w:r>"
                                      "<w:t>1</w:t></w:r></w:fldSimple></w:p>")),
  };
  return entries;
}

// The header and footer records of the parts the table holds, read as an open reads them.
HeaderFooterParts read_back(const OutputPartTable& table) {
  // The table's present contents are copied into a new package, so the reader sees replaced parts
  // and untouched ones together, as after a save.
  std::vector<opc::PackageEntry> entries;
  for (const std::string_view name : table.part_names()) {
    entries.push_back(package_entry(std::string(name), std::string(*table.find_part(name))));
  }
  testing::StoryReaderState state;
  // A table without the relationships part is read as having an empty one.
  const auto main_rels = opc::read_relationships(table.find_part(kMainRels).value_or(""), kMainRels, state.budget);
  const auto media = opc::build_media_entries(entries);
  StoryReadContext ctx = state.context(table.main_part_name());
  // The reader gets the media table through a pointer, so media has to stay in scope until the
  // read below is done.
  ctx.inline_context.media = &media.table;
  auto parts = read_header_footer_parts(entries, table.main_part_name(), main_rels.value(), media.table, ctx);
  EXPECT_TRUE(parts.ok()) << error_text(parts.error());
  // A failed read has already been reported above. The empty result then stops the callers at
  // their size checks, before they index into the lists.
  return parts.ok() ? std::move(parts).value() : HeaderFooterParts{};
}

// One line for each entry, the id before the record's JSON, so a comparison covers the ids, their
// order and the fields the JSON shows, and a failure prints readable text.
std::string entries_json(const HeaderFooterEntries& entries) {
  std::string out;
  for (const auto& [id, record] : entries) out.append(id).append(": ").append(json::to_json_text(record)).append("\n");
  return out;
}

// Builds the index from the relationships part in the table, so the ids used for writing are those
// the reader used. The part must be there, since its lookup is dereferenced unchecked.
RelationshipIndex main_relationships(const OutputPartTable& table) {
  testing::StoryReaderState state;
  std::vector<std::pair<std::string, opc::Relationship>> entries;
  const auto read = opc::read_relationships(*table.find_part(kMainRels), kMainRels, state.budget);
  for (const opc::Relationship& r : read.value().items()) {
    entries.emplace_back(r.id, r);
  }
  return RelationshipIndex(entries);
}

// Reads the package's headers and footers, writes their parts and reads them again: the records
// come back equal, and writing them again gives the same bytes. Left out by the writer and so
// not in the records compared: the watermark shape's own attributes beyond the model (its id,
// its exact size, the text path's font size), which the writer draws in its fixed form.
TEST(HeaderFooterParts, WrittenPartsReadBackAsTheSameRecords) {
  OutputPartTable table(word_package(), "word/document.xml", std::string(kMainRels));
  const HeaderFooterParts first = read_back(table);
  // The sizes are asserted, not just expected, because the next lines index into the lists.
  ASSERT_EQ(first.headers.size(), 2u);
  ASSERT_EQ(first.footers.size(), 1u);
  ASSERT_TRUE(first.headers[0].second.watermark);
  // Confirms that the second header's shape was read as a picture. Otherwise the round trip could
  // pass without ever writing a picture watermark.
  ASSERT_TRUE(std::holds_alternative<PictureWatermark>(*first.headers[1].second.watermark));

  const RelationshipIndex relationships = main_relationships(table);
  SerializerContext ctx = testing::fresh_context();
  // The new texts go into the same table, over the parts they were read from. The relationships
  // part of header2 is not written, so the picture's id still finds its image afterwards.
  ASSERT_TRUE(write_header_footer_parts(first.headers, first.footers, relationships, table, ctx).ok());
  for (const char* name : {"word/header1.xml", "word/header2.xml", "word/footer1.xml"}) {
    // A reader other than the package's own must accept the text, since a mistake shared by the
    // writer and its reader would not show in the round trip.
    EXPECT_TRUE(testing::outside_reader_accepts_document(*table.find_part(name))) << name;
  }
  const std::string header1 = std::string(*table.find_part("word/header1.xml"));
  // Both searches have to end at the same offset, which puts the watermark in the first paragraph
  // that has attributes. If the long text were missing, npos would differ from that offset and the
  // check would fail.
  EXPECT_EQ(header1.find("<w:p w14:paraId=\"0A0B0C0D\"><w:pPr><w:pStyle w:val=\"Header\"/></w:pPr><w:r><w:rPr>"
                         "<w:noProof/></w:rPr><w:pict><v:shapetype id=\"_x0000_t136\""),
            header1.find("<w:p ")) << "the watermark is drawn in the paragraph that held it";

  const HeaderFooterParts second = read_back(table);
  // Compared as JSON text against the first read, so a field lost or altered on the way shows up
  // as a difference in one of the lines.
  EXPECT_EQ(entries_json(second.headers), entries_json(first.headers));
  EXPECT_EQ(entries_json(second.footers), entries_json(first.footers));

  // Starts from the original package and not from the written one. Equal bytes therefore show that
  // the output comes from the records and not from what the part held before.
  OutputPartTable again(word_package(), "word/document.xml", std::string(kMainRels));
  SerializerContext ctx2 = testing::fresh_context();
  ASSERT_TRUE(write_header_footer_parts(second.headers, second.footers, relationships, again, ctx2).ok());
  for (const char* name : {"word/header1.xml", "word/header2.xml", "word/footer1.xml"}) {
    EXPECT_EQ(*again.find_part(name), *table.find_part(name)) << name;
  }
}

// Records made in the model, not read: what comes back differs only where the reader derives a
// field from the markup the writer draws.
TEST(HeaderFooterParts, ModelRecordsReadBack) {
  // Outer spaces, an unknown layout and an explicit size are values that the written shape keeps,
  // drops or replaces. The expectations below say which of these happens to each.
  TextWatermark text = text_mark("  Draft  ", "sideways");
  text.font_size = 40;
  text.semitransparent = true;
  Paragraph p;
  p.content.push_back(ParagraphContentItem(InlineNode(text_run("x"))));
  PictureWatermark picture = picture_mark("rIdPic", 2);
  // 635000 EMU are 50pt, and the scale of 2 draws them as 100pt. The height stays absent on
  // purpose.
  picture.width_emu = 635000;
  // The ids are those of the two header relationships in word_package, so the records replace
  // header1 and header2, and the picture finds its image through the relationships of header2.
  const HeaderFooterEntries headers = {{"rId8", story("header", Watermark(text), {BlockContent(p)})},
                                       {"rId9", story("header", Watermark(picture))}};
  OutputPartTable table(word_package(), "word/document.xml", std::string(kMainRels));
  SerializerContext ctx = testing::fresh_context();
  // With no footer entries given, footer1 keeps its original text and is not looked at here.
  ASSERT_TRUE(write_header_footer_parts(headers, {}, main_relationships(table), table, ctx).ok());
  for (const char* name : {"word/header1.xml", "word/header2.xml"}) {
    EXPECT_TRUE(testing::outside_reader_accepts_document(*table.find_part(name))) << name;
  }
  // Reads from the same table that was just written, so the two headers come back in relationship
  // order, rId8 before rId9.
  const HeaderFooterParts back = read_back(table);
  ASSERT_EQ(back.headers.size(), 2u);

  // The written watermark paragraph reads back as an empty run before the blocks.
  HeaderFooter text_back = headers[0].second;
  Paragraph shell;
  shell.content.push_back(ParagraphContentItem(InlineNode(docx::Run{})));
  // The shell goes in front because the watermark is drawn in a paragraph of its own when the
  // record's first paragraph has text in it. The paragraph with x follows unchanged.
  text_back.content.insert(text_back.content.begin(), BlockContent(shell));
  auto& mark = std::get<TextWatermark>(*text_back.watermark);
  mark.font_size.reset();        // never read from a part
  mark.layout = "horizontal";    // any layout but "diagonal" is drawn without rotation
  EXPECT_EQ(json::to_json_text(back.headers[0].second), json::to_json_text(text_back));

  HeaderFooter picture_back = headers[1].second;
  // The record had no blocks, so the watermark's paragraph is the only one in the part, and no
  // default empty paragraph is added beside it.
  picture_back.content = {BlockContent(shell)};
  auto& pic = std::get<PictureWatermark>(*picture_back.watermark);
  pic.scale = 1;                 // the scale is folded into the size drawn
  // The doubled width, 635000 times 2, which is the 100pt that the shape's style states.
  pic.width_emu = 1270000;
  pic.height_emu = 1270000;      // an absent height is drawn as the width
  // The target media/image1.png is relative to the folder of the header part, hence the word/ in
  // front.
  pic.media_path = "word/media/image1.png";
  EXPECT_EQ(std::get<PictureWatermark>(*back.headers[1].second.watermark).media_path, pic.media_path);
  // The content type and the data URL are derived from the image when it is read. Both are taken
  // over from the record read, so the comparison below rests on the other fields.
  pic.content_type = std::get<PictureWatermark>(*back.headers[1].second.watermark).content_type;
  pic.data_url = std::get<PictureWatermark>(*back.headers[1].second.watermark).data_url;
  EXPECT_EQ(json::to_json_text(back.headers[1].second), json::to_json_text(picture_back));
}

}  // namespace
}  // namespace qmd::docx::header_footer_parts_test
