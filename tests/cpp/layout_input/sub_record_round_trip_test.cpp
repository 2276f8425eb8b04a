// Generated paragraph, table and run sub-records written by the layout writers and read back
// equal from the buffered value of what was written.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "json/content.hpp"
#include "json/record.hpp"
#include "layout_input/image_block_json.hpp"
#include "layout_input/layout_json.hpp"
#include "layout_input/paragraph_borders_json.hpp"
#include "layout_input/paragraph_spacing_json.hpp"
#include "layout_input/run_formatting_json.hpp"
#include "layout_input/table_borders_json.hpp"

namespace qmd::layout::sub_record_round_trip_test {
namespace {

// Draws random records from one engine, so each value depends on the seed and on all draws before
// it. Braced initialisers evaluate left to right, which keeps the order of draws fixed within a
// record. Adding or moving a draw changes what later calls produce for the same seed. The standard
// leaves the distributions to the library, so a seed may give other records on another platform.
class Generator {
 public:
  explicit Generator(uint64_t seed) : rng_(seed) {}

  bool chance() { return std::bernoulli_distribution(0.5)(rng_); }
  // Both ends are included: `index(3)` yields 0 to 3, which is why the switches below have four
  // branches.
  uint64_t index(uint64_t max) { return std::uniform_int_distribution<uint64_t>(0, max)(rng_); }
  // Mixes four kinds of double, since each stresses number text differently: whole numbers up to
  // 2000, binary fractions (3 scaled by 2 to the -2 is 0.75), signed powers of ten from 1e-20 to
  // 1e20, and arbitrary bit patterns.
  double number() {
    switch (index(3)) {
      case 0: return static_cast<double>(index(2000));
      case 1: return std::ldexp(static_cast<double>(index(1u << 20)), -static_cast<int>(index(12)));
      case 2: return std::pow(10.0, static_cast<double>(index(40)) - 20) * (chance() ? 1 : -1);
      default: {
        double d;
        // Random bits can form an infinity or a NaN. JSON has no number for either, and a NaN
        // would not compare equal to itself, so such patterns are drawn again.
        do d = std::bit_cast<double>(rng_()); while (!std::isfinite(d));
        return d;
      }
    }
  }
  // Texts with the characters the writer escapes and some it leaves alone.
  std::string text() {
    static constexpr std::string_view kPieces[] = {"single", "\"", "\\", "\n", "\x01", "é", "", "#00ff00", "/"};
    std::string s;
    // The count is drawn once, before the loop. The `- 1` is needed because `index` includes its
    // upper end. No pieces, or just the empty piece, gives an empty string, which must stay
    // distinct from an absent one.
    for (uint64_t i = index(3); i > 0; --i) s += kPieces[index(std::size(kPieces) - 1)];
    return s;
  }
  std::optional<double> maybe_number() { return chance() ? std::optional<double>(number()) : std::nullopt; }
  std::optional<std::string> maybe_text() { return chance() ? std::optional<std::string>(text()) : std::nullopt; }
  // Covers three states: absent, false and true. The inner `chance()` is drawn after the outer one
  // says the value is present.
  std::optional<bool> maybe_bool() { return chance() ? std::optional<bool>(chance()) : std::nullopt; }
  // Takes a member function by pointer, so nested records can be optional too. `make` runs just
  // when the record is to be present, so an absent one uses up a single draw.
  template <class T>
  std::optional<T> maybe(T (Generator::*make)()) {
    return chance() ? std::optional<T>((this->*make)()) : std::nullopt;
  }

  ParagraphSpacing spacing() {
    return {maybe_number(), maybe_number(), maybe_number(), maybe_number(), maybe_number(), maybe_text(), maybe_text()};
  }
  SpacingExplicit spacing_explicit() { return {maybe_bool(), maybe_bool()}; }
  ParagraphIndent indent() { return {maybe_number(), maybe_number(), maybe_number(), maybe_number()}; }
  ListNumPr num_pr() { return {maybe_number(), maybe_number()}; }
  std::vector<TabStop> tabs() {
    std::vector<TabStop> list;
    // Yields 0 to 3 stops. The empty list matters as well, as it has to come back as a list with
    // nothing in it.
    for (uint64_t i = index(3); i > 0; --i) list.push_back({text(), number(), maybe_text()});
    return list;
  }
  BorderStyle border() { return {maybe_text(), maybe_text(), maybe_number(), maybe_number()}; }
  ParagraphBorders borders() {
    auto b = &Generator::border;
    return {maybe(b), maybe(b), maybe(b), maybe(b), maybe(b), maybe(b)};
  }
  HorizontalRule rule() {
    return {maybe_number(), maybe_number(), number(), text(), chance(), text(), number(), number()};
  }
  CellBorderSpec cell_border() { return {maybe_number(), maybe_text(), maybe_text()}; }
  CellBorders cell_borders() {
    auto c = &Generator::cell_border;
    return {maybe(c), maybe(c), maybe(c), maybe(c)};
  }
  PreferredWidth width() { return {maybe_number(), maybe_text()}; }
  BoxEdges edges() { return {number(), number(), number(), number()}; }
  FloatingTablePosition floating() {
    return {maybe_text(),   maybe_number(), maybe_text(),   maybe_text(),   maybe_number(),
            maybe_text(),   maybe_number(), maybe_number(), maybe_number(), maybe_number()};
  }
  UnderlineSpec underline() {
    // Half the underlines are a plain boolean and half the styled form. A styled one may have both
    // texts absent, which is written as `{}` and must not come back as a boolean.
    if (chance()) return UnderlineSpec(chance());
    return UnderlineSpec(UnderlineStyled{{maybe_text(), maybe_text()}});
  }
  HyperlinkInfo hyperlink() {
    return {text(), maybe_text(), maybe_bool(), maybe_text(), maybe_bool(), maybe_text()};
  }
  RunFontSlots fonts() {
    return {maybe_text(), maybe_text(), maybe_text(), maybe_text(), maybe_text(),
            maybe_text(), maybe_text(), maybe_text(), maybe_text()};
  }
  RunLanguageSlots languages() { return {maybe_text(), maybe_text(), maybe_text()}; }
  AxisPosition axis() { return {maybe_text(), maybe_number(), maybe_text()}; }
  // A JSON value as a caller gives one: its object members come back in key order.
  json::Value value() {
    switch (index(3)) {
      case 0: return json::Value(number());
      case 1: return json::Value(text());
      // Kept as an unsigned integer rather than a double, so that the held value's integer form
      // takes part in the round trip.
      case 2: return json::Value(static_cast<uint64_t>(index(100)));
      default: {
        json::Object o;
        // Put in as `y` then `x`, against key order, so the comparison after reading does not rely
        // on members having been added in sorted order.
        o.put("y", json::Value(number()));
        o.put("x", json::Value(number()));
        return json::Value(std::move(o));
      }
    }
  }
  std::optional<json::Value> maybe_value() { return chance() ? std::optional<json::Value>(value()) : std::nullopt; }
  std::optional<uint64_t> maybe_count() {
    // Takes the raw 64-bit output, so counts beyond 2 to the 53rd occur. Reading them through a
    // double would lose their low digits and break equality.
    return chance() ? std::optional<uint64_t>(rng_()) : std::nullopt;
  }
  ImageRunPosition position() {
    auto a = &Generator::axis;
    return {maybe(a), maybe(a), maybe_bool(), maybe_value(), maybe_count(), maybe_bool()};
  }
  ImageAnchor anchor() {
    std::optional<std::vector<json::Value>> polygon;
    // A present polygon has exactly two points here, and each may be any kind of held value, not
    // just an object with coordinates.
    if (chance()) polygon.emplace({value(), value()});
    return {maybe_bool(), maybe_number(), maybe_number(), maybe_bool(), maybe(&Generator::position), maybe_count(),
            maybe_bool(),  maybe_bool(),   maybe_text(),   maybe_text(), polygon};
  }
  ImageBlock image() {
    ImageBlock b;
    // An id is either a number or a text, and the two must not be confused: the number 1 and the
    // text "1" are different ids.
    b.id = chance() ? BlockId(number()) : BlockId(text());
    b.src = text();
    b.width = number();
    b.height = number();
    b.alt = maybe_text();
    b.opacity = maybe_number();
    b.flip_v = maybe_bool();
    b.crop = maybe_value();
    if (chance()) b.anchor = anchor();
    if (chance()) b.outline = cell_border();
    b.pm_end = maybe_number();
    return b;
  }

 private:
  std::mt19937_64 rng_;
};

// Writes the value, parses that text into buffered content, reads the same type from it and
// compares. The `ASSERT` lines return from this helper alone, so the calling test carries on and
// has to look for failures itself.
template <class T>
void expect_reads_back(const T& value) {
  std::string text;
  write_layout_json(value, text);
  // The size is computed apart from the writing, so the two must agree to the byte. A change to
  // how the writer formats or skips something has to be made in the size computation as well.
  EXPECT_EQ(json::json_size(value, kLayoutExponent), text.size()) << text;
  auto content = json::parse_content(text);
  ASSERT_TRUE(content.ok()) << text;
  auto back = json::read_json_content<T>(*content);
  ASSERT_TRUE(back.ok()) << text << ": " << back.error().to_string();
  EXPECT_TRUE(*back == value) << text;
}

TEST(SubRecordRoundTrip, GeneratedRecordsOfEveryFamilyReadBackEqual) {
  // Each seed starts a fresh generator, so a failing seed can be run alone without replaying the
  // ones before it.
  for (uint64_t seed = 1; seed <= 400; ++seed) {
    Generator g(seed);
    expect_reads_back(g.spacing());
    expect_reads_back(g.spacing_explicit());
    expect_reads_back(g.indent());
    expect_reads_back(g.num_pr());
    expect_reads_back(g.tabs());
    expect_reads_back(g.borders());
    expect_reads_back(g.rule());
    expect_reads_back(g.cell_borders());
    expect_reads_back(g.width());
    expect_reads_back(g.edges());
    expect_reads_back(g.floating());
    expect_reads_back(g.underline());
    expect_reads_back(g.hyperlink());
    expect_reads_back(g.fonts());
    expect_reads_back(g.languages());
    expect_reads_back(g.position());
    expect_reads_back(g.image());
    // Stops at the first bad seed and names it. The remaining records of that seed have already
    // been tried by then, because a failure in the helper does not end the test.
    if (HasFailure()) FAIL() << "seed " << seed;
  }
}

}  // namespace
}  // namespace qmd::layout::sub_record_round_trip_test
