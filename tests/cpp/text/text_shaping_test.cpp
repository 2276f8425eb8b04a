/*
 * Checks shape_text through a FontStore: glyph ids, advances and offsets in pixels, clusters as
 * byte offsets, and the store's cache of shaped runs. The fixture registers two faces in a new
 * store for each test, so cache counters start from zero and face ids are known. Expected values
 * come from font units worked by hand, from the hb-shape tool run on the same font file, and from
 * child processes that run this test binary under other locales. Tests skip themselves when a font
 * or tool they need is missing.
 */
#include "text/text_shaping.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "text/font_fixture_files.hpp"

namespace qmd::text::text_shaping_test {
namespace {

// hb-shape reads the font by path, so this must stay the same file whose bytes dejavu_sans() hands
// to the store.
constexpr const char* kDejaVuPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const FontFeature kNoKerning{{'k', 'e', 'r', 'n'}, 0};

// DejaVu Sans (2048 units per em) as face 0 and face_a.ttf as face 1.
class TextShapingTest : public testing::Test {
 protected:
  // A skip here also keeps the test body from running. The order of registration matters, since
  // shape() uses face 0 unless told otherwise.
  void SetUp() override {
    auto dejavu = test::dejavu_sans();
    auto a = test::font_fixture("face_a.ttf");
    if (!dejavu || !a) GTEST_SKIP() << "DejaVu Sans or the font fixtures are missing";
    ASSERT_EQ(store.register_face(*dejavu).value(), 0u);
    ASSERT_EQ(store.register_face(*a).value(), 1u);
  }
  std::vector<ShapedGlyph> shape(std::string_view text, std::vector<FontFeature> features = {}, float size = 16,
                                 RunDirection direction = RunDirection::LeftToRight,
                                 std::optional<std::string_view> language = std::nullopt, FontId font = 0) {
    auto shaped = shape_text(store, font, text, features, size, direction, language);
    EXPECT_TRUE(shaped.ok()) << font_store_error_message(shaped.error());
    return shaped.ok() ? shaped.value() : std::vector<ShapedGlyph>{};
  }
  const ShapeCacheCounters& counters() { return store.shape_cache().counters(); }

  FontStore store;
};

// Each of the six requests after the repeat differs from the first in one field, down to the next
// float above 16 and the case of the language tag. The sizes -0.0 and 0.0 compare equal as floats
// yet must miss separately, so the key has to tell them apart by more than ==.
TEST_F(TextShapingTest, EveryKeyFieldShapesAnew) {
  const auto first = shape("Water", {kNoKerning}, 16, RunDirection::LeftToRight, "en");
  EXPECT_EQ(shape("Water", {kNoKerning}, 16, RunDirection::LeftToRight, "en"), first);
  EXPECT_EQ(counters().current_hits, 1u);
  const uint64_t misses = counters().misses;
  shape("Water", {{{'k', 'e', 'r', 'n'}, 1}}, 16, RunDirection::LeftToRight, "en");
  shape("Water", {kNoKerning}, std::nextafter(16.0f, 17.0f), RunDirection::LeftToRight, "en");
  shape("Water", {kNoKerning}, 16, RunDirection::RightToLeft, "en");
  shape("Water", {kNoKerning}, 16, RunDirection::LeftToRight, "EN");
  shape("Water", {kNoKerning}, -0.0f, RunDirection::LeftToRight, "en");
  shape("Water", {kNoKerning}, 0.0f, RunDirection::LeftToRight, "en");
  EXPECT_EQ(counters().misses, misses + 6);
  EXPECT_EQ(counters().current_hits, 1u);
}

TEST_F(TextShapingTest, CacheBounds) {
  EXPECT_TRUE(shape("").empty());
  EXPECT_TRUE(shape("").empty());
  EXPECT_EQ(counters().current_hits, 1u);  // the empty result is cached
  const size_t entries = store.shape_cache().current_entries();
  // A text of 65536 bytes is still cached; one byte more is shaped in full but leaves no entry, as
  // does a request with 65 features.
  shape(std::string(65536, 'a'));
  EXPECT_EQ(store.shape_cache().current_entries(), entries + 1);
  EXPECT_EQ(shape(std::string(65537, 'a')).size(), 65537u);
  EXPECT_EQ(store.shape_cache().current_entries(), entries + 1);
  const std::vector<FontFeature> many(65, kNoKerning);
  EXPECT_EQ(shape("many", many).size(), 4u);
  EXPECT_EQ(store.shape_cache().current_entries(), entries + 1);
  // A language of 129 bytes is none: it shares the entry of the request without one.
  shape("shared");
  const uint64_t hits = counters().current_hits;
  shape("shared", {}, 16, RunDirection::LeftToRight, std::string(129, 'x'));
  EXPECT_EQ(counters().current_hits, hits + 1);
}

TEST_F(TextShapingTest, RightToLeftComesOutInDisplayOrder) {
  // Each of the four letters takes two bytes of UTF-8 and clusters are byte offsets, so they are
  // 0, 2, 4 and 6 in text order; right to left, the last letter comes first.
  const auto rtl = shape("\u05E9\u05DC\u05D5\u05DD", {}, 16, RunDirection::RightToLeft);
  ASSERT_EQ(rtl.size(), 4u);
  EXPECT_EQ(rtl.front().cluster, 6u);
  EXPECT_EQ(rtl.back().cluster, 0u);
  const auto ltr = shape("\u05E9\u05DC\u05D5\u05DD", {}, 16, RunDirection::LeftToRight);
  ASSERT_EQ(ltr.size(), 4u);
  for (size_t i = 0; i < ltr.size(); ++i) EXPECT_EQ(ltr[i].cluster, 2 * i);
}

TEST_F(TextShapingTest, FontUnitsBecomePixels) {
  // The scale is size over units per em: 1024 * 16 / 2048 is 8, and for face 1, 600 * 10 / 1000 is
  // 6.
  const auto star = shape("*", {}, 16);  // 1024 of 2048 units
  ASSERT_EQ(star.size(), 1u);
  EXPECT_EQ(star[0].x_advance, 8.0f);
  const auto a = shape("A", {}, 10, RunDirection::LeftToRight, std::nullopt, 1);  // 600 of 1000
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].x_advance, 6.0f);
  EXPECT_EQ(a[0].glyph_id, 2u);
  EXPECT_EQ(shape("B", {}, 10, RunDirection::LeftToRight, std::nullopt, 1)[0].glyph_id, 0u);  // unmapped
}

TEST_F(TextShapingTest, RefusalsLeaveTheCacheAsItWas) {
  shape("kept");
  const size_t entries = store.shape_cache().current_entries();
  auto unknown = shape_text(store, 5, "text", {}, 16, RunDirection::LeftToRight, std::nullopt);
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(font_store_error_message(unknown.error()), "unknown FontId for this FontStore");
  EXPECT_EQ(store.shape_cache().current_entries(), entries);

  QMD_FONT_FIXTURE(no_maxp, "no_maxp.ttf");
  const FontId refused = store.register_face(no_maxp).value();
  auto parse = shape_text(store, refused, "A", {}, 16, RunDirection::LeftToRight, std::nullopt);
  ASSERT_FALSE(parse.ok());
  EXPECT_EQ(font_store_error_message(parse.error()), "font parse error: the text shaper rejected the font bytes");
  EXPECT_EQ(store.shape_cache().current_entries(), entries);
}

TEST_F(TextShapingTest, TwoGenerations) {
  const auto text = [](int i) { return "w" + std::to_string(i); };
  // These 4096 distinct texts fill the current generation without a rotation. The next one turns
  // it into the previous generation and starts a new one with a single entry. Finding w17 in the
  // previous generation moves it over, leaving 4095 there and 2 in the current one, so asking
  // again is a current hit.
  for (int i = 0; i < 4096; ++i) shape(text(i));
  EXPECT_EQ(store.shape_cache().current_entries(), 4096u);
  EXPECT_EQ(counters().rotations, 0u);
  shape(text(4096));
  EXPECT_EQ(counters().rotations, 1u);
  EXPECT_EQ(store.shape_cache().previous_entries(), 4096u);
  EXPECT_EQ(store.shape_cache().current_entries(), 1u);
  const auto again = shape(text(17));  // from the previous generation, moved back
  EXPECT_EQ(counters().previous_hits, 1u);
  EXPECT_EQ(store.shape_cache().previous_entries(), 4095u);
  EXPECT_EQ(store.shape_cache().current_entries(), 2u);
  EXPECT_EQ(shape(text(17)), again);
  EXPECT_EQ(counters().current_hits, 1u);
}

// ---- hb-shape, HarfBuzz's own tool, as the oracle ----

std::string run(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  if (!pipe) return out;
  std::array<char, 4096> chunk;
  while (size_t n = fread(chunk.data(), 1, chunk.size(), pipe.get())) out.append(chunk.data(), n);
  return out;
}

// "[gid=cluster@dx,dy+advance|...]" in font units.
std::vector<ShapedGlyph> parse_hb_shape(const std::string& out) {
  std::vector<ShapedGlyph> glyphs;
  // Text such as [5=0@10,0+600|7=1+500] becomes two glyphs, the second with zero offsets. Empty
  // output has neither bracket: the arithmetic on npos wraps round to take the whole empty string,
  // giving no glyphs.
  std::string body = out.substr(out.find('[') + 1, out.rfind(']') - out.find('[') - 1);
  std::istringstream items(body);
  std::string item;
  while (std::getline(items, item, '|')) {
    ShapedGlyph g;
    float dx = 0, dy = 0, advance = 0;
    // The offsets may be left out, and one format cannot serve both forms: reading 7=1+500 with
    // the @ pattern would stop at the plus sign and leave the advance 0.
    if (item.find('@') != std::string::npos) {
      std::sscanf(item.c_str(), "%u=%u@%f,%f+%f", &g.glyph_id, &g.cluster, &dx, &dy, &advance);
    } else {
      std::sscanf(item.c_str(), "%u=%u+%f", &g.glyph_id, &g.cluster, &advance);
    }
    g.x_advance = advance;
    g.x_offset = dx;
    g.y_offset = dy;
    glyphs.push_back(g);
  }
  return glyphs;
}

TEST_F(TextShapingTest, AgreesWithHbShape) {
  if (run("command -v hb-shape").empty()) GTEST_SKIP() << "hb-shape is not installed (libharfbuzz-bin)";
  struct Case {
    const char* text;
    const char* script;
    RunDirection direction;
  };
  const Case cases[] = {
      {"Typography, office: AVAWAY fi ffl!", "latn", RunDirection::LeftToRight},
      {"\xCE\x93\xCE\xB5\xCE\xB9\xCE\xAC \xCF\x83\xCE\xBF\xCF\x85 \xCE\xBA\xCF\x8C\xCF\x83\xCE\xBC\xCE\xB5", "grek",
       RunDirection::LeftToRight},
      {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80", "cyrl", RunDirection::LeftToRight},
      {"\xD7\xA9\xD6\xB8\xD7\x9C\xD7\x95\xD6\xB9\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D", "hebr", RunDirection::RightToLeft},
      {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85", "arab",
       RunDirection::RightToLeft},
  };
  char path[] = "/tmp/qmd_shape_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  for (const Case& c : cases) {
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // hb-shape reads it. Going through a file also keeps the text out of shell quoting.
    std::ofstream(path, std::ios::binary) << c.text;
    for (bool kerning : {true, false}) {
      const std::string command = std::string("LC_ALL=C hb-shape --utf8-clusters --no-glyph-names --font-funcs=ot") +
                                  " --script=" + c.script +
                                  (c.direction == RunDirection::RightToLeft ? " --direction=rtl" : " --direction=ltr") +
                                  (kerning ? "" : " --features=kern=0") + " --text-file=" + path + " " + kDejaVuPath;
      const std::vector<FontFeature> features = kerning ? std::vector<FontFeature>{} : std::vector{kNoKerning};
      // At size 2048, DejaVu's units per em, one pixel is one font unit, so our values compare
      // directly with hb-shape's.
      EXPECT_EQ(shape(c.text, features, 2048, c.direction), parse_hb_shape(run(command)))
          << c.script << (kerning ? "" : " without kerning");
    }
  }
  std::remove(path);
}

TEST_F(TextShapingTest, LigaturesAndKerning) {
  const auto fi = shape("fi", {}, 2048);
  ASSERT_EQ(fi.size(), 1u);
  EXPECT_EQ(fi[0].cluster, 0u);
  QMD_FONT_FIXTURE(advance, "dejavu_sans.advance_A");
  const float hmtx = std::stof(advance);
  // With kerning off, the advance of A is the plain one from the font's metrics; kerning against
  // the V shows in the advance of the A.
  EXPECT_EQ(shape("AV", {kNoKerning}, 2048)[0].x_advance, hmtx);
  EXPECT_NE(shape("AV", {}, 2048)[0].x_advance, hmtx);
}

// ---- The process locale plays no part ----

// The requests each process shapes, printed one glyph list per line.
std::string shaped_table(const FontStore& store) {
  const char* texts[] = {"Straße ist fi", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7",
                         "I\xC4\xB1i\xC4\xB0", "\xD0\x9F\xD1\x80\xD0\xB8"};
  // The stream formats numbers by the C++ global locale, which setlocale does not change, so
  // tables that differ point to the shaping and not to the printing.
  std::ostringstream out;
  for (const char* text : texts) {
    for (RunDirection direction : {RunDirection::LeftToRight, RunDirection::RightToLeft}) {
      const auto glyphs = shape_text(store, 0, text, {}, 16, direction, std::nullopt).value();
      for (const auto& g : glyphs) {
        out << g.glyph_id << ':' << g.cluster << ':' << g.x_advance << ':' << g.x_offset << ':' << g.y_offset << ' ';
      }
      out << '\n';
    }
  }
  return out.str();
}

// Run by LocaleIndependence below in a fresh process under a given locale.
TEST_F(TextShapingTest, PrintTableUnderTheEnvironmentsLocale) {
  if (!std::getenv("QMD_SHAPE_TABLE_CHILD")) GTEST_SKIP() << "run by LocaleIndependence";
  setlocale(LC_ALL, "");  // as an embedding interpreter does
  // A failed setlocale leaves the locale as it was, so the name printed here lets the parent see
  // which one the child really had.
  std::printf("locale %s\n", setlocale(LC_CTYPE, nullptr));
  std::printf("TABLE\n%sEND\n", shaped_table(store).c_str());
}

TEST_F(TextShapingTest, LocaleIndependence) {
  if (run("command -v localedef").empty()) GTEST_SKIP() << "localedef is not installed (locales)";
  char folder[] = "/tmp/qmd_locales_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string locpath(folder);
  // LOCPATH, set for the children below, makes the C library look in this folder, so tr_TR need
  // not be among the installed locales.
  run("localedef -i tr_TR -f UTF-8 " + locpath + "/tr_TR.UTF-8 2>&1");
  const auto table_under = [&](const std::string& locale) {
    // The pid is written out because /proc/self/exe would not name this process once popen's shell
    // runs the command. The filter picks just the printing test, and the environment variable
    // keeps it from skipping.
    const std::string out = run("QMD_SHAPE_TABLE_CHILD=1 LOCPATH=" + locpath + " LC_ALL=" + locale +
                                " /proc/" + std::to_string(getpid()) +
                                "/exe --gtest_filter=TextShapingTest.PrintTableUnderTheEnvironmentsLocale");
    const size_t start = out.find("TABLE\n"), end = out.find("END\n");
    EXPECT_NE(out.find("locale " + locale), std::string::npos) << locale << ": " << out;
    // The cut keeps the TABLE line and stops before END, matching how ours is built; a child that
    // printed no table gives an empty string, which cannot equal ours.
    return start == std::string::npos || end == std::string::npos ? std::string() : out.substr(start, end - start);
  };
  const std::string ours = "TABLE\n" + shaped_table(store);
  EXPECT_EQ(table_under("C"), ours);
  EXPECT_EQ(table_under("C.UTF-8"), ours);
  EXPECT_EQ(table_under("tr_TR.UTF-8"), ours);
  run("rm -rf " + locpath);
}

}  // namespace
}  // namespace qmd::text::text_shaping_test
