// Unicode's own conformance data for the bidirectional algorithm (BidiTest.txt and
// BidiCharacterTest.txt of Debian's unicode-data, the Unicode version of the ICU data behind the
// classes). The files give levels after the line rule L1 and derive automatic paragraph levels
// from the text; the harness applies both to ours, and skips the characters the files mark as
// removed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/bidi_oracle.hpp"
#include "text/bidi.hpp"

namespace qmd::text::bidi_conformance_test {
namespace {

using D = BaseDirection;

// QMD_UNICODE_DATA replaces the default directory and the file name is joined with a slash, so a
// value of /data gives /data/BidiTest.txt.
std::string data_file(const char* name) {
  const char* dir = std::getenv("QMD_UNICODE_DATA");
  return std::string(dir ? dir : "/usr/share/unicode") + "/" + name;
}

// An empty field between two separators is kept, but nothing follows a separator at the very end:
// "a;;b" gives three fields, "a;b;" gives two. The tests' field counts rest on this.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, separator);) out.push_back(part);
  return out;
}

// Splits at runs of white space, so leading or doubled spaces make no empty words and a blank
// field gives an empty list.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// "x" (no level) is -1.
std::vector<int> expected_levels(const std::string& field) {
  // "x 1 0" becomes {-1, 1, 0}: the removed character keeps its place, so indexes still match the
  // text.
  std::vector<int> out;
  for (const std::string& w : words(field)) out.push_back(w == "x" ? -1 : std::stoi(w));
  return out;
}

// The first difference, or empty.
std::string compare(const std::vector<int>& expected, const std::vector<uint8_t>& got) {
  // Checked first because the loop indexes both lists by the size of one.
  if (expected.size() != got.size()) return "lengths differ";
  for (size_t i = 0; i < got.size(); ++i)
    if (expected[i] >= 0 && expected[i] != got[i])
      return "character " + std::to_string(i) + ": expected " + std::to_string(expected[i]) + ", got " +
             std::to_string(got[i]);
  return {};
}

TEST(BidiConformance, EveryLineOfBidiTest) {
  std::ifstream file(data_file("BidiTest.txt"));
  if (!file) GTEST_SKIP() << "BidiTest.txt is missing: install Debian's unicode-data (scripts/bootstrap)";
  // The lookup below uses at(), which throws on a name not in this table, so an unknown class
  // fails the test instead of being passed over.
  const std::map<std::string, BidiClass> names = {
      {"L", BidiClass::L},     {"R", BidiClass::R},     {"AL", BidiClass::AL},   {"EN", BidiClass::EN},
      {"ES", BidiClass::ES},   {"ET", BidiClass::ET},   {"AN", BidiClass::AN},   {"CS", BidiClass::CS},
      {"NSM", BidiClass::NSM}, {"BN", BidiClass::BN},   {"B", BidiClass::B},     {"S", BidiClass::S},
      {"WS", BidiClass::WS},   {"ON", BidiClass::ON},   {"LRE", BidiClass::LRE}, {"LRO", BidiClass::LRO},
      {"RLE", BidiClass::RLE}, {"RLO", BidiClass::RLO}, {"PDF", BidiClass::PDF}, {"LRI", BidiClass::LRI},
      {"RLI", BidiClass::RLI}, {"FSI", BidiClass::FSI}, {"PDI", BidiClass::PDI},
  };
  BidiResolver resolver;
  // Kept across lines: one @Levels line holds for each data line after it until the next @Levels
  // line.
  std::vector<int> expected;
  std::vector<BidiClass> classes;
  std::vector<uint8_t> levels;
  size_t cases = 0, failures = 0;
  std::string line;
  // The number goes up for comments and skipped lines too, so a failure names the line as an
  // editor shows it.
  for (size_t number = 1; std::getline(file, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("@Levels:", 0) == 0) {
      expected = expected_levels(line.substr(8));
      continue;
    }
    // Other @ lines carry nothing compared here. This must come after the @Levels check, which
    // would otherwise never be reached.
    if (line[0] == '@') continue;
    const std::vector<std::string> fields = split(line, ';');
    ASSERT_EQ(fields.size(), 2u) << "line " << number;
    classes.clear();
    for (const std::string& w : words(fields[0])) classes.push_back(names.at(w));
    // A hexadecimal set of paragraph directions to try: 7 runs the line three times, 3 runs it
    // with the automatic direction and left to right.
    const int bitset = std::stoi(fields[1], nullptr, 16);
    for (const int bit : {1, 2, 4}) {
      if (!(bitset & bit)) continue;
      const D direction = bit == 1 ? oracle::first_strong_direction(classes)
                          : bit == 2 ? D::left_to_right
                                     : D::right_to_left;
      // Starts each run from one zero per class, so no level of the previous run can stand in for
      // a missing result.
      levels.assign(classes.size(), 0);
      // The lines name classes and no characters, so the second argument is empty.
      resolver.resolve(classes, {}, direction, levels);
      oracle::apply_line_rule(classes, direction == D::right_to_left ? 1 : 0, levels);
      ++cases;
      const std::string difference = compare(expected, levels);
      // The count rises only when there is a difference; the first ten are described and the rest
      // show in the total alone.
      if (!difference.empty() && ++failures <= 10)
        ADD_FAILURE() << "BidiTest.txt line " << number << " (paragraph bit " << bit << "): " << difference;
    }
  }
  EXPECT_EQ(failures, 0u) << "of " << cases << " cases";
  // Without a floor on the cases, a cut-off file or a loop that skipped its lines would pass with
  // no failures.
  EXPECT_GT(cases, 400000u);
}

TEST(BidiConformance, EveryLineOfBidiCharacterTest) {
  std::ifstream file(data_file("BidiCharacterTest.txt"));
  if (!file) GTEST_SKIP() << "BidiCharacterTest.txt is missing: install Debian's unicode-data (scripts/bootstrap)";
  size_t cases = 0, failures = 0;
  std::string line;
  for (size_t number = 1; std::getline(file, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> fields = split(line, ';');
    // The fields read below are the code points in hexadecimal, the requested direction, the
    // paragraph level and the levels.
    ASSERT_EQ(fields.size(), 5u) << "line " << number;
    std::u32string text;
    std::vector<BidiClass> classes;
    for (const std::string& w : words(fields[0])) {
      text.push_back(static_cast<char32_t>(std::stoul(w, nullptr, 16)));
      classes.push_back(bidi_class(text.back()));
    }
    // 0 is left to right, 1 right to left, and 2 takes the direction from the text's first strong
    // character.
    const int given = std::stoi(fields[1]);
    const D direction = given == 2   ? oracle::first_strong_direction(classes)
                        : given == 1 ? D::right_to_left
                                     : D::left_to_right;
    const oracle::LineLevels ours = oracle::line_levels(text, direction);
    ++cases;
    std::string difference;
    // For an automatic direction this checks the derived one against the file. When it differs,
    // the levels are not compared, since they rest on the wrong base.
    if ((direction == D::right_to_left ? 1 : 0) != std::stoi(fields[2])) {
      difference = "paragraph level";
    } else {
      difference = compare(expected_levels(fields[3]), ours.levels);
    }
    if (!difference.empty() && ++failures <= 10)
      ADD_FAILURE() << "BidiCharacterTest.txt line " << number << ": " << difference;
  }
  EXPECT_EQ(failures, 0u) << "of " << cases << " cases";
  EXPECT_GT(cases, 90000u);
}

}  // namespace
}  // namespace qmd::text::bidi_conformance_test
