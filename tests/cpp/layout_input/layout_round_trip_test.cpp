// Generated records written by the layout writers and read back equal, and the writers' number
// form checked against the pinned table laid out from Python's repr digits.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "json/content.hpp"
#include "layout_input/block_extents_io.hpp"
#include "layout_input/layout_json.hpp"
#include "layout_input/layout_options_io.hpp"
#include "layout_input/layout_options_json.hpp"
#include "layout_input/typeset_row_io.hpp"
#include "layout_input/typeset_row_json.hpp"

namespace qmd::layout::layout_round_trip_test {
namespace {

// Doubles of every kind the writers meet: ordinary lengths, both sides of the plain/exponent
// borders, subnormals, negative zero, integers past 2^53.
class Generator {
 public:
  // The seed is fixed by each test, so with the same standard library a failing record is drawn
  // again on the next run. The standard leaves the distributions' exact results open, so another
  // library may draw other records from the same seed.
  explicit Generator(uint64_t seed) : rng_(seed) {}

  bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  // Both ends are included: index(3) gives 0, 1, 2 or 3. So index(7) has eight outcomes, and a
  // loop that starts from index(3) may not run at all.
  uint64_t index(uint64_t max) { return std::uniform_int_distribution<uint64_t>(0, max)(rng_); }
  // Picks one of eight kinds with equal chance. Seven aim at a particular number form that
  // uniformly drawn bits would rarely hit, and the default takes arbitrary bits.
  double length() {
    switch (index(7)) {
      case 0: return static_cast<double>(index(2000));
      // A whole number divided by a power of two up to 4096 is exact in a double: 3 with an
      // exponent of 2 gives 0.75.
      case 1: return std::ldexp(static_cast<double>(index(1u << 20)), -static_cast<int>(index(12)));
      case 2: return std::pow(10.0, static_cast<double>(index(24)) - 8) * (chance(0.5) ? 1 : -1);
      // Steps one representable value down or up from a border, so the result is a direct
      // neighbour of 1e16 or 1e-5 and not the border itself.
      case 3: return std::nextafter(index(1) ? 1e16 : 1e-5, chance(0.5) ? 0.0 : 1e300);
      // The draw fills just the 52 fraction bits and leaves sign and exponent clear. A draw of 0
      // gives plain 0.0.
      case 4: return std::bit_cast<double>(index(0xfffffffffffffULL));  // subnormal
      case 5: return -0.0;
      // Doubles from 2^53 up to 2^54 lie 2 apart, so an even step keeps the sum exact: a draw of 3
      // gives 9007199254740998.
      case 6: return 9007199254740992.0 + 2.0 * static_cast<double>(index(1000));
      default: {
        double d;
        // Infinities and NaN are drawn again: JSON has no number for them, and a NaN would not
        // equal itself in the comparison after reading.
        do d = std::bit_cast<double>(rng_()); while (!std::isfinite(d));
        return d;
      }
    }
  }
  std::optional<double> maybe_length() { return chance(0.5) ? std::optional<double>(length()) : std::nullopt; }
  std::optional<uint64_t> maybe_index() { return chance(0.5) ? std::optional<uint64_t>(rng_()) : std::nullopt; }

  // Arrays and objects are drawn at depths 0, 1 and 2 only. At depth 3 index(3) leaves the four
  // scalar kinds, which ends the recursion. Null is not among the kinds drawn.
  json::Value value(int depth = 0) {
    switch (index(depth > 2 ? 3 : 5)) {
      case 0: return json::Value(rng_());
      case 1: return json::Value(length());
      case 2: return json::Value("v" + std::to_string(index(99)));
      case 3: return json::Value(chance(0.5));
      case 4: {
        json::Array a;
        for (uint64_t i = index(3); i > 0; --i) a.push_back(value(depth + 1));
        return json::Value(std::move(a));
      }
      default: {
        json::Object o;
        // Ten possible names for up to three members, so the same key can be drawn twice within
        // one object.
        for (uint64_t i = index(3); i > 0; --i) o.put("k" + std::to_string(index(9)), value(depth + 1));
        return json::Value(std::move(o));
      }
    }
  }
  std::optional<json::Value> maybe_value() { return chance(0.5) ? std::optional<json::Value>(value()) : std::nullopt; }

  Size size() { return Size{length(), length()}; }
  ColumnLayout columns() {
    ColumnLayout c{length(), length(), std::nullopt, std::nullopt, std::nullopt};
    if (chance(0.5)) c.equal_width = chance(0.5);
    if (chance(0.5)) c.separator = chance(0.5);
    if (chance(0.5)) {
      // The list is made present before it is filled, so a count of 0 leaves an empty list, which
      // must read back as something other than an unset one. The other optional lists here follow
      // the same order.
      c.columns.emplace();
      for (uint64_t i = index(3); i > 0; --i) c.columns->push_back(ColumnDefinition{maybe_length(), maybe_length()});
    }
    return c;
  }
  SectionLayoutContract contract() {
    SectionLayoutContract c;
    if (chance(0.5)) c.section_id = "s" + std::to_string(index(9));
    c.page_size = maybe_value();
    c.margins = maybe_value();
    if (chance(0.5)) c.columns = columns();
    c.header_footer_refs = maybe_value();
    c.page_numbering = maybe_value();
    c.page_borders = maybe_value();
    c.watermark = maybe_value();
    c.note_settings = maybe_value();
    return c;
  }
  LayoutOptions options() {
    LayoutOptions o;
    if (chance(0.5)) o.contract_version = static_cast<uint32_t>(rng_());
    if (chance(0.5)) o.page_size = size();
    if (chance(0.5)) o.margins = PageMargins{length(), length(), length(), length(), maybe_length(), maybe_length()};
    if (chance(0.5)) o.columns = columns();
    o.page_gap = maybe_length();
    o.header_content_heights = maybe_value();
    if (chance(0.5)) o.title_page = chance(0.5);
    if (chance(0.5)) {
      o.footnote_reserved_heights.emplace();
      // Keys are decimal strings from "0" to "30". A repeated key assigns to the entry already
      // there, so the map can end up with fewer entries than were drawn.
      for (uint64_t i = index(4); i > 0; --i) (*o.footnote_reserved_heights)[std::to_string(index(30))] = length();
    }
    // Draws the values 0 to 4, so the bound has to stay in step with the enumerators of
    // SectionBreakKind.
    if (chance(0.5)) o.body_break_type = static_cast<SectionBreakKind>(index(4));
    if (chance(0.5)) {
      o.section_page_restarts.emplace();
      for (uint64_t i = index(4); i > 0; --i) {
        // About three entries in ten are empty, so the list also has to keep its holes and their
        // positions.
        o.section_page_restarts->push_back(chance(0.3) ? std::nullopt
                                                       : std::optional(SectionPageRestart{rng_(), chance(0.5)}));
      }
    }
    if (chance(0.5)) {
      o.sections.emplace();
      for (uint64_t i = index(3); i > 0; --i) o.sections->push_back(contract());
    }
    return o;
  }
  TypesetRow row() {
    // The values are given by position, so a reordered member of TypesetRow would silently take
    // another's draw. Braced initialisers are evaluated left to right, which keeps the order of
    // draws fixed.
    TypesetRow r{rng_(), index(500), rng_(), index(500), length(), length(), length(), length()};
    if (chance(0.3)) r.synthetic_fallback = chance(0.5);
    r.left_offset = maybe_length();
    r.right_offset = maybe_length();
    if (chance(0.5)) {
      r.segments.emplace();
      for (uint64_t i = index(3); i > 0; --i) {
        r.segments->push_back(TypesetRowSegment{index(9), index(99), index(9), index(99), length(), length(), length()});
      }
    }
    r.float_skip_before = maybe_length();
    if (chance(0.5)) {
      r.run_advances.emplace();
      for (uint64_t i = index(3); i > 0; --i) {
        r.run_advances->push_back({maybe_index(), maybe_index(), maybe_index(), maybe_length(), maybe_index()});
      }
    }
    if (chance(0.5)) {
      r.cluster_advances.emplace();
      for (uint64_t i = index(3); i > 0; --i) {
        r.cluster_advances->push_back({maybe_index(), maybe_index(), maybe_index(), maybe_length(), maybe_length(),
                                       chance(0.5) ? std::optional<uint8_t>(index(255)) : std::nullopt,
                                       maybe_index()});
      }
    }
    if (chance(0.5)) {
      r.bidi_slices.emplace();
      for (uint64_t i = index(3); i > 0; --i) {
        r.bidi_slices->push_back({maybe_index(), maybe_index(), maybe_index(), maybe_length(),
                                  chance(0.5) ? std::optional<uint8_t>(index(255)) : std::nullopt, maybe_index(),
                                  maybe_index()});
      }
    }
    return r;
  }

 private:
  // Shared by all the draws, each of which advances it. Adding, removing or moving one draw
  // therefore changes the records that follow for the same seed.
  std::mt19937_64 rng_;
};

// Compares the bit patterns, because == takes -0.0 and 0.0 as equal and would let a lost sign
// pass.
bool same_bits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

TEST(LayoutRoundTrip, RowsWrittenReadBackEqual) {
  Generator g(64);
  for (int i = 0; i < 2000; ++i) {
    const TypesetRow row = g.row();
    std::string text;
    write_typeset_row(text, row);
    auto back = read_typeset_row(json::parse_content(text).value());
    ASSERT_TRUE(back.ok()) << text << ": " << back.error().to_string();
    ASSERT_EQ(*back, row) << text;
    ASSERT_TRUE(same_bits(back->width, row.width)) << text;  // -0.0 stays negative
  }
}

TEST(LayoutRoundTrip, OptionsWrittenReadBackEqualOnBothPaths) {
  Generator g(65);
  for (int i = 0; i < 1000; ++i) {
    const LayoutOptions options = g.options();
    std::string text;
    write_layout_json(options, text);
    auto direct = read_layout_options(text);
    ASSERT_TRUE(direct.ok()) << text << ": " << direct.error().to_string();
    ASSERT_EQ(*direct, options) << text;
    // These two lists also go through the path over parsed content. The optional type lets an
    // unset list make the trip and come back unset.
    auto restarts = json::read_json_content<std::optional<SectionPageRestarts>>(
        json::parse_content(json::to_json_text(options.section_page_restarts, kLayoutExponent)).value());
    ASSERT_TRUE(restarts.ok());
    ASSERT_EQ(*restarts, options.section_page_restarts);
    auto contracts = json::read_json_content<std::optional<SectionContracts>>(
        json::parse_content(json::to_json_text(options.sections, kLayoutExponent)).value());
    ASSERT_TRUE(contracts.ok());
    ASSERT_EQ(*contracts, options.sections);
  }
}

TEST(LayoutRoundTrip, SizesAndColumnLayoutsThroughTheirWriters) {
  Generator g(66);
  for (int i = 0; i < 1000; ++i) {
    const Size size = g.size();
    const ColumnLayout columns = g.columns();
    // The two writers add a member with its key but no braces or comma, so the test supplies those
    // to form a whole object.
    std::string text = "{";
    write_size(text, "pageSize", size);
    text += ",";
    write_column_layout(text, columns);
    text += "}";
    // The options record reads the same keys back.
    auto back = read_layout_options(text);
    ASSERT_TRUE(back.ok()) << text;
    ASSERT_EQ(back->page_size, size) << text;
    ASSERT_EQ(back->columns, columns) << text;
    // Index 1 is the column layout because pageSize was written first; swapping the two writes
    // would break this lookup.
    auto buffered = read_buffered_column_layout(json::parse_content(text).value().members[1].value);
    ASSERT_TRUE(buffered.ok());
    ASSERT_EQ(*buffered, columns);
  }
}

// The pinned table: bits, Python's repr, and the layout form laid out from repr's digits.
TEST(LayoutNumberForm, MatchesThePinnedTableAndReadsBack) {
  std::ifstream in(std::string(QMD_TEST_DATA_DIR) + "/layout_number_forms.tsv");
  // Without this check a missing file would give a loop with no rows, and the comparisons below
  // would never run.
  ASSERT_TRUE(in) << "layout_number_forms.tsv is missing";
  std::string line;
  size_t rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string hex, repr, expected;
    std::getline(fields, hex, '\t');
    std::getline(fields, repr, '\t');
    std::getline(fields, expected, '\t');
    // The first column holds the bits in hexadecimal, so the input does not depend on decimal
    // parsing: 3ff0000000000000 is 1.0.
    const double x = std::bit_cast<double>(static_cast<uint64_t>(std::stoull(hex, nullptr, 16)));
    std::string text;
    write_layout_json(x, text);
    EXPECT_EQ(text, expected) << repr;
    EXPECT_TRUE(same_bits(std::strtod(text.c_str(), nullptr), x)) << text;
    // A record's number takes the same form.
    std::string measure;
    // The measure has no lines, so its total height is the one number in the text and must match
    // the same expected form.
    write_paragraph_measure(measure, ParagraphExtent{{}, x});
    EXPECT_EQ(measure, R"({"lines":[],"totalHeight":)" + expected + "}");
    ++rows;
  }
  // Guards against a table that opens but is cut short or holds little more than comments.
  EXPECT_GT(rows, 3000u);
}

}  // namespace
}  // namespace qmd::layout::layout_round_trip_test
