// Text items drawn with the faces registered for the document: the chain a run's family, weight and
// slant name, the stretches of one face each, kerning by the run's threshold, justification and
// auto spacing in the advances, the measured end, and what only a text run can show.
#include <gtest/gtest.h>

#include <charconv>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "display_builder/build_display_list.hpp"
#include "display_builder/resident_layout.hpp"
#include "display_builder/text_run_painting.hpp"
#include "display_list/display_page.hpp"
#include "display_list/primitive_json.hpp"
#include "display_list/rounded_number.hpp"
#include "layout_input/layout_envelope_io.hpp"
#include "pagination/layout_document.hpp"
#include "paint_fixtures.hpp"
#include "text/font_fixture_files.hpp"
#include "text/text_shaping.hpp"

namespace qmd::display_builder::glyph_runs_test {
namespace {

using Strings = std::vector<std::string>;
using Chains = std::map<std::string, std::vector<text::FontId>>;

// The faces' ids in the store the tests build.
constexpr text::FontId kLatin = 0;  // squares for the ASCII letters and digits, 0.6 em wide
constexpr text::FontId kHan = 1;    // squares for 一, 中, 文 and U+20000, a full em wide

std::string number(double v) {
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  return std::string(buf, end);
}

using testing::run_properties;

// Each glyph run as `font "text" x/advance ... docStart-docEnd`, each text run as its CSS font;
// washes and lines are left out.
Strings drawn(const std::vector<display::Primitive>& primitives) {
  Strings out;
  for (const display::Primitive& p : primitives) {
    if (const auto* held = std::get_if<display::OutOfLine<display::GlyphRunPrimitive>>(&p.kind)) {
      const display::GlyphRunPrimitive& g = **held;
      std::string line = "face" + std::to_string(g.fontId) + " \"" + std::string(g.text.view()) + "\"";
      for (const display::PlacedGlyph& glyph : g.glyphs) line += " " + number(glyph.x) + "/" + number(glyph.advance);
      const display::PrimitiveMetadata m = p.metadata.value();
      line += " " + (m.docStart ? std::to_string(*m.docStart) : "-") + "-" + (m.docEnd ? std::to_string(*m.docEnd) : "-");
      out.push_back(std::move(line));
    } else if (const auto* text = std::get_if<display::OutOfLine<display::TextRunPrimitive>>(&p.kind)) {
      out.push_back("text " + std::string((*text)->font.view()));
    }
  }
  return out;
}

class GlyphRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    QMD_FONT_FIXTURE(latin, "latin_squares.ttf");
    QMD_FONT_FIXTURE(han, "han_squares.ttf");
    ASSERT_EQ(store_.register_face(latin).value(), kLatin);
    ASSERT_EQ(store_.register_face(han).value(), kHan);
  }

  // The item at x 10 on baseline 100, 40 px wide, from document position 10 to 10 + its length;
  // the run in the family "Test" at 12 pt (16 px) unless it says otherwise.
  std::vector<display::Primitive> paint(std::string_view text, const std::string& properties = "{}",
                                        TextRunItem item = {}, const Chains& chains = {{"test|false|false", {kLatin, kHan}}}) {
    FontChainTable table;
    table.store = &store_;
    for (const auto& [key, ids] : chains) table.chains.emplace(key, ids);
    const build_input::RunPropertiesIn props =
        run_properties(properties == "{}" ? R"({"fontFamily":"Test","fontSize":12})"
                                          : R"({"fontFamily":"Test","fontSize":12,)" + properties.substr(1));
    item.text = text;
    item.run = &props;
    item.font_chains = &table;
    if (!item.pm_start) item.pm_start = 10;
    if (!item.pm_end) item.pm_end = 10 + static_cast<int64_t>(text.size());
    return testing::painted_in_line(item);
  }

  text::FontStore store_;
};

TEST_F(GlyphRuns, ChainKeysAndRefusals) {
  struct Row {
    std::string properties;
    Chains chains;
    Strings expected;
  };
  const std::vector<Row> rows = {
      // No family: the default family's key, lower-cased, with the slant.
      {R"({"fontFamily":null,"italic":true})", {{"calibri|false|true", {kLatin}}}, {"face0 \"Ab\" 10/9.6 19.6/9.6 10-12"}},
      {R"({"fontFamily":null,"italic":true})", {{"calibri|false|false", {kLatin}}},
       {"text italic 400 16px Calibri, sans-serif"}},
      {R"({"fontFamily":"SERIF TEST","bold":true,"fontSize":null})", {{"serif test|true|false", {kLatin}}},
       {"face0 \"Ab\" 10/8.8 18.8/8.8 10-12"}},
      {R"({"fontFamily":"SERIF TEST","bold":true,"fontSize":null})", {{"serif test|false|false", {kLatin}}},
       {"text 700 14.667px SERIF TEST, sans-serif"}},
      // An empty chain, and a chain whose face the store does not hold.
      {"{}", {{"test|false|false", {}}}, {"text 400 16px Test, sans-serif"}},
      {"{}", {{"test|false|false", {7}}}, {"text 400 16px Test, sans-serif"}},
      // Looks a glyph run cannot show stay with the text run, which carries them.
      {R"({"smallCaps":true})", {}, {"text small-caps 400 16px Test, sans-serif"}},
      {R"({"allCaps":true})", {}, {"text 400 16px Test, sans-serif"}},
      {R"({"hidden":true})", {}, {"text 400 16px Test, sans-serif"}},
      {R"({"emboss":true})", {}, {"text 400 16px Test, sans-serif"}},
      {R"({"imprint":true})", {}, {"text 400 16px Test, sans-serif"}},
      {R"({"textShadow":true})", {}, {"text 400 16px Test, sans-serif"}},
      {R"({"textOutline":true})", {}, {"text 400 16px Test, sans-serif"}},
      {R"({"emphasisMark":"dot"})", {}, {"text 400 16px Test, sans-serif"}},
      {R"({"textEffect":"shimmer"})", {}, {"text 400 16px Test, sans-serif"}},
  };
  for (const Row& row : rows) {
    const Chains chains = row.chains.empty() ? Chains{{"test|false|false", {kLatin, kHan}}} : row.chains;
    EXPECT_EQ(drawn(paint("Ab", row.properties, {}, chains)), row.expected) << row.properties;
  }
  // Without a table, and for an empty item, the text run as before.
  EXPECT_EQ(drawn(paint("", "{}")), Strings{"text 400 16px Test, sans-serif"});
  const std::vector<display::Primitive> hidden = paint("Ab", R"({"hidden":true})");
  EXPECT_EQ(testing::pick(hidden[0], {"hidden"}), "hidden=true");
}

TEST_F(GlyphRuns, FaceSegmentsInVisualOrder) {
  struct Row {
    std::string text;
    uint8_t level;
    Strings expected;
  };
  const std::vector<Row> rows = {
      {"Ab", 0, {"face0 \"Ab\" 10/9.6 19.6/9.6 10-12"}},
      // Latin then Han: the second starts where the first's UTF-16 units end. Auto spacing puts a
      // quarter of the size between a letter and Han, either way round.
      {"Ab\u4E2D\u6587", 0, {"face0 \"Ab\" 10/9.6 19.6/13.6 10-12", "face1 \"\u4E2D\u6587\" 33.2/16 49.2/16 12-18"}},
      // Right to left: the logically last stretch drawn leftmost, its glyphs reversed by the shaper.
      {"Ab\u4E2D\u6587", 1, {"face1 \"\u4E2D\u6587\" 10/16 26/16 12-18", "face0 \"Ab\" 42/9.6 51.6/9.6 10-12"}},
      // A character past U+FFFF counts two units; one no face maps takes the chain's last face.
      {"A\U00020000b", 0,
       {"face0 \"A\" 10/13.6 10-11", "face1 \"\U00020000\" 23.6/20 11-13", "face0 \"b\" 43.6/9.6 13-16"}},
      {"A!", 0, {"face0 \"A\" 10/9.6 10-11", "face1 \"!\" 19.6/16 11-12"}},
      // Spaces are in every face: they stay with the stretch they sit in.
      {"a b", 0, {"face0 \"a b\" 10/9.6 19.6/9.6 29.2/9.6 10-13"}},
  };
  for (const Row& row : rows) {
    TextRunItem item;
    item.level = row.level;
    EXPECT_EQ(drawn(paint(row.text, "{}", item)), row.expected) << row.text << " level " << int(row.level);
  }
  // Without positions only the logically last stretch takes the item's end.
  const std::vector<display::Primitive> painted = [&] {
    FontChainTable table;
    table.store = &store_;
    table.chains.emplace("test|false|false", std::vector<text::FontId>{kLatin, kHan});
    const build_input::RunPropertiesIn props = run_properties(R"({"fontFamily":"Test"})");
    TextRunItem item;
    item.text = "A\u4E2D";
    item.run = &props;
    item.font_chains = &table;
    item.pm_end = 30;
    std::vector<display::Primitive> out;
    paint_text_run(out, item);
    return out;
  }();
  EXPECT_EQ(testing::pick_all(painted, {"docStart", "docEnd"}), (Strings{"docStart=- docEnd=-", "docStart=- docEnd=30"}));
}

TEST_F(GlyphRuns, Advances) {
  struct Row {
    std::string text;
    std::string properties;
    TextRunItem item;
    Strings expected;
  };
  TextRunItem justified;
  justified.word_spacing = display::DisplayNumber::from_unsigned(2);
  TextRunItem no_letters;
  no_letters.auto_space_de = false;
  TextRunItem no_digits;
  no_digits.auto_space_dn = false;
  TextRunItem rtl;
  rtl.level = 1;
  TextRunItem measured;
  measured.measured = true;
  measured.advance = 50;
  TextRunItem measured_rtl = measured;
  measured_rtl.level = 1;
  const std::vector<Row> rows = {
      // Justification widens the spaces only.
      {"a b", "{}", justified, {"face0 \"a b\" 10/9.6 19.6/11.6 31.2/9.6 10-13"}},
      // Auto spacing: a quarter of the size after the Han character that a letter follows.
      {"\u4E2Da1", "{}", {}, {"face1 \"\u4E2D\" 10/20 10-11", "face0 \"a1\" 30/9.6 39.6/9.6 11-15"}},
      {"\u4E2Da1", "{}", no_letters, {"face1 \"\u4E2D\" 10/16 10-11", "face0 \"a1\" 26/9.6 35.6/9.6 11-15"}},
      // A digit before Han, with and without the digit switch; a letter past ASCII counts too.
      {"1\u4E2D", "{}", {}, {"face0 \"1\" 10/13.6 10-11", "face1 \"\u4E2D\" 23.6/16 11-14"}},
      {"1\u4E2D", "{}", no_digits, {"face0 \"1\" 10/9.6 10-11", "face1 \"\u4E2D\" 19.6/16 11-14"}},
      {"\u00E9\u4E2D", "{}", {}, {"face1 \"\u00E9\u4E2D\" 10/20 30/16 10-15"}},
      // U+1100 is East Asian, not a letter: nothing between it and Han.
      {"\u1100\u4E2D", "{}", {}, {"face1 \"\u1100\u4E2D\" 10/16 26/16 10-16"}},
      // Never right to left.
      {"\u4E2Da", "{}", rtl, {"face0 \"a\" 10/9.6 11-14", "face1 \"\u4E2D\" 19.6/16 10-11"}},
      // A measured item ends at its advance: the last glyph drawn takes up the difference, whatever
      // the letter spacing; an estimated one keeps the shaped advances.
      {"Abcde", "{}", measured, {"face0 \"Abcde\" 10/9.6 19.6/9.6 29.2/9.6 38.8/9.6 48.4/11.6 10-15"}},
      {"Abcde", R"({"fontSize":12.05})", measured,
       {"face0 \"Abcde\" 10/9.64 19.64/9.64 29.28/9.64 38.92/9.64 48.56/11.44 10-15"}},  // 50 over 48.2
      {"Abcde", R"({"letterSpacing":2})", measured, {"face0 \"Abcde\" 10/9.6 19.6/9.6 29.2/9.6 38.8/9.6 48.4/11.6 10-15"}},
      {"Abcde", "{}", {}, {"face0 \"Abcde\" 10/9.6 19.6/9.6 29.2/9.6 38.8/9.6 48.4/9.6 10-15"}},
      {"Ab\u4E2D", "{}", measured_rtl, {"face1 \"\u4E2D\" 10/16 12-15", "face0 \"Ab\" 26/9.6 35.6/24.4 10-12"}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(drawn(paint(row.text, row.properties, row.item)), row.expected) << row.text << " " << row.properties;
  }
  EXPECT_EQ(testing::pick(paint("a b", "{}", justified)[0], {"wordSpacing"}), "wordSpacing=2");
}

TEST_F(GlyphRuns, KerningFollowsTheRunsThreshold) {
  const auto dejavu = test::dejavu_sans();
  if (!dejavu) GTEST_SKIP() << "DejaVu Sans is not installed";
  const text::FontId face = store_.register_face(*dejavu).value();
  auto first_advance = [&](float size, bool kerned) {
    const text::FontFeature off{{'k', 'e', 'r', 'n'}, 0};
    auto glyphs = text::shape_text(store_, face, "AV", kerned ? std::span<const text::FontFeature>() : std::span(&off, 1),
                                   size, text::RunDirection::LeftToRight, std::nullopt);
    return display::rounded_display_number(static_cast<double>(glyphs.value().at(0).x_advance)).to_double();
  };
  ASSERT_LT(first_advance(16, true), first_advance(16, false));
  struct Row {
    std::string properties;
    float size;
    bool kerned;
  };
  const std::vector<Row> rows = {
      {"{}", 16, false},
      {R"({"kerningMinPt":12})", 16, true},                      // 24 half-points reach 24
      {R"({"kerningMinPt":12,"fontSize":11})", static_cast<float>(11 * 96.0 / 72), false},  // 22 do not
      {R"({"kerningMinPt":0})", 16, false},
      {R"({"kerningMinPt":0.2})", 16, false},  // 0.4 half-points round to none
      {R"({"kerningMinPt":0.3})", 16, true},
      {R"({"kerningMinPt":0.3,"fontSize":0.1})", static_cast<float>(0.1 * 96 / 72), false},
  };
  for (const Row& row : rows) {
    const auto painted = paint("AV", row.properties, {}, {{"test|false|false", {face}}});
    const auto& g = *std::get<display::OutOfLine<display::GlyphRunPrimitive>>(painted.at(0).kind);
    EXPECT_EQ(g.glyphs.at(0).advance, first_advance(row.size, row.kerned)) << row.properties;
  }
}

TEST_F(GlyphRuns, RecordAndMetadata) {
  TextRunItem item;
  item.measured = true;
  item.level = 2;
  item.logical_order = 4;
  item.synthetic_fallback = true;
  item.advance = 19.2;
  item.word_spacing = display::DisplayNumber::from_double(1.5);
  const auto painted = paint("Ab",
                             R"({"superscript":true,"horizontalScale":150,"letterSpacing":3,"color":"#112233",)"
                             R"("modernEffects":{"glow":1},"hyperlink":{"href":"https://e.test/"},"logicalOrder":9})",
                             item);
  // Every run of the item carries the effects.
  EXPECT_EQ(testing::pick_all(paint("A\u4E2D", R"({"modernEffects":{"glow":1}})"), {"fontId", "modernEffects"}),
            (Strings{R"(fontId=0 modernEffects={"glow":1})", R"(fontId=1 modernEffects={"glow":1})"}));
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(json::to_json_text(painted[0]),
            R"({"kind":"glyphRun","fontId":0,"size":12.0,"color":"#112233","text":"Ab","glyphs":[)"
            R"({"id":2,"x":10.0,"y":95.2,"cluster":0,"advance":7.2,"logicalOrder":4,"bidiLevel":2},)"
            R"({"id":29,"x":17.2,"y":95.2,"cluster":1,"advance":12.0,"logicalOrder":4,"bidiLevel":2}],)"
            R"("paintClip":{"x":10,"w":19.2},"wordSpacing":1.5,"horizontalScale":150,)"
            R"("docStart":10,"docEnd":12,"href":"https://e.test/","logicalOrder":4,"bidiLevel":2,)"
            R"("fallbackFont":"400 12px Test, sans-serif","modernEffects":{"glow":1}})");
}

// The layout road with chains in the builder's input: glyph runs in the display list, which reads
// back as it was written.
TEST_F(GlyphRuns, DisplayListReadsBack) {
  const std::string envelope =
      R"({"measured":[{"block":{"kind":"paragraph","id":"p","pmStart":0,"runs":[)"
      R"({"kind":"text","text":"Ab\u4E2D a1","fontFamily":"Test","pmStart":1,"pmEnd":7},)"
      R"({"kind":"text","text":"Cd","fontFamily":"Other","pmStart":7,"pmEnd":9}]},)"
      R"("measure":{"kind":"paragraph","lines":[{"headRun":0,"headChar":0,"tailRun":1,"tailChar":2,)"
      R"("width":100,"ascent":12,"descent":3,"lineHeight":16,"runAdvances":[{"runIndex":0,"advance":70.5},)"
      R"({"runIndex":1,"advance":20}]}],"totalHeight":16}}]})";
  auto input = layout::read_layout_input(envelope);
  ASSERT_TRUE(input.ok()) << input.error().to_string();
  auto laid_out = pagination::layout_document(std::move(input).value());
  ASSERT_TRUE(laid_out.ok()) << laid_out.error().message;
  auto read = encode_resident_layout({*laid_out->measured, laid_out->options, laid_out->result}, "{}");
  ASSERT_TRUE(read.ok()) << read.error();
  read->font_chains = {{"test|false|false", {kLatin, kHan}}};
  const display::DisplayList list = display::DisplayList::from_records(build_display_list(*read, store_));

  ASSERT_EQ(list.pages().size(), 1u);
  EXPECT_EQ(testing::pick_all(list.pages()[0].primitives, {"kind", "fontId", "text", "font"}),
            (Strings{R"(kind="glyphRun" fontId=0 text="Ab" font=-)",
                     R"(kind="glyphRun" fontId=1 text="中" font=-)",
                     R"(kind="glyphRun" fontId=0 text=" a1" font=-)",
                     R"(kind="text" fontId=- text="Cd" font="400 14.667px Other, sans-serif")"}));
  auto again = display::DisplayList::from_json(list.json());
  ASSERT_TRUE(again.ok()) << again.error().to_string();
  EXPECT_EQ(again->json(), list.json());
}

}  // namespace
}  // namespace qmd::display_builder::glyph_runs_test
