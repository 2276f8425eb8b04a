/*
 * Checks which font bytes a FontStore accepts, what it says about those it refuses, and what a
 * registered face then offers. The refusal tests damage copies of a valid face or load faulty
 * fixtures, and compare error messages, so a change of wording fails here too. Ids are handed out
 * from 0 in order of registration, and a refused face must use up neither an id nor a place in the
 * count. Tests that need a fixture skip themselves when it is absent.
 */
#include "text/font_store.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "text/face_choice.hpp"
#include "text/font_fixture_files.hpp"
#include "text/glyph_outline.hpp"

namespace qmd::text::font_store_test {
namespace {

// Turns success into a word of its own, so a face accepted by mistake shows up as a readable
// mismatch against the expected error.
std::string message_of(const Result<FontId, FontStoreError>& result) {
  return result.ok() ? "registered" : font_store_error_message(result.error());
}

TEST(FontStore, NewStoreHasNoFaces) {
  FontStore store = font_store_new();
  EXPECT_EQ(store.face_count(), 0u);
  auto face = store.face(0);
  ASSERT_FALSE(face.ok());
  EXPECT_EQ(font_store_error_message(face.error()), "unknown FontId for this FontStore");
}

// Holds only while nothing else in the process makes a store between these two, so the
// constructions must stay adjacent.
TEST(FontStore, StoresMadeOneAfterTheOtherHaveIdsOneApart) {
  FontStore first;
  FontStore second;
  EXPECT_EQ(second.store_id(), first.store_id() + 1);
}

TEST(FontStore, ErrorMessages) {
  EXPECT_EQ(font_store_error_message({FontStoreErrorKind::GlyphOutOfRange, {}, 7}),
            "glyph id 7 out of range for this font");
  EXPECT_EQ(font_store_error_message({FontStoreErrorKind::Outline, "bad", 0}), "glyph outline error: bad");
  EXPECT_EQ(font_store_error_message({FontStoreErrorKind::MissingTable, "OS/2", 0}),
            "font is missing required table OS/2");
}

// Bytes edited from a valid face, so that each refusal of the gate is the only fault.
std::string with_u32(std::string bytes, size_t at, uint32_t value) {
  // Font files store numbers big-endian: 0x774F4646 is written as the bytes 77, 4F, 46, 46.
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
  return bytes;
}

TEST(FontStore, RefusedBytesLeaveTheStoreAsItWas) {
  QMD_FONT_FIXTURE(valid, "face_a.ttf");
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  };
  // The font header takes 12 bytes and each table record 16, so the first tag sits at 12 and the
  // second at 28. A cut at 40 therefore falls inside the second record, which ends at 44. An empty
  // message marks the case whose text is checked only in part below.
  std::vector<Case> cases = {
      {"text", "hello, not a font at all", "font parse error: not an OpenType font (it starts with 0x68656c6c)"},
      {"empty", "", "font parse error: the table directory is truncated"},
      {"directory cut short", valid.substr(0, 40), "font parse error: the table directory is truncated"},
      {"last table cut short", valid.substr(0, valid.size() - 40), ""},
      {"WOFF", with_u32(valid, 0, 0x774F4646), "font parse error: WOFF fonts are not supported"},
      {"WOFF2", with_u32(valid, 0, 0x774F4632), "font parse error: WOFF2 fonts are not supported"},
      // The second record's tag made the first's.
      {"a tag twice", with_u32(valid, 28, static_cast<uint32_t>(uint8_t(valid[12])) << 24 |
                                              uint32_t(uint8_t(valid[13])) << 16 |
                                              uint32_t(uint8_t(valid[14])) << 8 | uint8_t(valid[15])),
       "font parse error: table \"OS/2\" appears twice"},
  };
  // Where two tables are lacking, the message names head or hhea rather than OS/2, which pins the
  // order of the checks.
  const std::pair<const char*, const char*> fixtures[] = {
      {"short_head.ttf", "font is missing required table head"},
      {"no_os2.ttf", "font is missing required table OS/2"},
      {"no_hhea_no_os2.ttf", "font is missing required table hhea"},
      {"no_head_no_os2.ttf", "font is missing required table head"},
      {"collection.ttc", "font parse error: font collections are not supported"},
      {"upem_zero.ttf", "font parse error: unitsPerEm 0 is outside 16 to 16384"},
  };
  for (const auto& [name, message] : fixtures) {
    QMD_FONT_FIXTURE(bytes, name);
    cases.push_back({name, bytes, message});
  }

  FontStore store;
  // One good face goes in first, so a count of 1 after each refusal shows that nothing was added
  // and nothing lost.
  ASSERT_TRUE(store.register_face(valid).ok());
  for (const Case& c : cases) {
    auto result = store.register_face(c.bytes);
    if (c.message.empty()) {
      EXPECT_TRUE(message_of(result).rfind("font parse error: table ", 0) == 0) << c.what << ": " << message_of(result);
      EXPECT_NE(message_of(result).find("lies outside the font bytes"), std::string::npos) << c.what;
    } else {
      EXPECT_EQ(message_of(result), c.message) << c.what;
    }
    EXPECT_EQ(store.face_count(), 1u) << c.what;
  }
  // The next face still gets the next id.
  EXPECT_EQ(store.register_face(valid).value(), 1u);
}

TEST(FontStore, HeadTheShaperWouldIgnoreIsRefused) {
  QMD_FONT_FIXTURE(valid, "face_a.ttf");
  FontTables tables = read_font_tables(valid).value();
  // The table's data points into valid itself, so the pointer difference is its offset in the
  // file. Within head, the major version is at 0 and the magic number at 12.
  const size_t head = static_cast<size_t>(tables.find(font_tag("head"))->data() - valid.data());
  FontStore store;
  EXPECT_EQ(message_of(store.register_face(with_u32(valid, head + 12, 0x12345678))),
            "font parse error: the head table's magic number is wrong");
  EXPECT_EQ(message_of(store.register_face(with_u32(valid, head, 0x00020000))),
            "font parse error: the head table's major version is not 1");
  EXPECT_EQ(store.face_count(), 0u);
}

TEST(FontStore, SameBytesTwiceAreTwoFaces) {
  QMD_FONT_FIXTURE(valid, "face_a.ttf");
  FontStore store;
  EXPECT_EQ(store.register_face(valid).value(), 0u);
  EXPECT_EQ(store.register_face(valid).value(), 1u);
  const FaceEntry& face = *store.face(1).value();
  EXPECT_EQ(face.units_per_em(), 1000);
  EXPECT_EQ(face.horizontal_factor(), 1.0f);
  EXPECT_TRUE(face.has_shaping_face());
  EXPECT_EQ(face.glyph_count(), 3u);
  // The store keeps its own copy.
  EXPECT_NE(face.font_bytes().data(), valid.data());
  EXPECT_EQ(face.font_bytes(), valid);
}

TEST(FontStore, FaceTheShaperRefusesStillChoosesAndDraws) {
  QMD_FONT_FIXTURE(no_maxp, "no_maxp.ttf");
  FontStore store;
  ASSERT_EQ(store.register_face(no_maxp).value(), 0u);
  const FaceEntry& face = *store.face(0).value();
  // Without maxp there is no shaping face, yet registration succeeds, because character coverage
  // and outlines must work without one.
  EXPECT_FALSE(face.has_shaping_face());
  const FontId chain[] = {0};
  EXPECT_TRUE(font_store_face_for_char(store, chain, U'A').covered);
  auto outline = glyph_outline(store, 0, 2);
  ASSERT_TRUE(outline.ok()) << font_store_error_message(outline.error());
  EXPECT_EQ(outline.value().commands.front().verb, OutlineVerb::MoveTo);
}

}  // namespace
}  // namespace qmd::text::font_store_test
