// Header, footer and notes parts read by the opener: which parts are read, what each record
// holds, the watermark of a header, the split of separators, and the notes limit.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "docx_read/package_opener.hpp"
#include "opc/part_names.hpp"
#include "docx_read/header_footer_reader.hpp"
#include "docx_read/notes_reader.hpp"
#include "docx_read/paragraph_text.hpp"
#include "support/test_zip_builder.hpp"
#include "support/xml_fixture.hpp"
#include "docx_model/parsed_document_json.hpp"

namespace qmd::docx::header_footer_notes_reader_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

// Declares the prefixes w, r, v, o and w14 so that fragments can use them in each part built here.
// It starts with a space because it is pasted straight after an element name. Fixtures that need
// mc or wp declare those on the element itself, and tests that need xmlns:x add it to the root
// through story().
constexpr std::string_view kNs =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
    " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"";
// Ends with a slash because rels_xml appends Rel::type to it, so "header" becomes the full type
// URI.
constexpr std::string_view kRelTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// One relationship of a .rels part. The strings go into the XML unescaped, so they must not hold
// quotes, ampersands or angle brackets.
struct Rel {
  std::string id;
  std::string type;  // the last segment of the type
  std::string target;
  // Empty means that no TargetMode attribute is written; the tests set "External" to get a target
  // outside the package.
  std::string mode = "";
};

// Writes the relationships in the order of the vector. The header and footer entries are expected
// in that same order, so reordering a test's list changes its expected result.
std::string rels_xml(const std::vector<Rel>& rels) {
  std::string out = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const Rel& r : rels) {
    out += "<Relationship Id=\"" + r.id + "\" Type=\"" + std::string(kRelTypes) + r.type + "\" Target=\"" +
           r.target + "\"";
    // A relationship without TargetMode is internal under the packaging standard, so the attribute
    // is left out rather than written empty.
    if (!r.mode.empty()) out += " TargetMode=\"" + r.mode + "\"";
    out += "/>";
  }
  return out + "</Relationships>";
}

// Builds one paragraph with a single run and text. The text is not escaped. Without a para_id the
// w14:paraId attribute is missing altogether, which is different from an empty one.
std::string paragraph(std::string_view text, std::string_view para_id = "") {
  std::string out = "<w:p";
  if (!para_id.empty()) out += " w14:paraId=\"" + std::string(para_id) + "\"";
  return out + "><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>";
}

// Wraps inner in a root element of the w namespace; root is given without its prefix, as in "hdr"
// or "footnotes". extra_attributes is pasted as it stands and has to begin with a space, as "
// xmlns:x=\"urn:x\"" does.
std::string story(std::string_view root, std::string_view inner, std::string_view extra_attributes = "") {
  return "<w:" + std::string(root) + std::string(kNs) + std::string(extra_attributes) + ">" + std::string(inner) +
         "</w:" + std::string(root) + ">";
}

// A package: the main part with `body`, its relationships, and any further parts.
std::string build_package(std::string_view body, const std::vector<Rel>& main_rels,
                          const std::map<std::string, std::string>& parts) {
  // The further parts come from a map, so they enter the archive sorted by name and not as the
  // test lists them. Any order a test expects must therefore come from the relationships or from
  // the reader itself.
  testing::ZipBuilder b;
  // The type list is empty, so the image/png that the picture cases expect cannot come from a
  // content type declared here.
  b.add_stored("[Content_Types].xml", "<Types/>")
      .add_stored("_rels/.rels", rels_xml({{"rId1", "officeDocument", "word/document.xml"}}))
      .add_deflated("word/document.xml", "<w:document" + std::string(kNs) + "><w:body>" + std::string(body) +
                                             "</w:body></w:document>");
  // An empty list writes no relationships part at all. The notes tests depend on this: their
  // footnotes and endnotes parts are found although nothing in the package points to them.
  if (!main_rels.empty()) b.add_stored("word/_rels/document.xml.rels", rels_xml(main_rels));
  for (const auto& [name, content] : parts) b.add_deflated(name, content);
  return b.build();
}

// Opens a package that is expected to be good. A failure is recorded without stopping the test,
// and an empty OpenResult comes back, so callers that index into a list should assert its size or
// presence first.
OpenResult open_ok(const std::string& bytes, OpenRequest request = {}, const ParseLimits& limits = {}) {
  auto r = open_package(bytes, std::move(request), limits);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : package_error_display(r.error()));
  return r.ok() ? std::move(*r) : OpenResult{};
}

// Gives "opened" on success and the error's display text otherwise, so that one string comparison
// can check either outcome on both sides of a limit.
std::string open_error(const std::string& bytes, const ParseLimits& limits = {}) {
  auto r = open_package(bytes, OpenRequest{}, limits);
  return r.ok() ? "opened" : package_error_display(r.error());
}

// Returns a pointer into the block, valid as long as the block lives, or null when the block is
// something else, such as a table. Callers that dereference the result directly rely on their
// fixture holding a paragraph there.
const Paragraph* as_paragraph(const BlockContent& block) {
  const auto* p = std::get_if<json::Shared<Paragraph>>(&block);
  // The first star reaches the Shared handle inside the variant, the second the Paragraph it
  // holds.
  return p ? &**p : nullptr;
}

// The plain text of a story's paragraphs, joined by '|'.
std::string story_text(const std::vector<BlockContent>& blocks) {
  std::string out;
  for (const BlockContent& block : blocks) {
    // The separator depends on the text gathered so far, not on the block's position. A leading
    // empty paragraph therefore leaves no mark, while a later one does: "foot" followed by a
    // paragraph with only a shape gives "foot|".
    if (!out.empty()) out += '|';
    if (const Paragraph* p = as_paragraph(block)) out += paragraph_plain_text(p->content);
  }
  return out;
}

// "rId: type text" per entry.
std::vector<std::string> describe(const std::optional<HeaderFooterEntries>& entries) {
  std::vector<std::string> out;
  // An unset list gives {"absent"} and a present but empty one gives {}, so the tests can tell a
  // skipped read from a read that found nothing.
  if (!entries) return {"absent"};
  for (const auto& [id, record] : *entries) {
    // The space before the text is written even when there is no text, which is why the record
    // without content is expected as "rIdH3: header default " with a trailing space.
    out.push_back(id + ": " + record.type + " " + record.hdr_ftr_type + " " + story_text(record.content) +
                  (record.watermark ? " +watermark" : ""));
  }
  return out;
}

// --- Headers and footers -------------------------------------------------------------------------

TEST(HeaderFooterParts, EveryInternalRelationshipToAnExistingPartInRelationshipOrder) {
  // Two sections: the first with a default and a first-page header, the last with an even-page
  // header and a default footer. Relationships list the footer first.
  const std::string body =
      paragraph("one") +
      "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH1\"/>"
      "<w:headerReference w:type=\"first\" r:id=\"rIdH2\"/><w:titlePg/></w:sectPr></w:pPr></w:p>" +
      paragraph("two") +
      "<w:sectPr><w:headerReference w:type=\"even\" r:id=\"rIdH3\"/>"
      "<w:footerReference w:type=\"default\" r:id=\"rIdF1\"/></w:sectPr>";
  // The same kind of shape gives a watermark when it sits in a header; here it is placed in the
  // footer to show that the footer's record stays without one.
  const std::string watermark_shape =
      "<w:p><w:r><w:pict><v:shape id=\"PowerPlusWaterMarkObject1\" type=\"#_x0000_t136\">"
      "<v:textpath string=\"DRAFT\"/></v:shape></w:pict></w:r></w:p>";
  // Each relationship tries one rule. rIdX is external and rIdMissing points to a part that is not
  // in the package, so neither gives a record. rIdH2 has an absolute target whose part is stored
  // in capitals, so names must match without regard to case. rIdStyles is of another type and is
  // passed over.
  const std::string bytes = build_package(
      body,
      {{"rIdF1", "footer", "footer1.xml"},
       {"rIdH1", "header", "header1.xml"},
       {"rIdX", "header", "http://example.com/header.xml", "External"},
       {"rIdH2", "header", "/word/header2.xml"},
       {"rIdMissing", "header", "header9.xml"},
       {"rIdH3", "header", "header3.xml"},
       {"rIdStyles", "styles", "styles.xml"}},
      {{"word/footer1.xml", story("ftr", paragraph("foot") + watermark_shape)},
       {"word/header1.xml", story("hdr", paragraph("head 1") + paragraph("second line"))},
       {"WORD/HEADER2.XML", story("hdr", paragraph("first page"))},
       // A header part whose root is a footer's: no content, but a record with its bindings.
       {"word/header3.xml", story("ftr", paragraph("lost"), " xmlns:x=\"urn:x\"")}});
  OpenResult r = open_ok(bytes);
  const DocumentPackage& p = r.model.package;
  // The type in each record is "default" even for rIdH2 and rIdH3, which the sections use as
  // first-page and even-page headers. The real use of a header has to be taken from the section's
  // reference, not from its record.
  EXPECT_EQ(describe(p.header_entries),
            (std::vector<std::string>{"rIdH1: header default head 1|second line",
                                      "rIdH2: header default first page", "rIdH3: header default "}));
  // A footer never carries a watermark, even with a watermark shape in it.
  EXPECT_EQ(describe(p.footer_entries), (std::vector<std::string>{"rIdF1: footer default foot|"}));
  // Stops the test here if the size is wrong, because the next lines index up to entry 2.
  ASSERT_EQ(p.header_entries->size(), 3u);
  // The root of header3 declares the five prefixes of kNs as well as xmlns:x, yet the record holds
  // xmlns:x alone. The usual prefixes are not custom bindings, so header1, which has just those,
  // gets an empty list.
  EXPECT_EQ((*p.header_entries)[2].second.custom_root_bindings, (std::vector<RawAttribute>{{"xmlns:x", "urn:x"}}));
  EXPECT_TRUE((*p.header_entries)[0].second.custom_root_bindings.empty());

  OpenRequest without;
  // Switching the option off leaves both lists unset, whereas a package without headers gives a
  // list that is set and empty, as the last check shows.
  without.read_headers_footers = false;
  OpenResult skipped = open_ok(bytes, without);
  EXPECT_FALSE(skipped.model.package.header_entries);
  EXPECT_FALSE(skipped.model.package.footer_entries);

  // Without any header relationship the lists are present and empty.
  OpenResult none = open_ok(build_package(paragraph("x"), {}, {}));
  EXPECT_EQ(describe(none.model.package.header_entries), std::vector<std::string>{});
}

// Follows each section's header references to the header records by relationship id. A section
// takes over, type by type, what it does not name itself: the middle one inherits both headers,
// and the last adds its even-page header to the two inherited ones.
TEST(HeaderFooterParts, LinkedSectionsFindTheHeadersOfTheSectionsBefore) {
  // The middle section names no header of its own; the last names only an even-page one.
  const std::string body =
      paragraph("one") +
      "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH1\"/>"
      "<w:headerReference w:type=\"first\" r:id=\"rIdH2\"/></w:sectPr></w:pPr></w:p>" +
      "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>" + paragraph("three") +
      "<w:sectPr><w:headerReference w:type=\"even\" r:id=\"rIdH3\"/></w:sectPr>";
  const std::string bytes = build_package(
      body,
      {{"rIdH1", "header", "header1.xml"}, {"rIdH2", "header", "header2.xml"}, {"rIdH3", "header", "header3.xml"}},
      {{"word/header1.xml", story("hdr", paragraph("default"))},
       {"word/header2.xml", story("hdr", paragraph("first"))},
       {"word/header3.xml", story("hdr", paragraph("even"))}});
  OpenResult r = open_ok(bytes);
  const DocumentPackage& p = r.model.package;
  // Both optionals are dereferenced in the loop below, so the test must stop here if either is
  // unset.
  ASSERT_TRUE(p.document.sections && p.header_entries);
  std::vector<std::string> seen;
  for (const SectionContentRange& section : *p.document.sections) {
    std::string line;
    ASSERT_TRUE(section.properties.header_references);
    section.properties.header_references->for_each([&](const StoryReference& ref) {
      // Stays "missing" when no header record has the reference's id, so a broken link shows up in
      // the compared text.
      std::string text = "missing";
      for (const auto& [id, header] : *p.header_entries)
        if (id == ref.r_id) text = story_text(header.content);
      line += ref.type + "=" + text + " ";
    });
    seen.push_back(line);
  }
  // A section's own references come before the inherited ones, which is why the last line starts
  // with the even-page header although it was declared last in the document.
  EXPECT_EQ(seen, (std::vector<std::string>{"default=default first=first ", "default=default first=first ",
                                            "even=even default=default first=first "}));
}

// Compares the whole JSON text of the watermark for each case, so an extra, missing or reordered
// key fails the test as much as a wrong value does.
TEST(HeaderFooterParts, WatermarkOfEachHeaderFormAndWhereItsPictureIsFound) {
  // The values expected from this shape are the textpath's string, the first font family without
  // its quotes, the fill colour, semitransparent for the opacity of .5 and a diagonal layout for
  // the rotation of 315. The width and height do not appear in a text watermark.
  const std::string text_shape =
      "<v:shape id=\"PowerPlusWaterMarkObject1\" type=\"#_x0000_t136\" "
      "style=\"position:absolute;rotation:315;width:400px;height:100pt\" fillcolor=\"silver\">"
      "<v:fill opacity=\".5\"/><v:textpath style=\"font-family:&quot;Arial Black&quot;;font-size:1pt\" "
      "string=\"CONFIDENTIAL\"/></v:shape>";
  // The sizes come out in EMU at 12700 to the point: 300pt gives 3810000, and the bare 100 gives
  // 1270000, so a number without a unit is taken as points. The gain and blacklevel pair is what
  // the washout flag is expected from, and the empty title adds nothing to the record.
  const std::string picture_shape =
      "<v:shape id=\"WordPictureWatermark1\" style=\"width:300pt;height:100\">"
      "<v:imagedata r:id=\"rIdImg\" o:title=\"\" gain=\"19661f\" blacklevel=\"22938f\"/></v:shape>";
  // Puts the shape in w:pict inside a run, the plain VML form. The alternate fixture below reaches
  // the same shape through mc:Fallback and must give the same watermark.
  auto header_with = [&](const std::string& shape) {
    return story("hdr", "<w:p><w:r><w:pict>" + shape + "</w:pict></w:r></w:p>");
  };
  // Word's DrawingML choice with the VML fallback that carries the watermark.
  const std::string alternate =
      "<w:p><w:r><mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
      "<mc:Choice Requires=\"wps\"><w:drawing><wp:anchor xmlns:wp=\"urn:wp\"/></w:drawing></mc:Choice>"
      "<mc:Fallback><w:pict>" + text_shape + "</w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>";
  // Four bytes are enough, since the picture is carried as Base64 and need not be a complete
  // image. The hex escape ends before the P, which is not a hex digit.
  const std::string png = "\x89PNG";
  const std::string data_url = "data:image/png;base64," + base64_encode(png);

  // One package and the watermark its only header should give. The parts and the main part's
  // relationships are separate fields because the picture cases differ in which relationships part
  // holds rIdImg.
  struct Case {
    std::string name;
    std::map<std::string, std::string> parts;
    std::vector<Rel> main_rels;
    std::string expected;  // the watermark's compact text, or "none"
  };
  const std::vector<Rel> header_rel = {{"rIdH", "header", "header1.xml"}};
  const std::string text_watermark =
      R"({"kind":"text","text":"CONFIDENTIAL","font":"Arial Black","color":"silver","semitransparent":true,)"
      R"("layout":"diagonal"})";
  // Numbers are written as doubles, hence 1.0 and 3810000.0. The data URL is put together from the
  // same bytes that the media part holds.
  const std::string picture_watermark =
      R"({"kind":"picture","relId":"rIdImg","mediaPath":"word/media/image1.png","contentType":"image/png",)"
      R"("dataUrl":")" + data_url + R"(","scale":1.0,"washout":true,"widthEmu":3810000.0,"heightEmu":1270000.0})";
  // The picture's relationship is looked up among the header's own relationships, and the main
  // part's serve when the header has none. If the media part is missing, the watermark is still
  // reported with its relId and sizes, but mediaPath, contentType and dataUrl are left out.
  const std::vector<Case> cases = {
      {"VML text", {{"word/header1.xml", header_with(text_shape)}}, header_rel, text_watermark},
      {"VML fallback of a DrawingML choice", {{"word/header1.xml", story("hdr", alternate)}}, header_rel,
       text_watermark},
      {"picture through the header's own relationships",
       {{"word/header1.xml", header_with(picture_shape)},
        {"word/_rels/header1.xml.rels", rels_xml({{"rIdImg", "image", "media/image1.png"}})},
        {"word/media/image1.png", png}},
       header_rel, picture_watermark},
      {"picture through the main part's relationships when the header has none",
       {{"word/header1.xml", header_with(picture_shape)}, {"word/media/image1.png", png}},
       {{"rIdH", "header", "header1.xml"}, {"rIdImg", "image", "media/image1.png"}}, picture_watermark},
      {"picture whose media part is missing",
       {{"word/header1.xml", header_with(picture_shape)},
        {"word/_rels/header1.xml.rels", rels_xml({{"rIdImg", "image", "media/image1.png"}})}},
       header_rel,
       R"({"kind":"picture","relId":"rIdImg","scale":1.0,"washout":true,"widthEmu":3810000.0,)"
       R"("heightEmu":1270000.0})"},
      {"no shape", {{"word/header1.xml", story("hdr", paragraph("plain"))}}, header_rel, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenResult r = open_ok(build_package(paragraph("body"), c.main_rels, c.parts));
    const auto& headers = r.model.package.header_entries;
    // Each case has one header relationship to an existing part, so any other count means the
    // fixture is wrong, and front() must not be reached with an empty list.
    ASSERT_TRUE(headers && headers->size() == 1);
    const auto& watermark = headers->front().second.watermark;
    EXPECT_EQ(watermark ? json::to_json_text(*watermark) : "none", c.expected);
  }
}

// The image of 30000 bytes becomes 30000 / 3 * 4 = 40000 characters of Base64. Three relationships
// make two counted copies, 80000, which is under the limit of 100000; four make three copies,
// 120000, which is over it.
TEST(HeaderFooterParts, RepeatedCopiesOfAWatermarkPictureCountAsTextRead) {
  // One header with a picture watermark, reached through many relationships: the first copy of
  // the image is free, every further one is counted.
  const std::string image(30000, '\0');
  // The header has no relationships part of its own, so rIdImg is found through the main part,
  // where package_with puts it.
  const std::string header = story(
      "hdr", "<w:p><w:r><w:pict><v:shape id=\"WordPictureWatermark1\"><v:imagedata r:id=\"rIdImg\"/>"
             "</v:shape></w:pict></w:r></w:p>");
  auto package_with = [&](int relationships) {
    std::vector<Rel> rels = {{"rIdImg", "image", "media/image1.png"}};
    // The ids differ but the target is the same, so header1.xml is read once for each relationship
    // and gives a separate record with its own copy of the picture.
    for (int i = 0; i < relationships; ++i) rels.push_back({"rIdH" + std::to_string(i), "header", "header1.xml"});
    return build_package(paragraph("x"), rels, {{"word/header1.xml", header}, {"word/media/image1.png", image}});
  };
  ParseLimits limits;
  limits.xml_text_bytes = 100000;  // room for two copies of the 40000-byte Base64 text, not three
  EXPECT_EQ(open_error(package_with(3), limits), "opened");
  EXPECT_EQ(open_error(package_with(4), limits), "resource limit xmlTextBytes exceeded in word/header1.xml");
}

// A bad header is not skipped: the open as a whole fails, and the error names the part at fault.
// For a bad target that is word/document.xml, which owns the relationship, and for broken
// relationships it is the header's .rels part.
TEST(HeaderFooterParts, FailuresInAHeaderEndTheOpen) {
  struct Case {
    std::string name;
    std::vector<Rel> main_rels;
    std::map<std::string, std::string> parts;
    // Just the beginning of the error text, because more may follow it, such as details about the
    // malformed XML.
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"target leaving the package", {{"rIdH", "header", "../../evil.xml"}}, {},
       "invalid relationship in word/document.xml: unsafe internal target path \"../../evil.xml\""},
      {"malformed header", {{"rIdH", "header", "header1.xml"}}, {{"word/header1.xml", "<w:hdr><w:p></w:hdr>"}},
       "malformed XML in word/header1.xml"},
      {"malformed relationships of a header", {{"rIdH", "header", "header1.xml"}},
       {{"word/header1.xml", story("hdr", "")}, {"word/_rels/header1.xml.rels", "<Relationships><x></Relationships>"}},
       "malformed XML in word/_rels/header1.xml.rels"},
  };
  for (const Case& c : cases) {
    // Cuts the error to the length of the expected text, so this is a prefix comparison. If the
    // package opened after all, "opened" would be compared and would not match.
    EXPECT_EQ(open_error(build_package(paragraph("x"), c.main_rels, c.parts)).substr(0, c.expected.size()),
              c.expected)
        << c.name;
  }
  // An unsafe target of an external relationship is never resolved.
  EXPECT_EQ(open_error(build_package(paragraph("x"), {{"rIdH", "header", "../../evil.xml", "External"}}, {})),
            "opened");
}

// --- Notes ---------------------------------------------------------------------------------------

std::string note(std::string_view kind, std::string_view attributes, std::string_view inner) {
  // Builds one note; kind is given without the w prefix, and attributes must begin with a space or
  // be empty. The text is pasted unescaped.
  return "<w:" + std::string(kind) + std::string(attributes) + ">" + std::string(inner) + "</w:" +
         std::string(kind) + ">";
}

// "id noteType text" per note.
std::vector<std::string> describe(const std::optional<std::vector<Note>>& notes) {
  if (!notes) return {"absent"};
  std::vector<std::string> out;
  for (const Note& n : *notes) {
    // The id is printed as JSON, so it shows as a double: id 2 appears as "2.0". A note without
    // paragraphs leaves a trailing space after its type.
    out.push_back(json::to_json_text(n.id) + " " + n.type + " " + n.note_type + " " + story_text(n.content));
  }
  return out;
}

// An id is read as far as its leading number goes: "-1" gives -1, "2x" gives 2, and "x2" or a
// missing id gives 0. Notes that end up with the same id are all kept, as the two with 0 show.
TEST(NotesParts, SeparatorsSplitFromNotesAndIdsReadAsLeadingNumbers) {
  // The type is matched exactly, so "Separator" with a capital makes an ordinary note. The bare
  // w:p between the notes is not a note and is passed over.
  const std::string footnotes = story(
      "footnotes",
      note("footnote", " w:type=\"separator\" w:id=\"-1\"", paragraph("sep")) +
          note("footnote", " w:type=\"continuationSeparator\" w:id=\"0\"", paragraph("cont")) +
          note("footnote", " w:type=\"Separator\" w:id=\"2x\"", paragraph("capital")) +
          note("footnote", " w:id=\"x2\"", paragraph("letters first")) + "<w:p/>" +
          note("footnote", "", paragraph("no id")) +
          note("footnote", " w:type=\"continuationNotice\" w:id=\"7\"", ""));
  // The w:footnote here is in the wrong part. An endnotes part gives w:endnote elements alone, so
  // the note with id 9 must appear in neither endnote list.
  const std::string endnotes =
      story("endnotes", note("endnote", " w:id=\"1\"", paragraph("end")) + note("footnote", " w:id=\"9\"", ""));
  // There are no relationships, and the footnotes part is stored in capitals: the notes parts are
  // found by name, without regard to case.
  OpenResult r = open_ok(build_package(paragraph("x"), {},
                                       {{"WORD/FOOTNOTES.XML", footnotes}, {"word/endnotes.xml", endnotes}}));
  const DocumentPackage& p = r.model.package;
  EXPECT_EQ(describe(p.footnotes), (std::vector<std::string>{"2.0 footnote normal capital",
                                                             "0.0 footnote normal letters first",
                                                             "0.0 footnote normal no id"}));
  // continuationNotice belongs with the separators too, even when it has no content. Both lists
  // keep the order of the part.
  EXPECT_EQ(describe(p.footnote_separators),
            (std::vector<std::string>{"-1.0 footnote separator sep", "0.0 footnote continuationSeparator cont",
                                      "7.0 footnote continuationNotice "}));
  EXPECT_EQ(describe(p.endnotes), (std::vector<std::string>{"1.0 endnote normal end"}));
  EXPECT_EQ(describe(p.endnote_separators), std::vector<std::string>{});
}

// A present list without notes covers two situations here: the footnotes part with the wrong root,
// and the endnotes part that does not exist. With the option off, all four lists are unset
// instead.
TEST(NotesParts, MissingOrForeignPartsGiveEmptyListsAndTheOptionLeavesThemAbsent) {
  // The footnotes part holds an endnotes root: no footnotes.
  const std::string bytes = build_package(
      paragraph("x"), {},
      {{"word/footnotes.xml", story("endnotes", note("endnote", " w:id=\"1\"", paragraph("misplaced")))}});
  OpenResult r = open_ok(bytes);
  EXPECT_EQ(describe(r.model.package.footnotes), std::vector<std::string>{});
  EXPECT_EQ(describe(r.model.package.endnotes), std::vector<std::string>{});
  EXPECT_EQ(describe(r.model.package.endnote_separators), std::vector<std::string>{});

  OpenRequest without;
  without.read_notes = false;
  OpenResult skipped = open_ok(bytes, without);
  // Walks over pointers to the four optionals, so EXPECT_FALSE(*list) asks whether the list is
  // set, not whether it is empty.
  for (const auto* list : {&skipped.model.package.footnotes, &skipped.model.package.endnotes,
                           &skipped.model.package.footnote_separators, &skipped.model.package.endnote_separators}) {
    EXPECT_FALSE(*list);
  }
}

// There are two footnotes and two endnotes, and the count runs on from one part to the next,
// footnotes first. With a limit of 3 the fourth note, an endnote, goes over; with 1 it is the
// second footnote; a limit of 4 is reached but not passed, so the package opens.
TEST(NotesParts, TheNotesLimitCountsBothPartsAndNamesThePartOverIt) {
  const std::string two = paragraph("a");
  const std::string bytes = build_package(
      paragraph("x"), {},
      {{"word/footnotes.xml", story("footnotes", note("footnote", " w:id=\"1\"", two) +
                                                     note("footnote", " w:id=\"2\"", two))},
       {"word/endnotes.xml",
        story("endnotes", note("endnote", " w:id=\"1\"", two) + note("endnote", " w:id=\"2\"", two))}});
  ParseLimits limits;
  limits.notes = 3;
  EXPECT_EQ(open_error(bytes, limits), "resource limit notes exceeded in word/endnotes.xml");
  limits.notes = 4;
  EXPECT_EQ(open_error(bytes, limits), "opened");
  limits.notes = 1;
  EXPECT_EQ(open_error(bytes, limits), "resource limit notes exceeded in word/footnotes.xml");
}

// Two separate triggers are checked on three notes. A foreign element makes the note carry the
// namespace bindings needed to read it, and a bookmark directly under the note makes it keep its
// own XML text. The third note has both.
TEST(NotesParts, ForeignElementsBringBindingsAndBookmarksKeepTheNoteVerbatim) {
  // The root binds x to urn:x, and the first note binds it again to urn:other and adds y. The
  // unprefixed foo element is enough to count as foreign.
  const std::string footnotes = story(
      "footnotes",
      // A foreign element deep in a run: bindings, but no verbatim text.
      note("footnote", " w:id=\"1\" xmlns:y=\"urn:y\" xmlns:x=\"urn:other\"",
           "<w:p><w:r><w:t>a</w:t><foo/></w:r></w:p>") +
          // A bookmark directly under the note, nothing foreign: verbatim, no bindings.
          note("footnote", " w:id=\"2\"",
               "<w:bookmarkStart w:id=\"0\" w:name=\"b\"/>" + paragraph("b") + "<w:bookmarkEnd w:id=\"0\"/>") +
          // Both: the bindings are added to the verbatim text.
          note("footnote", " w:id=\"3\"", "<w:bookmarkStart w:id=\"1\" w:name=\"c\"/><x:thing/>" + paragraph("c")),
      " xmlns:x=\"urn:x\"");
  OpenRequest request;
  // Asks for paragraph ordinals; the last check opens the same part without it and expects none.
  request.record_source_ordinals = true;
  OpenResult r = open_ok(build_package(paragraph("x"), {}, {{"word/footnotes.xml", footnotes}}), request);
  const auto& notes = *r.model.package.footnotes;
  ASSERT_EQ(notes.size(), 3u);

  // The root's value for x is expected, not the urn:other of the note itself, while y, which the
  // root does not bind, is added from the note.
  EXPECT_EQ(notes[0].custom_root_bindings, (std::vector<RawAttribute>{{"xmlns:x", "urn:x"}, {"xmlns:y", "urn:y"}}));
  EXPECT_FALSE(notes[0].verbatim_xml);
  // An ordinal goes with verbatim text, so this note has none even though the option is on.
  EXPECT_FALSE(notes[0].source_ordinal);

  EXPECT_TRUE(notes[1].custom_root_bindings.empty());
  // The text is the note as written in the part, without the prefixes that the root declares.
  EXPECT_EQ(notes[1].verbatim_xml, "<w:footnote w:id=\"2\"><w:bookmarkStart w:id=\"0\" w:name=\"b\"/>" +
                                       paragraph("b") + "<w:bookmarkEnd w:id=\"0\"/></w:footnote>");
  // The ordinal among the part's paragraphs: the first note's paragraph is 0.
  EXPECT_EQ(notes[1].source_ordinal, 1u);

  EXPECT_EQ(notes[2].custom_root_bindings, (std::vector<RawAttribute>{{"xmlns:x", "urn:x"}}));
  // The binding of x is written after the note's own attributes, because x:thing would have no
  // namespace once the text is taken out from under the root.
  EXPECT_EQ(notes[2].verbatim_xml, "<w:footnote w:id=\"3\" xmlns:x=\"urn:x\"><w:bookmarkStart w:id=\"1\" "
                                   "w:name=\"c\"/><x:thing/>" + paragraph("c") + "</w:footnote>");
  // The count covers the footnotes part alone: its three paragraphs are 0, 1 and 2, and the body's
  // paragraph does not shift them.
  EXPECT_EQ(notes[2].source_ordinal, 2u);

  // Without the option no note carries an ordinal.
  OpenResult plain = open_ok(build_package(paragraph("x"), {}, {{"word/footnotes.xml", footnotes}}));
  EXPECT_FALSE((*plain.model.package.footnotes)[1].source_ordinal);
}

// Five notes with a copy of the 1000-character value each need at least 5000 characters, over the
// limit of 4000. The same notes without a foreign element carry no copies, and the package opens
// under that limit.
TEST(NotesParts, CopiesOfTheRootBindingsCountAsTextRead) {
  // Each note with a foreign element carries its own copy of the root's bindings; many notes
  // under a root with a long binding must not buy memory beyond the text limit.
  const std::string long_value(1000, 'u');
  // Both packages have the same root and number of notes, so the difference in outcome comes from
  // the content of the notes.
  auto package_with = [&](std::string_view note_inner) {
    std::string notes;
    for (int i = 0; i < 5; ++i) notes += note("footnote", " w:id=\"" + std::to_string(i) + "\"", note_inner);
    return build_package(paragraph("x"), {},
                         {{"word/footnotes.xml", story("footnotes", notes, " xmlns:x=\"" + long_value + "\"")}});
  };
  ParseLimits limits;
  limits.xml_text_bytes = 4000;
  EXPECT_EQ(open_error(package_with("<w:p><x:a/></w:p>"), limits),
            "resource limit xmlTextBytes exceeded in word/footnotes.xml");
  EXPECT_EQ(open_error(package_with("<w:p><w:r/></w:p>"), limits), "opened");
}

// Calls the test for foreign elements directly. Elements prefixed w, mc and w14 are not foreign,
// while another prefix or no prefix at all is.
TEST(NotesParts, ForeignElementTestLooksAtEveryLevel) {
  struct Case {
    const char* xml;
    bool foreign;
  };
  // The foreign element is placed in turn at the end of a run, in a second paragraph after an
  // empty first one, and at the root itself, so the search has to cover all children and include
  // the element it starts from.
  const Case cases[] = {
      {"<w:footnote><w:p><w:r><w:t>a</w:t></w:r></w:p></w:footnote>", false},
      {"<w:footnote><w:p><w:r><mc:AlternateContent/><w14:x/></w:r></w:p></w:footnote>", false},
      {"<w:footnote><w:p><w:r><w:t>a</w:t><deep/></w:r></w:p></w:footnote>", true},
      {"<w:footnote><w:p/><w:p><x:y/></w:p></w:footnote>", true},
      {"<footnote/>", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(contains_foreign_element(testing::read_fixture(c.xml)), c.foreign) << c.xml;
  }
}

// --- Paragraph identities across stories ---------------------------------------------------------

TEST(StoryParagraphIds, LaterStoriesCarryTheRepeatFlagInBodyHeaderFooterNoteOrder) {
  // Each identity is used twice, except 0A000003's first use, which shares the header with a
  // repeat. The order of reading decides which use is the repeat: 0A000002 is first in the body
  // and so flagged in the header, and 0A000003 is first in the header and so flagged in the
  // footer.
  const std::string body = paragraph("body a", "0A000001") + paragraph("body b", "0A000002") +
                           "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr>";
  // The footer is not referred to by any section, but it is still read through its relationship
  // and takes part in the marking. The endnote and the separator share 0A000004, so their order
  // within the part's two lists is tested too.
  const std::string bytes = build_package(
      body, {{"rIdH", "header", "header1.xml"}, {"rIdF", "footer", "footer1.xml"}},
      {{"word/header1.xml", story("hdr", paragraph("head", "0A000002") + paragraph("own", "0A000003"))},
       {"word/footer1.xml", story("ftr", paragraph("foot", "0A000003"))},
       {"word/footnotes.xml", story("footnotes", note("footnote", " w:id=\"1\"", paragraph("note", "0A000001")))},
       {"word/endnotes.xml",
        story("endnotes", note("endnote", " w:id=\"1\"", paragraph("end", "0A000004")) +
                              note("endnote", " w:type=\"separator\" w:id=\"2\"", paragraph("sep", "0A000004")))}});
  OpenResult r = open_ok(bytes);
  const DocumentPackage& p = r.model.package;
  // One letter per paragraph, R for a repeat. An unset flag counts as no repeat here, and each
  // block must be a paragraph because the pointer is not checked.
  auto flags = [](const std::vector<BlockContent>& blocks) {
    std::string out;
    for (const BlockContent& b : blocks) out += as_paragraph(b)->repeated_para_id.value_or(false) ? 'R' : '.';
    return out;
  };
  EXPECT_EQ(flags(p.document.content), "..");
  EXPECT_EQ(flags(p.header_entries->front().second.content), "R.");
  EXPECT_EQ(flags(p.footer_entries->front().second.content), "R");
  EXPECT_EQ(flags(p.footnotes->front().content), "R");
  EXPECT_EQ(flags(p.endnotes->front().content), ".");
  // Separators come after the ordinary notes, so it is the separator that carries the flag and not
  // the endnote with the same identity.
  EXPECT_EQ(flags(p.endnote_separators->front().content), "R");
}

// Whether any identity repeats is known from the reading; these repeats sit where only a full
// walk finds them: in a table cell, and in one header part read under two relationships.
TEST(StoryParagraphIds, RepeatsInsideTablesAndInPartsReadTwiceAreMarked) {
  const std::string cell = "<w:tbl><w:tr><w:tc>" + paragraph("cell", "0B000001") + "</w:tc></w:tr></w:tbl>";
  const std::string body = paragraph("body", "0B000001") + cell + paragraph("other", "0B000002");
  // Both ids lead to one part, so its paragraph exists twice in the model, once in each record.
  const std::string bytes = build_package(
      body, {{"rIdH1", "header", "header1.xml"}, {"rIdH2", "header", "header1.xml"}},
      {{"word/header1.xml", story("hdr", paragraph("head", "0B000003"))}});
  OpenResult r = open_ok(bytes);
  const DocumentPackage& p = r.model.package;
  // at() and std::get throw if the second block is missing or is not a table, which fails the test
  // rather than reading a wrong block.
  const auto& table = std::get<json::Shared<Table>>(p.document.content.at(1));
  // The paragraph in the cell comes after the body paragraph with the same identity. First uses
  // are expected to have no flag at all, not a flag set to false, which is why the other checks
  // compare with nullopt.
  EXPECT_EQ(as_paragraph(table->rows.at(0).cells.at(0).content.at(0))->repeated_para_id, std::optional<bool>(true));
  EXPECT_EQ(as_paragraph(p.document.content.at(0))->repeated_para_id, std::nullopt);
  EXPECT_EQ(as_paragraph(p.document.content.at(2))->repeated_para_id, std::nullopt);
  ASSERT_EQ(p.header_entries->size(), 2u);
  EXPECT_EQ(as_paragraph(p.header_entries->at(0).second.content.at(0))->repeated_para_id, std::nullopt);
  // The second record's copy is the repeat, following the order of the relationships.
  EXPECT_EQ(as_paragraph(p.header_entries->at(1).second.content.at(0))->repeated_para_id, std::optional<bool>(true));
}

}  // namespace
}  // namespace qmd::docx::header_footer_notes_reader_test
