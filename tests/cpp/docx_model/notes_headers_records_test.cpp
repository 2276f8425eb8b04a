// Notes, headers and footers and the document root through their JSON forms.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "docx_model/notes_headers_json.hpp"
#include "docx_model/parsed_document_json.hpp"
#include "json/canonical.hpp"
#include "support/json_forms.hpp"

namespace qmd::docx::notes_headers_records_test {

using namespace qmd::opc;
namespace {

using testing::expect_round_trip;
using testing::read_outcome;
using testing::ReadFrom;

constexpr double kInf = std::numeric_limits<double>::infinity();

// outcome is "ok " followed by the record written back as text, or the reader's error message, so
// one string comparison covers both acceptance and refusal.
struct Case {
  const char* text;
  const char* outcome;
};

TEST(NoteJson, WritesTheFourAlwaysPresentKeysThenOnlyWhatIsHeld) {
  // With just type given, id 0.0, noteType normal and the empty content come from the record's
  // defaults and are still written, while empty bindings, absent XML and an absent ordinal leave
  // no key.
  EXPECT_EQ(json::to_json_text(Note{.type = "footnote"}),
            R"({"type":"footnote","id":0.0,"noteType":"normal","content":[]})");
  Note full{.type = "endnote", .id = -1, .note_type = "separator", .content = {BlockContent(Paragraph{})},
            .custom_root_bindings = {{"xmlns:x", "urn:x"}}, .verbatim_xml = "<w:endnote/>", .source_ordinal = 7};
  // A binding pair becomes an object with name and value. id is a floating-point number and gets a
  // decimal point; sourceOrdinal is an integer and does not.
  EXPECT_EQ(json::to_json_text(full),
            R"({"type":"endnote","id":-1.0,"noteType":"separator","content":[{"type":"paragraph","content":[]}],)"
            R"("customRootBindings":[{"name":"xmlns:x","value":"urn:x"}],"verbatimXml":"<w:endnote/>",)"
            R"("sourceOrdinal":7})");
  EXPECT_EQ(json::value_to_text(json::to_json_value(Note{.type = "footnote", .id = 3})),
            R"({"content":[],"id":3.0,"noteType":"normal","type":"footnote"})");
  expect_round_trip(full);
  // 4294967295 is 2^32 - 1, the largest ordinal an unsigned 32-bit member can hold, and it must
  // come back unchanged.
  expect_round_trip(Note{.type = "footnote", .source_ordinal = 4294967295u});
}

TEST(NoteJson, ReaderRefusesWhatTheRecordCannotHold) {
  // The ordinal is tried on both sides of the 32-bit limit: 4294967295 passes, while 4294967296,
  // -1 and 1.5 are refused. null counts as absent for the optional verbatimXml and sourceOrdinal
  // but is an error for the required id. The array form gives the seven members by position, with
  // null for the absent ones.
  const Case cases[] = {
      {R"({"type":"footnote","id":1,"noteType":"normal","content":[],"sourceOrdinal":4294967295})",
       R"(ok {"type":"footnote","id":1.0,"noteType":"normal","content":[],"sourceOrdinal":4294967295})"},
      {R"({"type":"footnote","id":1,"noteType":"normal","content":[],"sourceOrdinal":4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"type":"footnote","id":1,"noteType":"normal","content":[],"sourceOrdinal":-1})",
       "invalid value: integer `-1`, expected u32"},
      {R"({"type":"footnote","id":1,"noteType":"normal","content":[],"sourceOrdinal":1.5})",
       "invalid type: floating point `1.5`, expected u32"},
      {R"({"type":"footnote","id":1,"noteType":"normal","content":[],"verbatimXml":null,"sourceOrdinal":null,"x":1})",
       R"(ok {"type":"footnote","id":1.0,"noteType":"normal","content":[]})"},
      {R"({"type":"footnote","id":null,"noteType":"normal","content":[]})", "invalid type: null, expected f64"},
      {R"({"type":"footnote","id":1,"noteType":"normal"})", "missing field `content`"},
      {R"(["endnote",2,"normal",[],[],null,null])", R"(ok {"type":"endnote","id":2.0,"noteType":"normal","content":[]})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_outcome<Note>(c.text, ReadFrom::value), c.outcome) << c.text;
  }
  // A repeated key is only seen in text; the value form has kept one of them.
  EXPECT_EQ(read_outcome<Note>(R"({"type":"footnote","id":1,"noteType":"normal","content":[],"id":2})",
                               ReadFrom::text)
                .substr(0, 19),
            "duplicate field `id");
}

TEST(HeaderFooterJson, WritesBindingsAndWatermarkOnlyWhenHeld) {
  EXPECT_EQ(json::to_json_text(HeaderFooter{.type = "footer"}),
            R"({"type":"footer","hdrFtrType":"default","content":[]})");
  HeaderFooter header{.type = "header", .custom_root_bindings = {{"xmlns:x", "urn:x"}},
                      .watermark = PictureWatermark{.width_emu = kInf}};
  // A width that is not finite is written as null, and so reads back as absent.
  EXPECT_EQ(json::to_json_text(header),
            R"({"type":"header","hdrFtrType":"default","content":[],)"
            R"("customRootBindings":[{"name":"xmlns:x","value":"urn:x"}],)"
            R"("watermark":{"kind":"picture","scale":1.0,"washout":false,"widthEmu":null}})");
  // The infinite width comes back absent, so the record read cannot equal the one written; that is
  // why it is checked by hand and not through expect_round_trip.
  auto back = json::read_json_text<HeaderFooter>(json::to_json_text(header));
  ASSERT_TRUE(back.ok());
  EXPECT_FALSE(std::get<PictureWatermark>(*back->watermark).width_emu);
  expect_round_trip(HeaderFooter{.type = "header", .content = {BlockContent(Paragraph{})},
                                 .watermark = TextWatermark{"DRAFT", "Calibri", "#C0C0C0", true, "diagonal", {}}});

  // kind selects which watermark to read, so leaving it out is an error even when text is given; a
  // null watermark simply means none.
  const Case cases[] = {
      {R"({"type":"header","hdrFtrType":"default","content":[],"watermark":null})",
       R"(ok {"type":"header","hdrFtrType":"default","content":[]})"},
      {R"({"type":"header","hdrFtrType":"first","content":[]})",
       R"(ok {"type":"header","hdrFtrType":"first","content":[]})"},
      {R"({"type":"header","content":[]})", "missing field `hdrFtrType`"},
      {R"({"type":"header","hdrFtrType":"default","content":[],"watermark":{"text":"x"}})", "missing field `kind`"},
      {R"(["footer","default",[],[],null])", R"(ok {"type":"footer","hdrFtrType":"default","content":[]})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_outcome<HeaderFooter>(c.text, ReadFrom::value), c.outcome) << c.text;
  }
}

TEST(HeaderFooterJson, EntryPairIsATwoElementArrayEvenForAnEmptyRecord) {
  const HeaderFooterEntries entries{{"rId7", HeaderFooter{.type = "header"}}};
  EXPECT_EQ(json::to_json_text(entries), R"([["rId7",{"type":"header","hdrFtrType":"default","content":[]}]])");
  EXPECT_EQ(json::value_to_text(json::to_json_value(entries)),
            R"([["rId7",{"content":[],"hdrFtrType":"default","type":"header"}]])");
  expect_round_trip(entries);
  // The pair is read by position and needs both halves: a lone id fails instead of being given a
  // default record.
  EXPECT_EQ(read_outcome<HeaderFooterEntries>(R"([["rId7"]])"), "invalid length 1, expected a tuple of size 2");
}

TEST(NotesHeadersCanonical, WritesKeysByBytesAndNonFiniteNumbersAsNull) {
  // Building the value and writing it can both fail. Either gives the word failed, which matches
  // no expected text, so the test reports a mismatch and does not dereference a failed result.
  auto canonical_text = [](const Result<json::CanonicalValue, json::CanonicalError>& v) {
    std::string out;
    if (!v.ok() || !json::write_canonical_json(*v, out).ok()) return std::string("failed");
    return out;
  };
  EXPECT_EQ(canonical_text(note_to_json_value({})), "[]");
  EXPECT_EQ(canonical_text(note_to_json_value({Note{.type = "footnote", .id = kInf, .source_ordinal = 2}})),
            R"([{"content":[],"id":null,"noteType":"normal","sourceOrdinal":2,"type":"footnote"}])");
  EXPECT_EQ(canonical_text(header_footer_to_json_value(HeaderFooter{.type = "header"})),
            R"({"content":[],"hdrFtrType":"default","type":"header"})");
}

// --- The root --------------------------------------------------------------------------------------

// The keys of the outermost object of a compact text, in the order the text writes them.
std::vector<std::string> top_level_keys(const std::string& text) {
  // Scans the characters without a parser, since the written order is what matters. For
  // {"a":{"b":1},"c":"d"} it returns a and c: b lies at depth 2, and d is not followed by a colon.
  std::vector<std::string> keys;
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      // Looks for the closing quote. A backslash skips two characters, so an escaped quote inside
      // the string does not end it.
      size_t end = i + 1;
      while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
      // Depth 1 is inside the outermost braces, and a colon right after the closing quote tells a
      // key from a string value. A space before the colon would hide the key, hence the need for
      // compact text.
      if (depth == 1 && end + 1 < text.size() && text[end + 1] == ':') keys.push_back(text.substr(i + 1, end - i - 1));
      // Lands on the closing quote, and the loop's own step goes past it, so braces and brackets
      // inside strings do not change the depth.
      i = end;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return keys;
}

TEST(WholeDocumentJson, BarePackageWritesOnlyItsAlwaysPresentKeysInDeclarationOrder) {
  DocumentPackage package;
  package.theme = default_theme();
  const std::string text = whole_document_to_json_text(package);
  // The styles, the header and footer entries and the four note lists are unset and leave no key,
  // whereas the three entry lists at the end are written even when empty.
  EXPECT_EQ(top_level_keys(text),
            (std::vector<std::string>{"document", "theme", "numbering", "settings", "fontTable",
                                      "relationshipEntries", "mediaEntries", "chartEntries"}));
  EXPECT_NE(text.find(R"("relationshipEntries":[],"mediaEntries":[],"chartEntries":[]})"), std::string::npos);
  EXPECT_NE(text.find(R"("defaultTabStop":720.0)"), std::string::npos) << text;

  // The value form holds the same content, its keys ordered by bytes.
  const json::Value value = whole_document_to_value(package);
  auto parsed = json::parse_value(text);
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(value, *parsed);
  const json::Value* tab_stop = value.as_object().find("settings")->as_object().find("defaultTabStop");
  // The kind is checked as well as the number, because an integer 720 would be written without its
  // decimal point.
  ASSERT_TRUE(tab_stop && tab_stop->kind() == json::Value::Kind::floating);
  EXPECT_EQ(tab_stop->as_f64_exact(), 720.0);
}

TEST(WholeDocumentJson, PresentEmptyListsAreWrittenAndTheValueOrdersKeysByBytes) {
  DocumentPackage package;
  package.styles = StyleSheet{};
  package.header_entries = HeaderFooterEntries{};
  package.footer_entries = HeaderFooterEntries{{"rId2", HeaderFooter{.type = "footer"}}};
  package.footnotes = std::vector<Note>{};
  package.endnotes = std::vector<Note>{};
  package.footnote_separators = std::vector<Note>{Note{.type = "footnote", .id = -1, .note_type = "separator"}};
  package.endnote_separators = std::vector<Note>{};
  const std::string text = whole_document_to_json_text(package);
  // An optional list that holds an empty vector is written as [], unlike an unset one. Searching
  // for one long piece of text also pins the order of the neighbouring members.
  EXPECT_NE(text.find(R"("headerEntries":[],"footerEntries":[["rId2",{"type":"footer","hdrFtrType":"default",)"
                      R"("content":[]}]],"footnotes":[],"endnotes":[],"footnoteSeparators":[{"type":"footnote",)"
                      R"("id":-1.0,"noteType":"separator","content":[]}],"endnoteSeparators":[],)"
                      R"("relationshipEntries":[])"),
            std::string::npos)
      << text;
  // By bytes, capitals sort before small letters: S is 0x53 and s is 0x73, so endnoteSeparators
  // comes before endnotes and footnoteSeparators before footnotes.
  EXPECT_EQ(top_level_keys(json::value_to_text(whole_document_to_value(package))),
            (std::vector<std::string>{"chartEntries", "document", "endnoteSeparators", "endnotes", "fontTable",
                                      "footerEntries", "footnoteSeparators", "footnotes", "headerEntries",
                                      "mediaEntries", "numbering", "relationshipEntries", "settings", "styles",
                                      "theme"}));
}

TEST(WholeDocumentJson, ThemeWritesEveryFontMapAndTheColourMapOnlyWhenHeld) {
  Theme theme = default_theme();
  // An emptied font map is still written as {}, whereas an empty colour map is left out
  // altogether.
  theme.font_scheme.major_font.fonts = {};
  const std::string text = json::to_json_text(theme);
  EXPECT_EQ(text.find("colorMap"), std::string::npos);
  EXPECT_NE(text.find(R"("fonts":{}})"), std::string::npos) << text;
  // tx1 goes in before bg1, the reverse of byte order, so the text and the value must show
  // different key orders.
  theme.color_map.put("tx1", "dk1");
  theme.color_map.put("bg1", "lt1");
  // Insertion order in the text, key order in the value.
  EXPECT_NE(json::to_json_text(theme).find(R"("colorMap":{"tx1":"dk1","bg1":"lt1"}})"), std::string::npos);
  EXPECT_NE(json::value_to_text(json::to_json_value(theme)).find(R"("colorMap":{"bg1":"lt1","tx1":"dk1"})"),
            std::string::npos);
}

TEST(WholeDocumentJson, WrapperWritesTemplateVariablesAndWarningsOnlyWhenHeld) {
  ParsedDocument doc;
  std::string text = json::to_json_text(doc);
  EXPECT_EQ(text.find("templateVariables"), std::string::npos);
  EXPECT_EQ(text.find("warnings"), std::string::npos);
  doc.template_variables = std::vector<std::string>{};
  doc.warnings = std::vector<std::string>{"No document.xml found in DOCX"};
  text = json::to_json_text(doc);
  // The leading comma and the closing brace place both members at the end of the wrapper; the
  // empty list of variables is held, so it appears as [].
  EXPECT_NE(text.find(R"(,"templateVariables":[],"warnings":["No document.xml found in DOCX"]})"), std::string::npos)
      << text;
  // The prefix {"package": is 11 characters long, so this shows that package is the first key.
  EXPECT_EQ(text.substr(0, 11), R"({"package":)");
}

}  // namespace
}  // namespace qmd::docx::notes_headers_records_test
