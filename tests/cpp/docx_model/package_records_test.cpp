/*
 * Pins the exact JSON text of document settings, font tables, package relationships and media
 * entries, and what the relationship reader accepts or refuses. Writing is checked along two
 * routes: json::to_json_text writes a record directly in its own member order, while
 * json::to_json_value followed by value_to_text gives the same data with sorted keys. Reading goes
 * through read_from_value, which folds the result into one string, either "ok " plus the rewritten
 * record or the bare error message, so both outcomes compare alike. The tests share no state.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "docx_model/document_settings_json.hpp"
#include "docx_model/font_table_json.hpp"
#include "docx_model/media_entry_json.hpp"
#include "opc/relationship_json.hpp"
#include "json/value_writer.hpp"
#include "support/property_record_helpers.hpp"
#include "support/made_record.hpp"

namespace qmd::docx::package_records_test {

using qmd::testing::made;

using namespace qmd::opc;
namespace {

using testing::read_from_value;

// Default settings are not an empty object: the tab stop and the compatibility flags hold plain
// values and are written even when untouched, while unset optional members leave no key.
TEST(DocumentSettingsJson, DefaultsWriteTabStopAndAllCompatibilityFlags) {
  EXPECT_EQ(json::to_json_text(DocumentSettings{}),
            R"({"defaultTabStop":720.0,"compatibilityFlags":{"compatibilityMode":12,)"
            R"("noLeading":false,"doNotExpandShiftReturn":false,"useWord97LineBreakRules":false,)"
            R"("balanceSingleByteDoubleByteWidth":false}})");
  // The value form sorts keys at each level, so compatibilityFlags moves ahead of defaultTabStop
  // and balanceSingleByteDoubleByteWidth leads the nested object.
  EXPECT_EQ(json::value_to_text(json::to_json_value(DocumentSettings{})),
            R"({"compatibilityFlags":{"balanceSingleByteDoubleByteWidth":false,)"
            R"("compatibilityMode":12,"doNotExpandShiftReturn":false,"noLeading":false,)"
            R"("useWord97LineBreakRules":false},"defaultTabStop":720.0})");
}

TEST(DocumentSettingsJson, PresentEmptyMembersAreEmptyObjects) {
  DocumentSettings s;
  // An engaged optional with nothing set inside writes {}, which a reader can tell apart from a
  // missing key.
  s.theme_font_lang = ThemeFontLanguages{};
  s.revision_view = RevisionView{.insertions_deletions = false};
  s.track_revisions = true;
  s.default_table_style = "TableGrid";
  const std::string text = json::to_json_text(s);
  EXPECT_NE(text.find(R"("defaultTableStyle":"TableGrid","themeFontLang":{},"compatibilityFlags")"),
            std::string::npos)
      << text;
  // The needle ends in two braces: the first closes revisionView, the second the settings object,
  // so the match also proves that revisionView comes last.
  EXPECT_NE(text.find(R"("trackRevisions":true,"revisionView":{"insertionsDeletions":false}})"),
            std::string::npos)
      << text;
}

TEST(FontTableJson, WritesOnlyPresentMembers) {
  FontTable table;
  table.fonts.push_back(made<FontTableEntry>([&](FontTableEntry& r) { r.name = "Calibri"; }));
  table.fonts.push_back(made<FontTableEntry>([&](FontTableEntry& r) {
    r.name = "Embedded";
    r.family = "swiss";
    r.embed_bold = EmbeddedFontReference{.rel_id = "rId1"};
    r.embed_italic = EmbeddedFontReference{ .rel_id = "rId2", .font_key = "{K}", .subsetted = true};
  }));
  EXPECT_EQ(json::to_json_text(table),
            R"({"fonts":[{"name":"Calibri"},{"name":"Embedded","family":"swiss",)"
            R"("embedBold":{"relId":"rId1"},)"
            R"("embedItalic":{"relId":"rId2","fontKey":"{K}","subsetted":true}}]})");
  // The font list is not optional, so an empty table still writes its key with [].
  EXPECT_EQ(json::to_json_text(FontTable{}), R"({"fonts":[]})");
}

TEST(RelationshipJson, WritesTargetModeOnlyWhenPresent) {
  EXPECT_EQ(json::to_json_text(Relationship{"rId1", "t", "media/a.png", std::nullopt}),
            R"({"id":"rId1","type":"t","target":"media/a.png"})");
  EXPECT_EQ(json::to_json_text(Relationship{"rId2", "t", "http://x", TargetMode::External}),
            R"({"id":"rId2","type":"t","target":"http://x","targetMode":"External"})");
}

TEST(RelationshipJson, ReaderAcceptsAndRefuses) {
  struct Case {
    const char* json;
    std::string expected;
  };
  // Object input may omit targetMode, give it as null or carry unknown keys, but array input is
  // positional and needs all four elements: ["r","t","x",null] reads, ["r","t","x"] fails with
  // length 3. A mode may be a string or a map whose single key is the variant name; matching is
  // case-sensitive.
  const Case cases[] = {
      {R"({"id":"r","type":"t","target":"x"})", R"(ok {"id":"r","type":"t","target":"x"})"},
      {R"({"id":"r","type":"t","target":"x","targetMode":null,"extra":1})",
       R"(ok {"id":"r","type":"t","target":"x"})"},
      {R"({"id":"r","type":"t","target":"x","targetMode":"Internal"})",
       R"(ok {"id":"r","type":"t","target":"x","targetMode":"Internal"})"},
      {R"({"id":"r","type":"t","target":"x","targetMode":{"External":null}})",
       R"(ok {"id":"r","type":"t","target":"x","targetMode":"External"})"},
      {R"(["r","t","x",null])", R"(ok {"id":"r","type":"t","target":"x"})"},
      {R"({"id":"r","type":"t"})", "missing field `target`"},
      {R"({"id":"r","type":"t","target":"x","targetMode":"external"})",
       "unknown variant `external`, expected `External` or `Internal`"},
      {R"({"id":"r","type":"t","target":"x","targetMode":{}})",
       "invalid value: map, expected map with a single key"},
      {R"({"id":"r","type":"t","target":"x","targetMode":1})",
       "invalid type: integer `1`, expected string or map"},
      {R"(["r","t","x"])", "invalid length 3, expected struct Relationship with 4 elements"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_from_value<Relationship>(c.json), c.expected) << c.json;
}

// The result has two layers: ok() says whether the value could be read, has_value() whether a mode
// was present. Null succeeds with no mode, whereas a boolean fails.
TEST(RelationshipJson, TargetModeReaderTakesNullAsAbsent) {
  auto absent = relationship_target_mode_from_json_value(json::Value());
  ASSERT_TRUE(absent.ok());
  EXPECT_FALSE(absent->has_value());
  auto external = relationship_target_mode_from_json_value(json::Value("External"));
  ASSERT_TRUE(external.ok());
  EXPECT_EQ(*external, TargetMode::External);
  EXPECT_FALSE(relationship_target_mode_from_json_value(json::Value(true)).ok());
}

TEST(MediaEntryJson, WritesBase64FromTheDataUrlTail) {
  MediaEntry e;
  e.path = "word/media/a.png";
  e.mime_type = "image/png";
  // QUJD is the Base64 form of the three bytes ABC, so the data URL and the bytes describe the
  // same content. The raw bytes get no key of their own.
  e.data_url = "data:image/png;base64,QUJD";
  e.bytes = std::make_shared<const std::string>("ABC");
  const std::string without_name = json::to_json_text(e);
  EXPECT_EQ(without_name,
            R"({"path":"word/media/a.png","mimeType":"image/png","base64":"QUJD",)"
            R"("dataUrl":"data:image/png;base64,QUJD"})");
  e.filename = "a.png";
  // A shared pointer writes as the entry it points to, with no wrapper around it. The filename was
  // set just before, so its key appears here and not in the first text.
  const SharedMediaEntry shared = std::make_shared<const MediaEntry>(e);
  EXPECT_EQ(json::value_to_text(json::to_json_value(shared)),
            R"({"base64":"QUJD","dataUrl":"data:image/png;base64,QUJD","filename":"a.png",)"
            R"("mimeType":"image/png","path":"word/media/a.png"})");
}

}  // namespace
}  // namespace qmd::docx::package_records_test
