// The canonical form of an opened document and its digest: the digest input's framing, the
// walk's keys and failures on hand-built models, and the texts an open keeps when asked.
#include "docx_read/canonical_document.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/base64.hpp"
#include "docx_model/parsed_document_json.hpp"
#include "docx_read/package_opener.hpp"
#include "opc/package_digest.hpp"
#include "support/test_zip_builder.hpp"
#include "support/made_record.hpp"

namespace qmd::docx::canonical_document_test {

using qmd::testing::made;

namespace {

using json::CanonicalValue;
using testing::ZipBuilder;

// The trailing newline is part of the constant, so its size of 27 counts it. Both canonical_text
// and kept_text strip this prefix by that size, and a change of a single byte here would change
// the expected digest below.
constexpr std::string_view kDomainLine = "docx-document-canonical-v1\n";

// The canonical text of the walk's value without the framing, or the failure as shown.
std::string canonical_text(const ParsedDocument& model, std::string_view bytes = "") {
  // Text can fail at two stages: the walk over the model, and the encoding of the value it made.
  // Both failures come back as the displayed message, so a caller compares one string whichever
  // stage refused the model.
  auto value = write_canonical_document(model, bytes);
  if (!value.ok()) return opc::package_error_display(value.error());
  auto input = canonical_digest_input(*value);
  if (!input.ok()) return opc::package_error_display(input.error());
  // Cuts the domain line from the front and one newline from the end. For a null value the input
  // is 32 bytes, so substr(27, 32 - 27 - 1) leaves the 4 bytes of "null".
  return input->substr(kDomainLine.size(), input->size() - kDomainLine.size() - 1);
}

// Sorting frees the comparison from the order in which the walk added its members. Nothing is
// dropped on the way: a key present twice stays twice in the list and fails an exact comparison.
std::vector<std::string> keys_of(const CanonicalValue& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.as_object()) keys.push_back(key);
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Returns a reference into the object, so the caller must keep the outer value alive while using
// it. The tests do so by holding the result of the walk in a local before they look inside it.
const CanonicalValue& member(const CanonicalValue& object, std::string_view key) {
  for (const auto& [k, value] : object.as_object()) {
    if (k == key) return value;
  }
  // Static because the function returns a reference, which must outlive the call. ADD_FAILURE
  // marks the test as failed without ending it, so the caller carries on with this empty value.
  static const CanonicalValue kMissing;
  ADD_FAILURE() << "no key " << key;
  return kMissing;
}

// A paragraph with nothing set is enough for the section cases, which depend on how many blocks
// the body has and not on what they hold.
BlockContent paragraph() { return BlockContent(json::Shared<Paragraph>()); }

// The Base64 goes into the data URL unchecked. Malformed text therefore passes here and is refused
// later, when the walk decodes the URL to write the entry's bytes. The path is fixed, while the
// key the entry is filed under is chosen by the caller, so two entries can share a key.
opc::SharedMediaEntry media_entry(std::string base64) {
  auto e = std::make_shared<opc::MediaEntry>();
  e->path = "word/media/a.png";
  e->filename = "a.png";
  e->mime_type = "image/png";
  e->data_url = "data:image/png;base64," + std::move(base64);
  return e;
}

TEST(CanonicalDigest, FramesTheTextAfterTheDomainLine) {
  auto input = canonical_digest_input(CanonicalValue());
  ASSERT_TRUE(input.ok());
  // Pins the length that the stripping helpers rely on, apart from the text itself: 26 visible
  // characters and the newline.
  EXPECT_EQ(kDomainLine.size(), 27u);
  EXPECT_EQ(*input, "docx-document-canonical-v1\nnull\n");
  auto digest = canonical_digest(CanonicalValue());
  ASSERT_TRUE(digest.ok());
  // Computed once with Python's hashlib over the input above.
  EXPECT_EQ(*digest, "2cc06683b25c87fb82a984a961a8ce832538da895756f36470f059807a00fec7");

  // Each value here can be built without complaint and is refused only when encoded. The infinity
  // sits inside an array, which shows that nested values are checked too, and the map holds one
  // key twice.
  struct Case {
    CanonicalValue value;
    std::string message;
  };
  const Case failures[] = {
      {CanonicalValue::array({CanonicalValue::number(std::numeric_limits<double>::infinity())}),
       "canonical encoding failed: canonical JSON cannot encode a non-finite number"},
      {CanonicalValue::map({{"k", CanonicalValue()}, {"k", CanonicalValue()}}),
       "canonical encoding failed: canonical map contains duplicate key \"k\""},
  };
  // The digest must refuse whatever its input refuses, with the same message, so that a value
  // without a canonical text never gets a digest.
  for (const Case& c : failures) {
    auto failed_input = canonical_digest_input(c.value);
    ASSERT_FALSE(failed_input.ok());
    EXPECT_EQ(opc::package_error_display(failed_input.error()), c.message);
    auto failed_digest = canonical_digest(c.value);
    ASSERT_FALSE(failed_digest.ok());
    EXPECT_EQ(opc::package_error_display(failed_digest.error()), c.message);
  }
}

// Keys are compared as whole lists, so an extra key fails as surely as a missing one. The first
// model leaves its optional fields unset; the second sets them, mostly to empty values, to show
// that presence decides and not content.
TEST(CanonicalDocument, OptionalKeysOnlyWhenTheModelHoldsThem) {
  const ParsedDocument bare;
  auto value = write_canonical_document(bare, "PK");
  ASSERT_TRUE(value.ok());
  // An unset optional field leaves no key at all, rather than a key holding null. The package keys
  // checked next are those that even an untouched model writes.
  EXPECT_EQ(keys_of(*value), (std::vector<std::string>{"originalBuffer", "package"}));
  const CanonicalValue& package = member(*value, "package");
  EXPECT_EQ(keys_of(package), (std::vector<std::string>{"charts", "document", "fontTable", "media", "numbering",
                                                        "relationships", "settings", "theme"}));
  EXPECT_EQ(keys_of(member(package, "document")), (std::vector<std::string>{"content"}));
  EXPECT_EQ(keys_of(member(package, "theme")),
            (std::vector<std::string>{"colorMap", "colorScheme", "fontScheme", "name"}));
  EXPECT_EQ(member(*value, "originalBuffer").as_bytes(), "PK");
  // Called without bytes, so the buffer is written as an empty binary with a length of 0, unlike
  // the value above, which was given "PK".
  const std::string text = canonical_text(bare);
  // Empty containers keep their kind in the text: a keyed map is {"$map":[]}, a plain object is
  // {}, and a list is []. Swapping one form for another would change the digest even though
  // nothing is stored in any of them.
  for (const std::string_view expected :
       {R"("relationships":{"$map":[]})", R"("media":{"$map":[]})", R"("charts":{"$map":[]})",
        R"("originalBuffer":{"$binary":{"base64":"","byteLength":0}})", R"("colorMap":{})",
        R"("numbering":{"abstractNums":[],"nums":[]})"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in " << text;
  }

  ParsedDocument full;
  full.template_variables.emplace();
  full.warnings = std::vector<std::string>{"w"};
  DocumentPackage& p = full.package;
  // Calling emplace makes the field present but empty. Each one must then bring its key, so a walk
  // that skipped empty containers would fail the lists below.
  p.styles.emplace();
  p.header_entries.emplace();
  p.footer_entries.emplace();
  p.footnotes.emplace();
  p.endnotes.emplace();
  p.footnote_separators.emplace();
  p.endnote_separators.emplace();
  p.document.sections.emplace();
  p.document.final_section_properties.emplace();
  p.document.comments.emplace();
  auto full_value = write_canonical_document(full, "");
  ASSERT_TRUE(full_value.ok());
  EXPECT_EQ(keys_of(*full_value),
            (std::vector<std::string>{"originalBuffer", "package", "templateVariables", "warnings"}));
  EXPECT_EQ(keys_of(member(*full_value, "package")),
            (std::vector<std::string>{"charts", "document", "endnoteSeparators", "endnotes", "fontTable", "footers",
                                      "footnoteSeparators", "footnotes", "headers", "media", "numbering",
                                      "relationships", "settings", "styles", "theme"}));
  EXPECT_EQ(keys_of(member(member(*full_value, "package"), "document")),
            (std::vector<std::string>{"comments", "content", "finalSectionProperties", "sections"}));
  // Key lists alone would not show what was written under each key, so some of the set fields are
  // also checked as text. Headers come out as a map, while footnotes, comments and template
  // variables come out as lists.
  const std::string full_text = canonical_text(full);
  for (const std::string_view expected :
       {R"("templateVariables":[])", R"("warnings":["w"])", R"("headers":{"$map":[]})", R"("footnotes":[])",
        R"("comments":[])", R"("styles":{"styles":[]})"}) {
    EXPECT_NE(full_text.find(expected), std::string::npos) << expected << " in " << full_text;
  }
}

// Each case fills a fresh model and names either a piece of its text or its complete failure
// message.
TEST(CanonicalDocument, EdgeCases) {
  struct Case {
    std::string name;
    std::function<void(ParsedDocument&)> fill;
    std::string expected;  // a piece of the text, or the whole failure
  };
  // Two blocks give the section cases their bounds: positions 0 to 2 are valid ends, and 3 is the
  // first one beyond the body.
  auto two_blocks = [](ParsedDocument& d) {
    d.package.document.content = {paragraph(), paragraph()};
  };
  auto section = [two_blocks](uint64_t start, uint64_t end) {
    // Captures by value because the lambda is stored in the table and runs after this call has
    // returned; references to start and end would dangle by then.
    return [=](ParsedDocument& d) {
      two_blocks(d);
      // The end is exclusive. With two blocks, 1 to 1 is a valid empty section and 0 to 2 takes
      // both, while 0 to 3 runs past the body and 2 to 1 goes backwards, so the last two fail with
      // the same message.
      d.package.document.sections = std::vector<SectionContentRange>{{.content_start = start, .content_end = end}};
    };
  };
  auto media = [](std::string base64) {
    return [=](ParsedDocument& d) { d.package.media_entries = {{"word/media/a.png", media_entry(base64)}}; };
  };
  // In the Base64 cases, AP8Q is four symbols of 6 bits, which make the 3 bytes 00 FF 10. A*A also
  // lacks padding, yet the symbol is reported, so symbols are checked before padding. Five symbols
  // leave one over, whose 6 bits cannot fill a byte. In AB== only the top 2 bits of B are used,
  // and its low bits are not zero. The numbers 42 and 66 are the character codes of * and B.
  const Case cases[] = {
      {"a section whose range is empty", section(1, 1), R"("sections":[{"content":[],"properties":)"},
      {"a section over the whole body", section(0, 2), R"("sections":[{"content":[{)"},
      {"a section ending beyond the body", section(0, 3),
       "canonical encoding failed: S9 section content range is invalid"},
      {"a section ending before it starts", section(2, 1),
       "canonical encoding failed: S9 section content range is invalid"},
      {"a section with an id",
       [](ParsedDocument& d) {
         // No range is given and the body has no blocks, so the section's content is empty. The id
         // falls between content and properties because keys are written in sorted order.
         d.package.document.sections = std::vector<SectionContentRange>{{.id = "s1"}};
       },
       R"("sections":[{"content":[],"id":"s1","properties":)"},
      {"targetMode only with a mode",
       [](ParsedDocument& d) {
         // The entries differ in whether a mode is set. An unset mode must leave the key out, as
         // no default is written in its place. The entries themselves stay in list order inside
         // the map.
         d.package.relationship_entries = {{"rId1", {"rId1", "t/image", "media/a.png", std::nullopt}},
                                           {"rId2", {"rId2", "t/link", "https://x.test/", opc::TargetMode::External}}};
       },
       R"("relationships":{"$map":[["rId1",{"id":"rId1","target":"media/a.png","type":"t/image"}],)"
       R"(["rId2",{"id":"rId2","target":"https://x.test/","targetMode":"External","type":"t/link"}]]})"},
      {"media bytes decoded", media("AP8Q"),
       R"("media":{"$map":[["word/media/a.png",{"data":{"$binary":{"base64":"AP8Q","byteLength":3}},)"
       R"("dataUrl":"data:image/png;base64,AP8Q","filename":"a.png","mimeType":"image/png",)"
       R"("path":"word/media/a.png"}]]})"},
      // The decoder's order of checks decides which rule a text breaks first.
      {"media without its padding", media("AAA"), "canonical encoding failed: Invalid padding"},
      {"media with a symbol outside the alphabet", media("A*A"), "canonical encoding failed: Invalid symbol 42, offset 1."},
      {"media with one symbol left over", media("AAAAA"), "canonical encoding failed: Invalid input length: 5"},
      {"media with stray bits", media("AB=="), "canonical encoding failed: Invalid last symbol 66, offset 1."},
      {"two media entries under one key",
       [](ParsedDocument& d) {
         // The entries are a list of pairs, so the model can hold one key twice. The canonical
         // form refuses this instead of keeping either entry.
         d.package.media_entries = {{"k", media_entry("")}, {"k", media_entry("")}};
       },
       "canonical encoding failed: canonical map contains duplicate key \"k\""},
      {"a style without a name",
       [](ParsedDocument& d) {
         d.package.styles.emplace();
         d.package.styles->styles.push_back(made<Style>([&](Style& r) { r.style_id = "A"; r.type = "paragraph"; }));
       },
       R"("styles":{"styles":[{"styleId":"A","type":"paragraph"}]})"},
      {"numbering instances with and without overrides",
       [](ParsedDocument& d) {
         // Only the second instance sets its overrides, so only it carries levelOverrides. That
         // key lands between abstractNumId and numId, which is again the sorted order and not the
         // order of the fields.
         d.package.numbering.nums = {NumberingInstance{.num_id = 2, .abstract_num_id = 1},
                                     NumberingInstance{.num_id = 3, .abstract_num_id = 1,
                                                       .level_overrides = std::vector<LevelOverride>{{.ilvl = 0}}}};
       },
       R"("nums":[{"abstractNumId":1,"numId":2},{"abstractNumId":1,"levelOverrides":[{"ilvl":0}],"numId":3}])"},
      {"two headers under one id",
       [](ParsedDocument& d) {
         d.package.header_entries = HeaderFooterEntries{{"rId7", {.type = "header"}}, {"rId7", {.type = "header"}}};
       },
       "canonical encoding failed: canonical map contains duplicate key \"rId7\""},
  };
  for (const Case& c : cases) {
    ParsedDocument model;
    c.fill(model);
    const std::string text = canonical_text(model);
    // The prefix of the expected string picks the comparison. A failure must match in full, since
    // the message is all that canonical_text returned; a success is searched for a fragment, so
    // defaults elsewhere in the document need not be spelled out.
    if (c.expected.starts_with("canonical encoding failed: ")) {
      EXPECT_EQ(text, c.expected) << c.name;
    } else {
      EXPECT_NE(text.find(c.expected), std::string::npos) << c.name << ": " << text;
    }
  }
}

// Objects are written in key order, so the order in which a model's maps were filled is not part
// of the text, though the model's own compact form keeps it.
TEST(CanonicalDocument, SameTextWhateverOrderTheMapsWereFilledIn) {
  // The fonts go in as Jpan, Arab, Hebr in one model and in reverse in the other. Neither order is
  // the sorted one, so a writer that merely kept either order would not produce the expected text.
  ParsedDocument forward, backward;
  const std::pair<std::string, std::string> fonts[] = {{"Jpan", "MS Mincho"}, {"Arab", "Times New Roman"},
                                                       {"Hebr", "David"}};
  for (const auto& [script, face] : fonts) forward.package.theme.font_scheme.major_font.fonts.put(script, face);
  for (auto it = std::rbegin(fonts); it != std::rend(fonts); ++it) {
    backward.package.theme.font_scheme.major_font.fonts.put(it->first, it->second);
  }
  forward.package.theme.color_map.put("bg1", "lt1");
  forward.package.theme.color_map.put("tx1", "dk1");
  backward.package.theme.color_map.put("tx1", "dk1");
  backward.package.theme.color_map.put("bg1", "lt1");
  // Guards the comparison below: if the two themes already had the same compact form, equal
  // canonical texts would prove nothing about ordering.
  ASSERT_NE(json::to_json_text(forward.package.theme), json::to_json_text(backward.package.theme));
  const std::string text = canonical_text(forward, "bytes");
  EXPECT_EQ(text, canonical_text(backward, "bytes"));
  EXPECT_NE(text.find(R"("colorMap":{"bg1":"lt1","tx1":"dk1"})"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("fonts":{"Arab":"Times New Roman","Hebr":"David","Jpan":"MS Mincho"})"), std::string::npos);
}

// --- At the open -------------------------------------------------------------------------------

constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The body is pasted in as it is, so it must be well-formed and may use the w and r prefixes
// declared on the root.
std::string document_xml(std::string_view body) {
  return std::string(R"(<w:document xmlns:w=")") + std::string(kW) + R"(" xmlns:r=")" + std::string(kR) +
         R"("><w:body>)" + std::string(body) + "</w:body></w:document>";
}

// The final sectPr is what gives this document its finalSectionProperties in the golden text. The
// same page size appears again as the properties of its one section.
ZipBuilder plain_package() {
  ZipBuilder b;
  b.add_stored("[Content_Types].xml", "<Types/>")
      .add_stored("_rels/.rels",
                  R"(<Relationships><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/)"
                  R"(2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)")
      .add_stored("word/document.xml", document_xml(R"(<w:p><w:r><w:t>Hello</w:t></w:r></w:p>)"
                                                    R"(<w:sectPr><w:pgSz w:w="12240" w:h="15840"/></w:sectPr>)"));
  return b;
}

// The picture and the chart are reached through the main part's relationships: the canonical
// walk holds them as its media and chart maps, whatever the body's drawings become.
ZipBuilder package_with_chart_picture_and_comment() {
  // The comment range encloses the run "See", so its start and end get the offsets 0 and 3 in the
  // golden text. There is no sectPr, so finalSectionProperties is absent and the section carries
  // default page properties instead.
  const std::string body =
      R"(<w:p><w:commentRangeStart w:id="0"/><w:r><w:t>See</w:t></w:r><w:commentRangeEnd w:id="0"/>)"
      R"(<w:r><w:commentReference w:id="0"/></w:r></w:p>)";
  ZipBuilder b;
  // Targets in the main part's relationships are relative to word/. The golden text lists the
  // picture and the chart twice each, under the full part path and under the target as written,
  // for example word/media/image1.png and media/image1.png. The picture is just the 8 bytes of the
  // PNG signature, enough for a media entry.
  b.add_stored("[Content_Types].xml", "<Types/>")
      .add_stored("_rels/.rels",
                  R"(<Relationships><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/)"
                  R"(2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)")
      .add_stored("word/document.xml", document_xml(body))
      .add_stored("word/_rels/document.xml.rels",
                  R"(<Relationships>)"
                  R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/image1.png"/>)"
                  R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart" Target="charts/chart1.xml"/>)"
                  R"(<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments" Target="comments.xml"/>)"
                  R"(</Relationships>)")
      .add_stored("word/media/image1.png", std::string("\x89PNG\r\n\x1a\n", 8))
      .add_stored("word/charts/chart1.xml",
                  R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart>)"
                  R"(<c:plotArea><c:barChart><c:ser><c:val><c:numLit><c:pt idx="0"><c:v>4</c:v></c:pt></c:numLit>)"
                  R"(</c:val></c:ser></c:barChart></c:plotArea></c:chart></c:chartSpace>)")
      .add_stored("word/comments.xml",
                  std::string(R"(<w:comments xmlns:w=")") + std::string(kW) +
                      R"("><w:comment w:id="0" w:author="Ann" w:date="2026-01-01T00:00:00Z">)"
                      R"(<w:p><w:r><w:t>Note</w:t></w:r></w:p></w:comment></w:comments>)");
  return b;
}

OpenRequest digest_request() {
  OpenRequest request;
  request.compute_canonical_digest = true;
  return request;
}

// The canonical text an open kept, with the package's Base64 and length put back as placeholders.
std::string kept_text(const OpenResult& opened, const std::string& bytes) {
  // The kept text is the Base64 of the whole digest input, domain line included. The caller must
  // already have checked that the open kept one, since the optional is dereferenced here.
  auto input = decode_base64(*opened.canonical_text);
  EXPECT_TRUE(input.ok());
  std::string text = input->substr(kDomainLine.size(), input->size() - kDomainLine.size() - 1);
  // Rebuilds the exact compact object that the walk writes for the package bytes. Finding it
  // proves that the bytes were kept unaltered; replacing it keeps the golden strings free of the
  // whole package in Base64.
  const std::string buffer = R"({"$binary":{"base64":")" + base64_encode(bytes) + R"(","byteLength":)" +
                             std::to_string(bytes.size()) + "}}";
  const size_t at = text.find(buffer);
  EXPECT_NE(at, std::string::npos);
  // Calling replace at npos would throw, so a missing buffer is left to the expectation above, and
  // the unreplaced text then also fails the caller's comparison.
  if (at != std::string::npos) text.replace(at, buffer.size(), "@PACKAGE@");
  return text;
}

// What both packages share: the default settings and theme, and no template variables.
constexpr std::string_view kDefaultsTail =
    R"(,"settings":{"compatibilityFlags":{"balanceSingleByteDoubleByteWidth":false,"compatibilityMode":12,")"
    R"(doNotExpandShiftReturn":false,"noLeading":false,"useWord97LineBreakRules":false},"defaultTabStop":72)"
    R"(0},"theme":{"colorMap":{},"colorScheme":{"accent1":"4472C4","accent2":"ED7D31","accent3":"A5A5A5","a)"
    R"(ccent4":"FFC000","accent5":"5B9BD5","accent6":"70AD47","dk1":"000000","dk2":"44546A","folHlink":"954)"
    R"(F72","hlink":"0563C1","lt1":"FFFFFF","lt2":"E7E6E6"},"fontScheme":{"majorFont":{"cs":"","ea":"","fon)"
    R"(ts":{},"latin":"Calibri Light"},"minorFont":{"cs":"","ea":"","fonts":{},"latin":"Calibri"}},"name":")"
    R"(Office Theme"}},"templateVariables":[]})";

TEST(CanonicalDigestAtOpen, KeepsTheGoldenTextAndItsDigestOnlyWhenAsked) {
  // The package is held as a builder and turned into bytes in the loop, because those same bytes
  // are needed again to find the buffer in the kept text.
  struct Golden {
    ZipBuilder package;
    std::string head;  // the text up to the settings, "@PACKAGE@" standing for the package bytes
  };
  // A section repeats the blocks in its range, so "Hello" occurs under both content and sections.
  // Neither package has a styles part and neither text has a styles key, while headers, footers
  // and notes appear empty: an open sets those fields even when it finds none.
  const Golden goldens[] = {
      {plain_package(),
        R"({"originalBuffer":@PACKAGE@,"package":{"charts":{"$map":[]},"document":{"content":[{"content":[{"con)"
        R"(tent":[{"text":"Hello","type":"text"}],"type":"run"}],"type":"paragraph"}],"finalSectionProperties":)"
        R"({"pageHeight":15840,"pageWidth":12240},"sections":[{"content":[{"content":[{"content":[{"text":"Hell)"
        R"(o","type":"text"}],"type":"run"}],"type":"paragraph"}],"properties":{"pageHeight":15840,"pageWidth":)"
        R"(12240}}]},"endnoteSeparators":[],"endnotes":[],"fontTable":{"fonts":[]},"footers":{"$map":[]},"footn)"
        R"(oteSeparators":[],"footnotes":[],"headers":{"$map":[]},"media":{"$map":[]},"numbering":{"abstractNum)"
        R"(s":[],"nums":[]},"relationships":{"$map":[]})"},
      {package_with_chart_picture_and_comment(),
        R"({"originalBuffer":@PACKAGE@,"package":{"charts":{"$map":[["word/charts/chart1.xml",{"chartType":"col)"
        R"(umn","path":"word/charts/chart1.xml","plotGroups":[{"axisIds":[],"chartType":"column","hiLowLines":f)"
        R"(alse,"series":[{"categories":[],"color":"#4472C4","points":[{"color":"#4472C4","index":0}],"values":)"
        R"([4]}],"showDataLabels":false,"upDownBars":false,"varyColors":true}],"series":[{"categories":[],"colo)"
        R"(r":"#4472C4","values":[4]}],"type":"chart"}],["charts/chart1.xml",{"chartType":"column","path":"word)"
        R"(/charts/chart1.xml","plotGroups":[{"axisIds":[],"chartType":"column","hiLowLines":false,"series":[{")"
        R"(categories":[],"color":"#4472C4","points":[{"color":"#4472C4","index":0}],"values":[4]}],"showDataLa)"
        R"(bels":false,"upDownBars":false,"varyColors":true}],"series":[{"categories":[],"color":"#4472C4","val)"
        R"(ues":[4]}],"type":"chart"}]]},"document":{"comments":[{"author":"Ann","blockContent":[{"content":[{")"
        R"(content":[{"text":"Note","type":"text"}],"type":"run"}],"type":"paragraph"}],"content":[{"content":[)"
        R"({"content":[{"text":"Note","type":"text"}],"type":"run"}],"type":"paragraph"}],"date":"2026-01-01T00)"
        R"(:00:00Z","id":0,"paletteIndex":0,"status":"active"}],"content":[{"content":[{"id":0,"offset":0,"type)"
        R"(":"commentRangeStart"},{"content":[{"text":"See","type":"text"}],"type":"run"},{"id":0,"offset":3,"t)"
        R"(ype":"commentRangeEnd"},{"content":[{"id":0,"type":"commentReference"}],"type":"run"}],"type":"parag)"
        R"(raph"}],"sections":[{"content":[{"content":[{"id":0,"offset":0,"type":"commentRangeStart"},{"content)"
        R"(":[{"text":"See","type":"text"}],"type":"run"},{"id":0,"offset":3,"type":"commentRangeEnd"},{"conten)"
        R"(t":[{"id":0,"type":"commentReference"}],"type":"run"}],"type":"paragraph"}],"properties":{"columnCou)"
        R"(nt":1,"columnSpace":720,"equalWidth":true,"footerDistance":720,"gutter":0,"headerDistance":720,"marg)"
        R"(inBottom":1440,"marginLeft":1440,"marginRight":1440,"marginTop":1440,"orientation":"portrait","pageH)"
        R"(eight":15840,"pageWidth":12240,"sectionStart":"nextPage","verticalAlign":"top"}}]},"endnoteSeparator)"
        R"(s":[],"endnotes":[],"fontTable":{"fonts":[]},"footers":{"$map":[]},"footnoteSeparators":[],"footnote)"
        R"(s":[],"headers":{"$map":[]},"media":{"$map":[["word/media/image1.png",{"data":{"$binary":{"base64":")"
        R"(iVBORw0KGgo=","byteLength":8}},"dataUrl":"data:image/png;base64,iVBORw0KGgo=","filename":"image1.png)"
        R"(","mimeType":"image/png","path":"word/media/image1.png"}],["media/image1.png",{"data":{"$binary":{"b)"
        R"(ase64":"iVBORw0KGgo=","byteLength":8}},"dataUrl":"data:image/png;base64,iVBORw0KGgo=","filename":"im)"
        R"(age1.png","mimeType":"image/png","path":"word/media/image1.png"}]]},"numbering":{"abstractNums":[],")"
        R"(nums":[]},"relationships":{"$map":[["rId2",{"id":"rId2","target":"media/image1.png","type":"http://s)"
        R"(chemas.openxmlformats.org/officeDocument/2006/relationships/image"}],["rId3",{"id":"rId3","target":")"
        R"(charts/chart1.xml","type":"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart)"
        R"("}],["rId4",{"id":"rId4","target":"comments.xml","type":"http://schemas.openxmlformats.org/officeDoc)"
        R"(ument/2006/relationships/comments"}]]})"},
  };
  for (const Golden& g : goldens) {
    const std::string bytes = g.package.build();
    auto opened = open_package(bytes, digest_request(), opc::ParseLimits{});
    ASSERT_TRUE(opened.ok()) << opc::package_error_display(opened.error());
    ASSERT_TRUE(opened->canonical_text && opened->canonical_digest);
    EXPECT_EQ(kept_text(*opened, bytes), g.head + std::string(kDefaultsTail));
    // Ties the two results together: the digest is the SHA-256 of the decoded text, so anyone
    // holding the kept text can recompute it.
    EXPECT_EQ(*opened->canonical_digest, opc::package_sha256_hex(*decode_base64(*opened->canonical_text)));

    // A second open of the same bytes must repeat both results exactly, so nothing that varies
    // between opens, such as a generated identity, may reach the text.
    auto again = open_package(bytes, digest_request(), opc::ParseLimits{});
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->canonical_text, opened->canonical_text);
    EXPECT_EQ(again->canonical_digest, opened->canonical_digest);

    // A default request must leave both fields unset, and the open itself must still succeed.
    auto unasked = open_package(bytes, OpenRequest{}, opc::ParseLimits{});
    ASSERT_TRUE(unasked.ok());
    EXPECT_FALSE(unasked->canonical_text);
    EXPECT_FALSE(unasked->canonical_digest);
  }
}

}  // namespace
}  // namespace qmd::docx::canonical_document_test
