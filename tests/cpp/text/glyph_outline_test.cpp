#include "text/glyph_outline.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "text/font_fixture_files.hpp"

namespace qmd::text::glyph_outline_test {
namespace {

std::string message_of(const Result<GlyphOutline, FontStoreError>& result) {
  return result.ok() ? "drawn" : font_store_error_message(result.error());
}

TEST(GlyphOutline, OneContourInFontUnits) {
  QMD_FONT_FIXTURE(a, "face_a.ttf");
  FontStore store;
  ASSERT_TRUE(store.register_face(a).ok());
  auto outline = glyph_outline(store, 0, 2);  // A: the square (100,0) (100,1000) (900,1000) (900,0)
  ASSERT_TRUE(outline.ok()) << message_of(outline);
  EXPECT_EQ(outline.value().units_per_em, 1000);
  const auto& commands = outline.value().commands;
  ASSERT_FALSE(commands.empty());
  size_t moves = 0, closes = 0;
  bool reaches_top = false;
  for (const OutlineCommand& c : commands) {
    moves += c.verb == OutlineVerb::MoveTo;
    closes += c.verb == OutlineVerb::Close;
    if (c.verb == OutlineVerb::LineTo && c.points[1] == 1000.0f) reaches_top = true;
  }
  EXPECT_EQ(moves, 1u);
  EXPECT_EQ(closes, 1u);
  EXPECT_EQ(commands.front().verb, OutlineVerb::MoveTo);
  EXPECT_EQ(commands.back().verb, OutlineVerb::Close);
  EXPECT_TRUE(reaches_top);
}

TEST(GlyphOutline, Refusals) {
  QMD_FONT_FIXTURE(a, "face_a.ttf");
  QMD_FONT_FIXTURE(bitmap, "bitmap_only.ttf");
  FontStore store;
  ASSERT_TRUE(store.register_face(a).ok());       // three glyphs
  ASSERT_TRUE(store.register_face(bitmap).ok());  // no glyf, CFF or CFF2
  EXPECT_EQ(message_of(glyph_outline(store, 0, 3)), "glyph id 3 out of range for this font");
  EXPECT_EQ(message_of(glyph_outline(store, 0, 2)), "drawn");
  EXPECT_EQ(message_of(glyph_outline(store, 0, 65535)), "glyph id 65535 out of range for this font");
  for (uint16_t glyph = 0; glyph < 4; ++glyph) {
    EXPECT_EQ(message_of(glyph_outline(store, 1, glyph)),
              "glyph id " + std::to_string(glyph) + " out of range for this font");
  }
  EXPECT_EQ(message_of(glyph_outline(store, 3, 0)), "unknown FontId for this FontStore");
  auto space = glyph_outline(store, 0, 1);
  ASSERT_TRUE(space.ok());
  EXPECT_TRUE(space.value().commands.empty());
}

// One contour as a start point and its segments, each a verb and its points (the end point
// last).
struct Contour {
  std::vector<float> start;
  std::vector<std::pair<char, std::vector<float>>> segments;
};

std::vector<Contour> contours_of(const std::vector<OutlineCommand>& commands) {
  std::vector<Contour> out;
  for (const OutlineCommand& c : commands) {
    switch (c.verb) {
      case OutlineVerb::MoveTo: out.push_back({{c.points[0], c.points[1]}, {}}); break;
      case OutlineVerb::LineTo: out.back().segments.push_back({'L', {c.points[0], c.points[1]}}); break;
      case OutlineVerb::QuadTo: out.back().segments.push_back({'Q', {c.points.begin(), c.points.begin() + 4}}); break;
      case OutlineVerb::CubicTo: out.back().segments.push_back({'C', {c.points.begin(), c.points.end()}}); break;
      case OutlineVerb::Close: break;
    }
  }
  return out;
}

// The listing font_fixtures.py writes from fontTools' pen: "M x y L x y Q cx cy x y C ... Z", every
// x moved by `shift`.
std::vector<Contour> contours_of(const std::string& line, float shift) {
  std::istringstream in(line);
  std::vector<Contour> out;
  std::string verb;
  const auto read = [&](size_t n) {
    std::vector<float> points(n);
    for (float& p : points) in >> p;
    for (size_t i = 0; i < n; i += 2) points[i] += shift;
    return points;
  };
  while (in >> verb) {
    if (verb == "M") out.push_back({read(2), {}});
    if (verb == "L") out.back().segments.push_back({'L', read(2)});
    if (verb == "Q") out.back().segments.push_back({'Q', read(4)});
    if (verb == "C") out.back().segments.push_back({'C', read(6)});
  }
  return out;
}

bool near(std::span<const float> a, std::span<const float> b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i] - b[i]) > 0.01f) return false;
  return true;
}

std::span<const float> end_of(const std::vector<float>& points) {
  return std::span<const float>(points).last(2);
}

// Each contour closed by an explicit line where its last segment does not end at its start (a
// close implies that line, and readers differ in drawing it); a contour of one point, which
// encloses nothing, is dropped (fontTools draws a bare move, HarfBuzz a move and a line back).
void normalise(std::vector<Contour>& contours) {
  for (Contour& c : contours) {
    if (!c.segments.empty() && !near(end_of(c.segments.back().second), c.start)) {
      c.segments.push_back({'L', c.start});
    }
  }
  std::erase_if(contours, [](const Contour& c) {
    return c.segments.empty() || (c.segments.size() == 1 && c.segments[0].first == 'L');
  });
}

// Whether two closed contours run through the same segments, wherever each starts: the readers
// choose the start of a contour whose first point is off the curve differently.
bool same_cycle(const Contour& ours, const Contour& theirs) {
  const size_t n = ours.segments.size();
  if (n != theirs.segments.size()) return false;
  for (size_t shift = 0; shift < n; ++shift) {
    if (!near(end_of(theirs.segments[(shift + n - 1) % n].second), ours.start)) continue;
    bool all = true;
    for (size_t j = 0; j < n && all; ++j) {
      const auto& a = ours.segments[j];
      const auto& b = theirs.segments[(j + shift) % n];
      all = a.first == b.first && near(a.second, b.second);
    }
    if (all) return true;
  }
  return false;
}

float min_x(const std::vector<Contour>& contours) {
  float least = 0;
  bool any = false;
  for (const Contour& c : contours)
    for (const auto& segment : c.segments)
      for (size_t i = 0; i < segment.second.size(); i += 2) {
        least = any ? std::min(least, segment.second[i]) : segment.second[i];
        any = true;
      }
  return least;
}

// Every glyph of the face drawn by us and by fontTools: the same contours in the same order,
// through the same on-curve points by segments of the same kinds. fontTools draws the stored
// coordinates; HarfBuzz, like the TrueType renderers, places a glyph whose glyf header's xMin
// disagrees with its horizontal metrics' left side bearing by the metrics, one unit over in a
// few glyphs of DejaVu Sans: such a shift, of the whole glyph, is allowed in `shifted` glyphs.
void expect_outlines_agree(const std::string& font, const std::string& listing, char expected_curve,
                           size_t shifted) {
  FontStore store;
  ASSERT_TRUE(store.register_face(font).ok());
  std::istringstream lines(listing);
  std::string line;
  uint32_t glyph = 0;
  size_t curves = 0, moved = 0;
  for (; std::getline(lines, line); ++glyph) {
    auto drawn = glyph_outline(store, 0, static_cast<uint16_t>(glyph));
    ASSERT_TRUE(drawn.ok()) << glyph << ": " << message_of(drawn);
    std::vector<Contour> ours = contours_of(drawn.value().commands), theirs = contours_of(line, 0);
    normalise(ours);
    normalise(theirs);
    ASSERT_EQ(ours.size(), theirs.size()) << "glyph " << glyph;
    if (const float shift = min_x(ours) - min_x(theirs); shift != 0) {
      ASSERT_LE(std::fabs(shift), 1.0f) << "glyph " << glyph;
      ++moved;
      theirs = contours_of(line, shift);
      normalise(theirs);
    }
    for (size_t i = 0; i < ours.size(); ++i) {
      ASSERT_TRUE(same_cycle(ours[i], theirs[i])) << "glyph " << glyph << " contour " << i;
      for (const auto& segment : ours[i].segments) curves += segment.first == expected_curve;
    }
  }
  EXPECT_EQ(glyph, store.face(0).value()->glyph_count());
  EXPECT_GT(curves, 0u);
  EXPECT_LE(moved, shifted);
}

TEST(GlyphOutline, AgreesWithFontToolsOnEveryGlyphOfDejaVuSans) {
  auto dejavu = test::dejavu_sans();
  if (!dejavu) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
  QMD_FONT_FIXTURE(listing, "dejavu_sans.outlines");
  expect_outlines_agree(*dejavu, listing, 'Q', 6);
}

TEST(GlyphOutline, AgreesWithFontToolsOnACffFace) {
  QMD_FONT_FIXTURE(cff, "cff.otf");
  QMD_FONT_FIXTURE(listing, "cff.outlines");
  expect_outlines_agree(cff, listing, 'C', 0);
}

}  // namespace
}  // namespace qmd::text::glyph_outline_test
