/*
 * Builds small zip archives in memory, passes their bytes to open_package and checks what comes
 * back. Refusals, limits and warnings go through open_outcome, which flattens a result into one
 * string, so that a case needs just bytes and an expected text. Tests of the content call
 * open_package directly and read the model, the package entries and the fonts from its result.
 * Many archives start from minimal_package, whose entries take indexes 0 to 2, so the first entry
 * a test adds to it has index 3. No state passes between tests, since each builds its own
 * archives, requests and limits.
 */
#include "docx_read/package_opener.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "docx_read/header_footer_reader.hpp"
#include "xml/xml_reader.hpp"
#include "opc/media.hpp"
#include "opc/part_names.hpp"
#include "support/test_zip_builder.hpp"
#include "opc/zip_container.hpp"
#include "docx_model/parsed_document_json.hpp"

namespace qmd::docx::package_opener_test {

using namespace qmd::xml;
using namespace qmd::opc;
namespace {

using testing::stored;
using testing::ZipBuilder;
using testing::ZipEntrySpec;
using testing::zero_bomb;

// The body holds one empty paragraph, so a successful read gives exactly one content item. Its
// elements nest three deep (document, body, p), which is what puts it over an xml_depth of 1.
constexpr std::string_view kDocument =
    "<?xml version=\"1.0\"?><w:document xmlns:w=\"urn:w\"><w:body><w:p/></w:body></w:document>";

// Writes a relationships part with a single officeDocument relationship. The target goes into the
// attribute as it is, without XML escaping, so callers must pass text free of quotes and
// ampersands.
std::string package_rels(std::string_view target, std::string_view mode = "") {
  std::string out =
      "<Relationships><Relationship Id=\"rId1\" Type=\"" + std::string(kOfficeDocumentType) +
      "\" Target=\"" + std::string(target) + "\"";
  // An empty mode leaves the attribute out altogether, and the open then treats the target as
  // internal. Passing "External" is how a case asks for the refusal.
  if (!mode.empty()) out += " TargetMode=\"" + std::string(mode) + "\"";
  return out + "/></Relationships>";
}

// Returns the builder by value, so a test can add entries to its own copy before calling build.
// The package opens without warnings, so any other outcome comes from what a test added, requested
// or limited.
ZipBuilder minimal_package() {
  ZipBuilder b;
  // The order is part of the contract: other tests expect the main part at index 2 and their own
  // first addition at index 3. The main part is deflated, so opening it goes through real
  // decompression.
  b.add_stored("[Content_Types].xml", "<Types/>")
      .add_stored("_rels/.rels", package_rels("word/document.xml"))
      .add_deflated("word/document.xml", kDocument);
  return b;
}

// Gives the error's display text alone on failure, otherwise "opened" followed by "; warning " and
// the text of each warning in order. A bare "opened" therefore also proves that there was no
// warning to report.
std::string open_outcome(const std::string& bytes, const ParseLimits& limits = {},
                         OpenRequest request = {}) {
  // The request is this function's own copy, so moving it on leaves the caller's request usable
  // for a second call.
  auto r = open_package(bytes, std::move(request), limits);
  if (!r.ok()) return package_error_display(r.error());
  std::string out = "opened";
  // Absent warnings and an empty list give the same string here; a test that cares about the
  // difference has to look at the model itself.
  if (r->model.warnings) {
    for (const std::string& w : *r->model.warnings) out += "; warning " + w;
  }
  return out;
}

// Pads the minimal package up to count entries in total, not count extra ones: with_entries(5000)
// adds 4997. A count of 3 or less returns the minimal package unchanged.
ZipBuilder with_entries(size_t count) {
  // Each name uses the size before the addition, running x/3, x/4 and so on, so no two are alike
  // and the duplicate path check cannot be what refuses the package.
  ZipBuilder b = minimal_package();
  while (b.entries.size() < count) b.add_stored("x/" + std::to_string(b.entries.size()), "");
  return b;
}

// The rows go from the container, through the officeDocument relationship, to the XML of single
// parts. Each package carries one defect, so that its message cannot be hidden by another failure.
TEST(OpenPackage, RefusesBadPackagesWithTheirMessages) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string expected;  // a prefix of the outcome
  };
  ZipEntrySpec encrypted = stored("word/secret.xml", "x");
  // Bit 0 of a zip entry's flags means encrypted. The content stays plain text, so the flag alone
  // must bring the refusal.
  encrypted.flags = 1;
  ZipEntrySpec bad_crc = stored("word/styles.xml", "<w:styles/>");
  // Flipping one bit makes the checksum differ from the right one whatever its value was. The
  // styles text is well formed, so the parser gives no reason to refuse it.
  bad_crc.crc ^= 1;
  // Two rows turn on path rules. The name word\document.xml clashes with word/document.xml once
  // its backslash is normalised, while the message quotes it as written. The target ../../x.xml
  // climbs above the package root and is refused as unsafe, before the question whether such an
  // entry exists. The malformed main part comes without _rels/.rels, so it is reached through the
  // default name, and the other malformed parts are added to a package that opens without them.
  const std::vector<Case> cases = {
      {"empty input", "", "container error: bad zip: "},
      {"not a zip", "PK\x03\x04 and then nothing", "container error: bad zip: "},
      {"5001 entries", with_entries(5001).build(), "container error: zip entry count exceeds 5000"},
      {"a bomb over the inflated total",
       minimal_package().add(zero_bomb("word/media/bomb.bin", kMaxInflatedTotal)).build(),
       "container error: inflated size exceeds 536870912 bytes"},
      {"unsafe entry path", minimal_package().add_stored("../evil.xml", "").build(),
       "container error: unsafe zip entry path: ../evil.xml"},
      {"duplicate after normalisation",
       minimal_package().add_stored("word\\document.xml", "").build(),
       "container error: duplicate normalized zip entry path: word\\document.xml"},
      {"encrypted entry", minimal_package().add(encrypted).build(),
       "container error: bad zip entry: word/secret.xml: encrypted"},
      {"checksum mismatch", minimal_package().add(bad_crc).build(),
       "container error: read failed for word/styles.xml: invalid checksum"},
      {"external officeDocument target",
       ZipBuilder{}
           .add_stored("_rels/.rels", package_rels("word/document.xml", "External"))
           .add_stored("word/document.xml", std::string(kDocument))
           .build(),
       "invalid relationship in _rels/.rels: officeDocument target must be internal"},
      {"officeDocument target naming no entry",
       ZipBuilder{}.add_stored("_rels/.rels", package_rels("word/main.xml")).build(),
       "invalid relationship in _rels/.rels: officeDocument target is missing: word/main.xml"},
      {"unsafe internal target",
       ZipBuilder{}.add_stored("_rels/.rels", package_rels("../../x.xml")).build(),
       "invalid relationship in _rels/.rels: unsafe internal target path \"../../x.xml\""},
      {"malformed main part",
       ZipBuilder{}.add_stored("word/document.xml", "<w:document><w:body>").build(),
       "malformed XML in word/document.xml"},
      {"malformed main relationships",
       minimal_package().add_stored("word/_rels/document.xml.rels", "<Relationships><").build(),
       "malformed XML in word/_rels/document.xml.rels"},
      {"malformed font table",
       minimal_package().add_stored("word/fontTable.xml", "<w:fonts>").build(),
       "malformed XML in word/fontTable.xml"},
      {"malformed settings",
       minimal_package().add_stored("word/settings.xml", "<w:settings><w:zoom>").build(),
       "malformed XML in word/settings.xml"},
      {"malformed theme",
       minimal_package().add_stored("word/theme/theme1.xml", "<a:theme></a:them>").build(),
       "malformed XML in word/theme/theme1.xml"},
      {"malformed styles",
       minimal_package().add_stored("word/styles.xml", "<w:styles><w:style></w:styles>").build(),
       "malformed XML in word/styles.xml"},
      {"malformed numbering",
       minimal_package().add_stored("word/numbering.xml", "<w:numbering").build(),
       "malformed XML in word/numbering.xml"},
  };
  for (const Case& c : cases) {
    const std::string got = open_outcome(c.bytes);
    // Comparing only the expected length lets a case leave out details, such as what follows "bad
    // zip: ". If the outcome is shorter than expected, substr returns all of it and the comparison
    // fails, with the full text in the message.
    EXPECT_EQ(got.substr(0, c.expected.size()), c.expected) << c.name << ": " << got;
  }
}

// Covers the ways to find the main part and separates a package without one, which opens with a
// warning, from one whose relationship names a missing entry, which the test above expects to be
// refused.
TEST(OpenPackage, LocatesTheMainPartOrWarns) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string expected;
  };
  // Shared by the rows where no usable main part exists; the result is still ok, so callers learn
  // of it only from the warning.
  const std::string missing = "opened; warning No document.xml found in DOCX";
  // The 5000 entry row is the allowed side of the limit that 5001 breaks. Word/Document.XML shows
  // that the default name is matched without regard to case, and /main/doc.xml that a leading
  // slash starts at the package root. A zero length main part counts as missing, whereas one
  // holding just an XML declaration counts as found and gives no warning.
  const std::vector<Case> cases = {
      {"sound package", minimal_package().build(), "opened"},
      {"exactly 5000 entries", with_entries(5000).build(), "opened"},
      {"no _rels/.rels: word/document.xml",
       ZipBuilder{}.add_stored("word/document.xml", std::string(kDocument)).build(), "opened"},
      {"no officeDocument relationship: word/document.xml",
       ZipBuilder{}
           .add_stored("_rels/.rels", "<Relationships/>")
           .add_stored("Word/Document.XML", std::string(kDocument))
           .build(),
       "opened"},
      {"main part elsewhere",
       ZipBuilder{}
           .add_stored("_rels/.rels", package_rels("/main/doc.xml"))
           .add_stored("main/doc.xml", std::string(kDocument))
           .build(),
       "opened"},
      {"no main part", ZipBuilder{}.add_stored("[Content_Types].xml", "<Types/>").build(),
       missing},
      {"empty archive", ZipBuilder{}.build(), missing},
      {"empty main part", ZipBuilder{}.add_stored("word/document.xml", "").build(), missing},
      {"main part without a root element",
       ZipBuilder{}.add_stored("word/document.xml", "<?xml version=\"1.0\"?>").build(),
       "opened"},
  };
  // The whole outcome is compared here, not a prefix, so an unexpected extra warning fails the
  // row.
  for (const Case& c : cases) EXPECT_EQ(open_outcome(c.bytes), c.expected) << c.name;
}

TEST(OpenPackage, LimitsReachTheMainPart) {
  ParseLimits depth_one;
  // A depth of 1 allows a root element and nothing inside it.
  depth_one.xml_depth = 1;
  // The package relationships are parsed before the main part, and their Relationship element sits
  // at depth 2, so they hit the limit first and are the part named in the error.
  EXPECT_EQ(open_outcome(minimal_package().build(), depth_one),
            "resource limit xmlDepth exceeded in _rels/.rels");
  // Without _rels/.rels the main part is the first XML to go too deep, which proves that the same
  // limit reaches it.
  EXPECT_EQ(open_outcome(ZipBuilder{}.add_stored("word/document.xml", std::string(kDocument)).build(),
                         depth_one),
            "resource limit xmlDepth exceeded in word/document.xml");
  // A lone root element is exactly at the limit, so the limit is inclusive.
  EXPECT_EQ(open_outcome(ZipBuilder{}.add_stored("word/document.xml", "<w:document/>").build(),
                         depth_one),
            "opened");

  // One budget for the whole open: the relationships parts and the main part together.
  ParseLimits few_relationships;
  // The officeDocument relationship in _rels/.rels uses up the allowance of one, so the first
  // relationship of the main part is one too many. With a fresh count for each part, this package
  // would open.
  few_relationships.relationships = 1;
  EXPECT_EQ(open_outcome(minimal_package()
                             .add_stored("word/_rels/document.xml.rels",
                                         "<Relationships><Relationship Id=\"a\" Type=\"t\" "
                                         "Target=\"x\"/></Relationships>")
                             .build(),
                         few_relationships),
            "resource limit relationships exceeded in word/_rels/document.xml.rels");
}

TEST(OpenPackage, RefusesASeedThatIsNotADigest) {
  OpenRequest request;
  // These are valid hex digits, so it is the length that fails: a SHA-256 digest takes 64 of them.
  request.determinism_seed = "abc";
  EXPECT_EQ(open_outcome(minimal_package().build(), {}, request),
            "canonical encoding failed: canonical determinism seed must be a SHA-256 hex digest");
  // The right length in upper case is accepted, so the check does not insist on lower case digits.
  request.determinism_seed = std::string(64, 'F');
  EXPECT_EQ(open_outcome(minimal_package().build(), {}, request), "opened");
}

TEST(OpenPackage, FillsThePackageRecords) {
  // rId2 stands before rId1 on purpose: a reader that sorted by id would fail the order checks
  // below. The relationships part of the font table is empty, so the font file has to be found
  // through its place in word/fonts.
  const std::string bytes =
      minimal_package()
          .add_stored("word/_rels/document.xml.rels",
                      "<Relationships>"
                      "<Relationship Id=\"rId2\" Type=\"img\" Target=\"media/a.png\"/>"
                      "<Relationship Id=\"rId1\" Type=\"link\" Target=\"http://x\" "
                      "TargetMode=\"External\"/></Relationships>")
          .add_stored("word/media/a.png", "PNG")
          .add_stored("word/fontTable.xml",
                      "<w:fonts xmlns:w=\"urn:w\"><w:font w:name=\"Calibri\"/></w:fonts>")
          .add_stored("word/_rels/fontTable.xml.rels", "<Relationships/>")
          .add_stored("word/fonts/font1.odttf", "ABC")
          .build();
  auto r = open_package(bytes, OpenRequest{}, ParseLimits{});
  // The assertion stops the test here on failure, since the lines below dereference the result.
  ASSERT_TRUE(r.ok()) << package_error_display(r.error());
  const DocumentPackage& p = r->model.package;

  // The entries keep the order in which they were added to the archive, which is what lets other
  // tests address them by index.
  std::vector<std::string> entry_names;
  for (const PackageEntry& e : r->package_entries) entry_names.push_back(e.name);
  EXPECT_EQ(entry_names, (std::vector<std::string>{
                             "[Content_Types].xml", "_rels/.rels", "word/document.xml",
                             "word/_rels/document.xml.rels", "word/media/a.png",
                             "word/fontTable.xml", "word/_rels/fontTable.xml.rels",
                             "word/fonts/font1.odttf"}));

  // Relationships are kept as pairs of id and record in the order of the XML, and the external
  // target stays as written instead of being resolved against word/.
  ASSERT_EQ(p.relationship_entries.size(), 2u);
  EXPECT_EQ(p.relationship_entries[0].first, "rId2");
  EXPECT_EQ(p.relationship_entries[1].second,
            (Relationship{"rId1", "link", "http://x", TargetMode::External}));

  // One picture is listed under its full entry name and then under the name without word/, the
  // form that a relationship target such as media/a.png uses.
  std::vector<std::string> media_keys;
  for (const auto& [key, entry] : p.media_entries) media_keys.push_back(key);
  EXPECT_EQ(media_keys, (std::vector<std::string>{"word/media/a.png", "media/a.png"}));
  EXPECT_EQ(p.media_entries[0].second, p.media_entries[1].second);  // one entry, two names
  // The bytes "PNG" encode to UE5H, three bytes to four characters with no padding.
  EXPECT_EQ(p.media_entries[0].second->data_url, "data:image/png;base64,UE5H");

  EXPECT_EQ(json::to_json_text(p.font_table), R"({"fonts":[{"name":"Calibri"}]})");
  // The package has no settings part, so the settings equal a default constructed value.
  EXPECT_EQ(p.settings, DocumentSettings{});
  EXPECT_EQ(r->embedded_fonts, (std::vector<EmbeddedFontPart>{{"word/fonts/font1.odttf", "QUJD"}}));
  // The relationships of the font table are handed on as their original text, not as parsed
  // records.
  EXPECT_EQ(r->font_table_relationships, std::optional<std::string>("<Relationships/>"));
  // A present but empty list means that variables were looked for and none found; nullopt is kept
  // for a request that turns the search off.
  EXPECT_EQ(r->model.template_variables, std::optional<std::vector<std::string>>(
                                             std::vector<std::string>{}));
  EXPECT_EQ(r->model.warnings, std::nullopt);
  // A default request does not lead to a canonical form, so both the digest and the text stay
  // absent.
  EXPECT_EQ(r->canonical_digest, std::nullopt);
  EXPECT_EQ(r->canonical_text, std::nullopt);
}

TEST(OpenPackage, ReadsSettingsThemeStylesAndNumbering) {
  // The parts depend on each other: the theme gives no East Asian typeface directly, only one for
  // the script Jpan, and it takes the language in the settings to select it. Style B sets only
  // italic and leans on A for the rest.
  const std::string bytes =
      minimal_package()
          .add_stored("word/settings.xml",
                      "<w:settings xmlns:w=\"urn:w\"><w:defaultTabStop w:val=\"708\"/>"
                      "<w:themeFontLang w:eastAsia=\"ja-JP\"/></w:settings>")
          .add_stored("word/theme/theme1.xml",
                      "<a:theme xmlns:a=\"urn:a\"><a:themeElements><a:fontScheme><a:minorFont>"
                      "<a:font a:script=\"Jpan\" a:typeface=\"Mincho\"/></a:minorFont>"
                      "</a:fontScheme></a:themeElements></a:theme>")
          .add_stored("word/styles.xml",
                      "<w:styles xmlns:w=\"urn:w\"><w:style w:styleId=\"A\"><w:rPr><w:b/></w:rPr></w:style>"
                      "<w:style w:styleId=\"B\"><w:basedOn w:val=\"A\"/><w:rPr><w:i/></w:rPr></w:style>"
                      "</w:styles>")
          .add_stored("word/numbering.xml",
                      "<w:numbering xmlns:w=\"urn:w\"><w:abstractNum w:abstractNumId=\"1\">"
                      "<w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/></w:lvl></w:abstractNum>"
                      "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num></w:numbering>")
          .build();
  auto r = open_package(bytes, OpenRequest{}, ParseLimits{});
  ASSERT_TRUE(r.ok()) << package_error_display(r.error());
  const DocumentPackage& p = r->model.package;
  EXPECT_EQ(p.settings.default_tab_stop, 708);
  // The language ja-JP leads to the script Jpan and so to Mincho. Resolving the theme without the
  // settings would leave this field unfilled.
  EXPECT_EQ(p.theme.font_scheme.minor_font.ea, "Mincho") << "filled from the settings' language";
  ASSERT_TRUE(p.styles);
  // Bold comes from A through basedOn and italic from B itself, so the table holds merged
  // formatting, not just what each style states. The type is filled in as paragraph although the
  // XML has none.
  EXPECT_EQ(json::to_json_text(p.styles->styles[1]),
            R"({"styleId":"B","type":"paragraph","basedOn":"A","rPr":{"bold":true,"italic":true}})");
  // The level has no text of its own, which gives an empty lvlText rather than a missing member.
  // Ids are written as 1.0 and 2.0, so the JSON comparison depends on that number format.
  EXPECT_EQ(json::to_json_text(p.numbering),
            R"({"abstractNums":[{"abstractNumId":1.0,"levels":[{"ilvl":0.0,"numFmt":"bullet","lvlText":""}]}],)"
            R"("nums":[{"numId":2.0,"abstractNumId":1.0}]})");

  // Missing parts are not all shown alike: styles are absent, while the theme and the numbering
  // take default values that callers can read without a check.
  auto bare = open_package(minimal_package().build(), OpenRequest{}, ParseLimits{});
  ASSERT_TRUE(bare.ok());
  EXPECT_EQ(bare->model.package.styles, std::nullopt);
  EXPECT_EQ(bare->model.package.theme, default_theme());
  EXPECT_EQ(bare->model.package.numbering, NumberingDefinitions{});
}

// The body, and the headers after it, are read with the package's theme, style table and
// numbering in hand.
TEST(OpenPackage, TheStoriesSeeTheThemeStylesAndNumbering) {
  // Neither reference can be settled from this XML alone. The paragraph names only the style List,
  // which supplies numId 2, and the glow names accent1, whose colour stands in the theme.
  const std::string document =
      "<w:document xmlns:w=\"urn:w\" xmlns:w14=\"urn:w14\"><w:body><w:p><w:pPr><w:pStyle w:val=\"List\"/></w:pPr>"
      "<w:r><w:rPr><w14:glow w14:rad=\"0\"><w14:schemeClr w14:val=\"accent1\"/></w14:glow></w:rPr><w:t>a</w:t></w:r>"
      "</w:p></w:body></w:document>";
  ZipBuilder b;
  b.add_stored("[Content_Types].xml", "<Types/>")
      .add_stored("_rels/.rels", package_rels("word/document.xml"))
      .add_stored("word/document.xml", document)
      .add_stored("word/_rels/document.xml.rels",
                  "<Relationships><Relationship Id=\"rIdH\" Type=\"http://schemas.openxmlformats.org/"
                  "officeDocument/2006/relationships/header\" Target=\"header1.xml\"/></Relationships>")
      .add_stored("word/header1.xml",
                  "<w:hdr xmlns:w=\"urn:w\"><w:p><w:pPr><w:pStyle w:val=\"List\"/></w:pPr></w:p></w:hdr>")
      .add_stored("word/theme/theme1.xml",
                  "<a:theme xmlns:a=\"urn:a\"><a:themeElements><a:clrScheme>"
                  "<a:accent1><a:srgbClr val=\"123ABC\"/></a:accent1></a:clrScheme></a:themeElements></a:theme>")
      .add_stored("word/styles.xml",
                  "<w:styles xmlns:w=\"urn:w\"><w:style w:styleId=\"List\"><w:pPr><w:numPr><w:numId w:val=\"2\"/>"
                  "</w:numPr></w:pPr></w:style></w:styles>")
      .add_stored("word/numbering.xml",
                  "<w:numbering xmlns:w=\"urn:w\"><w:abstractNum w:abstractNumId=\"1\">"
                  "<w:lvl w:ilvl=\"0\"><w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum>"
                  "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num></w:numbering>");
  auto r = open_package(b.build(), OpenRequest{}, ParseLimits{});
  ASSERT_TRUE(r.ok()) << package_error_display(r.error());
  // The chain runs from style List to numId 2, to abstract numbering 1, to the marker of level 0.
  // The marker stays the pattern "%1.", not a counted number, and the format falls back to decimal
  // because the level gives none. The numbering appears twice, as the value in effect and as the
  // one that came from the style. The glow colour 123ABC gains its leading #.
  EXPECT_EQ(json::to_json_text(r->model.package.document.content),
            R"([{"type":"paragraph","formatting":{"numPr":{"numId":2.0},"numPrFromStyle":{"numId":2.0},"styleId":"List"},)"
            R"("content":[{"type":"run","formatting":{"modernEffects":{"glow":{"color":"#123ABC","radius":0.0}}},)"
            R"("content":[{"type":"text","text":"a"}]}],)"
            R"("listRendering":{"marker":"%1.","level":0.0,"numId":2.0,"isBullet":false,"numFmt":"decimal",)"
            R"("levelNumFmts":["decimal"],"abstractNumId":1.0}}])");
  // Tests the optional before its size and stops on failure, as front() on an empty list would be
  // undefined.
  ASSERT_TRUE(r->model.package.header_entries && r->model.package.header_entries->size() == 1);
  const auto& header = r->model.package.header_entries->front().second;
  ASSERT_EQ(header.content.size(), 1u);
  // std::get throws if the block is of another kind, which fails the test rather than reading the
  // wrong type.
  const Paragraph& p = *std::get<json::Shared<Paragraph>>(header.content.front());
  // The header paragraph has no numbering of its own either, so a rendering here proves that the
  // header reader was given the styles and the numbering too.
  ASSERT_TRUE(p.list_rendering.has_value());
  EXPECT_EQ(p.list_rendering->marker, "%1.");
}

// The one style and the one num each cost one leaf value, and styles are read before numbering. A
// limit of 1 is therefore spent by the styles and breaks in the numbering, 0 breaks at once in the
// styles, and 2 is just enough. With separate counters, a limit of 1 would open.
TEST(OpenPackage, StylesAndNumberingShareTheLeafValueCounter) {
  const std::string bytes =
      minimal_package()
          .add_stored("word/styles.xml", "<w:styles><w:style w:styleId=\"A\"/></w:styles>")
          .add_stored("word/numbering.xml", "<w:numbering><w:num/></w:numbering>")
          .build();
  ParseLimits limits;
  limits.leaf_values = 1;
  EXPECT_EQ(open_outcome(bytes, limits), "resource limit leafValues exceeded in word/numbering.xml");
  limits.leaf_values = 0;
  EXPECT_EQ(open_outcome(bytes, limits), "resource limit leafValues exceeded in word/styles.xml");
  limits.leaf_values = 2;
  EXPECT_EQ(open_outcome(bytes, limits), "opened");
}

// The open looks for variables only when some run text held a brace: every place a run text
// can stand must still find them.
TEST(OpenPackage, FindsTemplateVariablesWhereverTheBraceStands) {
  struct Case {
    const char* body;
    std::vector<std::string> variables;
  };
  // The second row splits {{name}} over two runs, so neither run holds the whole variable and the
  // search has to join their text; it also shows that single braces count. The others put the
  // brace in a nested table, a hyperlink and a simple field, where a check of top level runs alone
  // would miss it.
  const std::vector<Case> cases = {
      {"<w:p><w:r><w:t>no braces</w:t></w:r></w:p>", {}},
      {"<w:p><w:r><w:t>{{na</w:t></w:r><w:r><w:t>me}} {x}</w:t></w:r></w:p>", {"name", "x"}},
      {"<w:tbl><w:tr><w:tc><w:tbl><w:tr><w:tc><w:p><w:r><w:t>{{cell}}</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
       "<w:p/></w:tc></w:tr></w:tbl>",
       {"cell"}},
      {"<w:p><w:hyperlink w:anchor=\"a\"><w:r><w:t>{{link}}</w:t></w:r></w:hyperlink></w:p>", {"link"}},
      {"<w:p><w:fldSimple w:instr=\" PAGE \"><w:r><w:t>{{field}}</w:t></w:r></w:fldSimple></w:p>", {"field"}},
  };
  for (const Case& c : cases) {
    const std::string document = std::string("<w:document xmlns:w=\"urn:w\"><w:body>") + c.body +
                                 "</w:body></w:document>";
    ZipBuilder b;
    b.add_stored("[Content_Types].xml", "<Types/>")
        .add_stored("_rels/.rels", package_rels("word/document.xml"))
        .add_stored("word/document.xml", document);
    auto r = open_package(b.build(), OpenRequest{}, ParseLimits{});
    ASSERT_TRUE(r.ok()) << package_error_display(r.error());
    // The expected value is a present optional, so the row without braces must give an empty list
    // and not nullopt.
    EXPECT_EQ(r->model.template_variables, std::optional<std::vector<std::string>>(c.variables)) << c.body;
  }
}

TEST(OpenPackage, RequestSwitchesLeaveTheirMembersAbsent) {
  OpenRequest request;
  // With this switch on, the same package would give an empty list, so nullopt can only come from
  // the switch.
  request.collect_template_variables = false;
  auto r = open_package(minimal_package().build(), request, ParseLimits{});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->model.template_variables, std::nullopt);
  // The package has no font relationships part and no entry under word/fonts, so there is nothing
  // to fill these two with.
  EXPECT_EQ(r->font_table_relationships, std::nullopt);
  EXPECT_TRUE(r->embedded_fonts.empty());
}

// The open lets the main part's bytes go once its story is read, unless a later reader of the
// open looks the same part up again: a crafted package still reads as it always did.
TEST(OpenPackage, ReadersAfterTheStorySeeTheMainPartTheyName) {
  // The target document.xml resolves against word/, so the main part is named as its own header
  // and is needed again after the body has been read.
  const std::string header_rels =
      "<Relationships><Relationship Id=\"rId7\" Type=\"" + std::string(kHeaderRelationshipType) +
      "\" Target=\"document.xml\"/></Relationships>";
  auto named_by_header = minimal_package().add_stored("word/_rels/document.xml.rels", header_rels).build();
  auto r = open_package(named_by_header, OpenRequest{}, ParseLimits{});
  ASSERT_TRUE(r.ok()) << package_error_display(r.error());
  ASSERT_TRUE(r->model.package.header_entries);
  // The part is read as a header although its root element is w:document, so the entry exists
  // under the relationship's id.
  ASSERT_EQ(r->model.package.header_entries->size(), 1u);
  EXPECT_EQ((*r->model.package.header_entries)[0].first, "rId7");

  // Here the main part lies in word/fonts, where entries are collected as embedded fonts, so its
  // bytes are needed by a second reader of another kind.
  ZipBuilder font_folder;
  font_folder.add_stored("_rels/.rels", package_rels("word/fonts/document.xml"))
      .add_deflated("word/fonts/document.xml", kDocument);
  auto as_font = open_package(font_folder.build(), OpenRequest{}, ParseLimits{});
  ASSERT_TRUE(as_font.ok()) << package_error_display(as_font.error());
  // The font data is the base64 of the complete XML text; had the bytes been dropped after the
  // body was read, it would be empty or missing.
  EXPECT_EQ(as_font->embedded_fonts,
            (std::vector<EmbeddedFontPart>{{"word/fonts/document.xml", base64_encode(kDocument)}}));
  // Serving as a font does not disturb the first use: the body still gives its one paragraph.
  EXPECT_EQ(as_font->model.package.document.content.size(), 1u);
}

// After the open nothing holds a part's inflated bytes but what the model made of them: the
// package stays as it came, and a part comes back by inflating its entry again.
TEST(OpenPackage, KeepsThePackageCompressed) {
  // The picture is deflated, so its data URL below can be right only if the open really inflated
  // the entry before letting the bytes go.
  const std::string bytes = minimal_package().add_deflated("word/media/a.png", "PNG").build();
  auto r = open_package(bytes, OpenRequest{}, ParseLimits{});
  ASSERT_TRUE(r.ok()) << package_error_display(r.error());
  EXPECT_EQ(r->package_entries.source(), bytes);
  // A null pointer marks an entry whose content is not held in memory; code that runs after the
  // open must call inflate instead of reading bytes.
  for (const PackageEntry& e : r->package_entries) EXPECT_EQ(e.bytes, nullptr) << e.name;
  const auto& media = r->model.package.media_entries;
  // One picture under two names, as in the package records.
  ASSERT_EQ(media.size(), 2u);
  EXPECT_EQ(media[0].second->data_url, "data:image/png;base64,UE5H");
  // The media record keeps the encoded URL only, not a second copy of the picture.
  EXPECT_EQ(media[0].second->bytes, nullptr);
  // Guards the index used in the next call, so that a change in entry order shows up here and not
  // as wrong content.
  ASSERT_EQ(r->package_entries[3].name, "word/media/a.png");
  auto picture = r->package_entries.inflate(3);
  ASSERT_TRUE(picture.ok());
  // The first star unwraps the result and the second follows the pointer to the text.
  EXPECT_EQ(**picture, "PNG");
  auto main_part = r->package_entries.inflate(2);
  ASSERT_TRUE(main_part.ok());
  EXPECT_EQ(**main_part, kDocument);
}

// The open notes which entry is the main part and whether its XML holds a control's content,
// the first of the main part's name when the package repeats it in another case.
TEST(OpenPackage, NotesWhetherTheMainPartHoldsControls) {
  // The control's content element is what matters here; the same text serves once as a header and
  // once as the main part.
  const std::string control = "<?xml version=\"1.0\"?><w:document xmlns:w=\"urn:w\"><w:body><w:sdt><w:sdtContent>"
                              "<w:p/></w:sdtContent></w:sdt></w:body></w:document>";
  struct Case {
    std::string name;
    std::string bytes;
    // The expected index of the main part in the archive, or nullopt when there is none and the
    // open has nothing to note.
    std::optional<size_t> entry;
    bool holds_controls;
  };
  // A control in the header does not count, since only the main part is looked at. The word
  // sdtContent in plain text does count, so the note may say yes without a control being there,
  // and callers can rely only on a no. The indexes follow the order of adding: 2 in the minimal
  // package, 1 after a lone _rels/.rels and 0 when the main part comes first.
  const std::vector<Case> cases = {
      {"no control", minimal_package().build(), 2, false},
      {"a control", minimal_package().add_deflated("word/header1.xml", control).build(), 2, false},
      {"main part with a control",
       ZipBuilder{}.add_stored("_rels/.rels", package_rels("word/document.xml")).add_deflated("word/document.xml", control).build(),
       1, true},
      {"the mark in text alone",
       ZipBuilder{}.add_stored("word/document.xml", "<w:document xmlns:w=\"urn:w\"><w:body><w:p><w:r><w:t>sdtContent"
                                                    "</w:t></w:r></w:p></w:body></w:document>").build(),
       0, true},
      {"no main part", ZipBuilder{}.add_stored("[Content_Types].xml", "<Types/>").build(), std::nullopt, false},
  };
  for (const Case& c : cases) {
    auto r = open_package(c.bytes, OpenRequest{}, ParseLimits{});
    ASSERT_TRUE(r.ok()) << c.name;
    // Compares presence first and stops on a mismatch, because the lines below dereference both
    // sides.
    ASSERT_EQ(r->main_part_controls.has_value(), c.entry.has_value()) << c.name;
    if (!c.entry) continue;
    EXPECT_EQ(r->main_part_controls->entry, *c.entry) << c.name;
    EXPECT_EQ(r->main_part_controls->holds_controls, c.holds_controls) << c.name;
  }
}

TEST(OpenPackage, TheRunsOfTheStoriesHoldTheirDrawings) {
  // The opening and closing halves are shared, so the two runs differ only in the graphic they
  // wrap: a picture, then a chart.
  const std::string inline_start = R"(<w:r><w:drawing><wp:inline><wp:extent cx="5" cy="6"/><a:graphic><a:graphicData>)";
  const std::string inline_end = "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
  const std::string document =
      R"(<w:document xmlns:w="urn:w" xmlns:wp="urn:wp" xmlns:a="urn:a" xmlns:pic="urn:pic" xmlns:c="urn:c" xmlns:r="urn:r">)"
      "<w:body><w:p>" + inline_start + R"(<pic:pic><pic:blipFill><a:blip r:embed="rId2"/></pic:blipFill></pic:pic>)" +
      inline_end + inline_start + R"(<c:chart r:id="rId3"/>)" + inline_end + "</w:p></w:body></w:document>";
  // Both targets are relative to word/. The drawings hold only the ids, so the run reader needs
  // these relationships to reach the picture and the chart.
  const std::string rels =
      R"(<Relationships><Relationship Id="rId2" Type="image" Target="media/image1.png"/>)"
      R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart")"
      R"( Target="charts/chart1.xml"/></Relationships>)";
  const std::string chart =
      R"(<c:chartSpace xmlns:c="urn:c"><c:chart><c:plotArea><c:barChart><c:ser><c:val><c:numLit>)"
      R"(<c:pt idx="0"><c:v>4</c:v></c:pt></c:numLit></c:val></c:ser></c:barChart></c:plotArea></c:chart></c:chartSpace>)";
  ZipBuilder b;
  b.add_stored("[Content_Types].xml", "<Types/>")
      .add_stored("_rels/.rels", package_rels("word/document.xml"))
      .add_deflated("word/document.xml", document)
      .add_stored("word/_rels/document.xml.rels", rels)
      .add_stored("word/media/image1.png", "PNG")
      .add_deflated("word/charts/chart1.xml", chart);
  auto r = open_package(b.build(), OpenRequest{}, ParseLimits{});
  ASSERT_TRUE(r.ok()) << package_error_display(r.error());
  const std::string json = json::to_json_text(r->model.package.document.content);
  // The pattern stops after the src member, so later members of the image may change without
  // breaking this test. The data URL shows that the picture's bytes were found through rId2.
  EXPECT_NE(json.find(R"({"type":"drawing","image":{"type":"image","rId":"rId2","src":"data:image/png;base64,UE5H",)"),
            std::string::npos) << json;
  // A barChart without a direction is reported as column, and the path is the full entry name
  // rather than the relative target.
  EXPECT_NE(json.find(R"({"type":"chart","chart":{"type":"chart","chartType":"column","rId":"rId3","path":"word/charts/chart1.xml",)"),
            std::string::npos) << json;
}

TEST(OpenPackage, ChartPartsBecomeTheChartEntriesAndNeverFailTheOpen) {
  const std::string chart =
      R"(<c:chartSpace xmlns:c="urn:c"><c:chart><c:plotArea><c:barChart><c:ser><c:val><c:numLit>)"
      R"(<c:pt idx="0"><c:v>4</c:v></c:pt></c:numLit></c:val></c:ser></c:barChart></c:plotArea></c:chart></c:chartSpace>)";
  // Next to one sound chart stand one with mismatched tags and one with a DOCTYPE. No relationship
  // names them, so charts are found by their entry names.
  ZipBuilder b = minimal_package();
  b.add_deflated("word/charts/chart1.xml", chart)
      .add_deflated("word/charts/chart2.xml", "<c:chartSpace><oops></c:chartSpace>")
      .add_deflated("word/charts/chart3.xml", "<!DOCTYPE x [<!ENTITY e 'e'>]><x>&e;</x>");
  auto r = open_package(b.build(), OpenRequest{}, ParseLimits{});
  ASSERT_TRUE(r.ok()) << package_error_display(r.error());
  const ChartEntries& charts = r->model.package.chart_entries;
  // One chart under two names, so the other two parts were dropped; the missing warnings below
  // show that this happens silently.
  ASSERT_EQ(charts.size(), 2u);
  EXPECT_EQ(charts[0].first, "word/charts/chart1.xml");
  EXPECT_EQ(charts[1].first, "charts/chart1.xml");
  EXPECT_EQ(charts[0].second.chart_type, "column");
  ASSERT_EQ(charts[0].second.series.size(), 1u);
  EXPECT_EQ(charts[0].second.series[0].values, (ChartNumbers{4}));
  EXPECT_EQ(r->model.warnings, std::nullopt);

  // The chart parts and the stories do not share a budget: a limit that each passes alone
  // opens the package with the chart read, though their sum is over it.
  std::string points;
  // A hundred points make the chart cost far more events than the minimal document, so the limit
  // taken from it leaves ample room for the stories.
  for (int i = 0; i < 100; ++i) points += "<c:pt><c:v>" + std::to_string(i) + "</c:v></c:pt>";
  const std::string long_chart =
      R"(<c:chartSpace xmlns:c="urn:c"><c:plotArea><c:barChart><c:ser><c:val><c:numLit>)" + points +
      "</c:numLit></c:val></c:ser></c:barChart></c:plotArea></c:chartSpace>";
  ParseLimits unlimited;
  // Parsing the chart alone counts its events in this budget, which gives the exact cost without
  // writing a number into the test.
  XmlBudget measure(unlimited);
  ASSERT_TRUE(parse_xml_part(long_chart, "chart", measure).ok());
  ParseLimits limits;
  // The chart now fits with nothing to spare, so even one event charged by another part to the
  // same budget would push it over.
  limits.xml_events = measure.xml_events;
  ZipBuilder with_long_chart = minimal_package();
  with_long_chart.add_deflated("word/charts/chart1.xml", long_chart);
  auto limited = open_package(with_long_chart.build(), OpenRequest{}, limits);
  ASSERT_TRUE(limited.ok()) << package_error_display(limited.error());
  // An ok result would not be enough, since a chart over its limit is dropped without failing the
  // open; the two entries prove that it was read.
  EXPECT_EQ(limited->model.package.chart_entries.size(), 2u);
}

}  // namespace
}  // namespace qmd::docx::package_opener_test
