// Estimated text on a line: its widths from character counts, its pieces cut by bidi level and
// sharing the piece's width, and the reordering of items by their levels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display_builder/line_content.hpp"
#include "paint_fixtures.hpp"

namespace qmd::display_builder::line_content_test {
namespace {

using testing::read_input;

build_input::RunPropertiesIn run(const std::string& extra = "") {
  return read_input<build_input::TextRunIn>(R"({"text":"")" + extra + "}").properties;
}

struct Cut {
  std::string text;
  double advance;
  uint64_t start_char, end_char;
  std::optional<int64_t> pm_start, pm_end;
  uint8_t level;
  friend bool operator==(const Cut&, const Cut&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Cut& c) {
    return os << '"' << c.text << "\" " << c.advance << " [" << c.start_char << "," << c.end_char << ") pm "
              << (c.pm_start ? std::to_string(*c.pm_start) : "-") << ".." << (c.pm_end ? std::to_string(*c.pm_end) : "-")
              << " level " << int(c.level);
  }
};

std::vector<Cut> split(const std::string& text, const build_input::RunPropertiesIn& props, std::optional<int64_t> pm_start,
                       std::optional<int64_t> pm_end, double width, double per_space, std::vector<uint8_t> levels,
                       size_t position = 0, size_t* moved_to = nullptr) {
  std::vector<LineItem> items;
  split_level_runs(items, text, props, pm_start, pm_end, width, per_space, levels, position, 7, nullptr);
  if (moved_to) *moved_to = position;
  std::vector<Cut> out;
  for (const LineItem& i : items) {
    EXPECT_FALSE(i.measured);
    out.push_back({std::string(i.text), std::round(i.advance * 1000) / 1000, i.start_char, i.end_char, i.pm_start,
                   i.pm_end, i.level});
  }
  return out;
}

TEST(SplitLevelRuns, SharesWidthByLevelStretch) {
  const auto plain = run();
  size_t moved = 0;
  EXPECT_EQ(split("abcdefghij", plain, 5, 15, 80, 0, std::vector<uint8_t>(10, 0), 0, &moved),
            (std::vector<Cut>{{"abcdefghij", 80, 0, 10, 5, 15, 0}}));
  EXPECT_EQ(moved, 10u);
  EXPECT_EQ(split("abc\u05d0\u05d1\u05d2", plain, 0, 6, 60, 0, {0, 0, 0, 1, 1, 1}),
            (std::vector<Cut>{{"abc", 30, 0, 3, 0, 3, 0}, {"\u05d0\u05d1\u05d2", 30, 3, 6, 3, 6, 1}}));
  // Justified: the space takes its extra first, the rest goes by characters.
  EXPECT_EQ(split("a b", plain, std::nullopt, std::nullopt, 40, 2, {0, 0, 1}),
            (std::vector<Cut>{{"a ", 27.333, 0, 2, {}, {}, 0}, {"b", 12.667, 2, 3, {}, {}, 1}}));
  // An open end stops at the start plus the UTF-16 length; a pair counts two.
  EXPECT_EQ(split("x\U0001F600", plain, 100, std::nullopt, 10, 0, {0, 1}),
            (std::vector<Cut>{{"x", 5, 0, 1, 100, 101, 0}, {"\U0001F600", 5, 1, 3, 101, 103, 1}}));
  // Capitals share by their upper-case length: sharp s counts two.
  EXPECT_EQ(split("\u00dfa", run(R"(,"allCaps":true)"), std::nullopt, 9, 30, 0, {0, 1}),
            (std::vector<Cut>{{"\u00df", 20, 0, 1, {}, {}, 0}, {"a", 10, 1, 2, {}, 9, 1}}));
  // Past the end of the levels, and from a later position, the default level.
  EXPECT_EQ(split("abc", plain, std::nullopt, std::nullopt, 30, 0, {1, 1, 0}, 2),
            (std::vector<Cut>{{"a", 10, 0, 1, {}, {}, 0}, {"bc", 20, 1, 3, {}, {}, 7}}));
  // An empty piece: one empty item at the default level, the position kept.
  EXPECT_EQ(split("", plain, 4, 4, 3, 0, {1}, 0, &moved), (std::vector<Cut>{{"", 3, 0, 0, 4, 4, 7}}));
  EXPECT_EQ(moved, 0u);
}

TEST(LineContent, EstimatedWidths) {
  struct Row {
    std::string text;
    std::string properties;
    double default_pt;
    double expected;
  };
  const std::vector<Row> rows = {
      {"abc", "", 11, 44},
      {"abc", R"(,"fontSize":12)", 11, 48},
      {"abc", R"(,"fontSize":-1)", 9, 36},
      {"ab", R"(,"fontSize":12,"superscript":true,"letterSpacing":2)", 11, 28},
      {"ab", R"(,"fontSize":12,"letterSpacing":1001,"horizontalScale":50)", 11, 16},
      {"ab", R"(,"fontSize":12,"horizontalScale":601)", 11, 32},
      {"\u00df", R"(,"fontSize":12,"allCaps":true)", 11, 32},
      {"\U0001F600", R"(,"fontSize":12)", 11, 16},
  };
  for (const Row& row : rows) {
    EXPECT_DOUBLE_EQ(estimate_text_width(row.text, run(row.properties), row.default_pt), row.expected) << row.text << row.properties;
  }
}

TEST(LineContent, ReorderByLevels) {
  auto order = [](std::vector<uint8_t> levels) {
    std::vector<LineItem> items;
    std::string names = "abcdefgh";
    for (size_t i = 0; i < levels.size(); ++i) {
      LineItem item;
      item.text = std::string_view(names).substr(i, 1);
      item.level = levels[i];
      items.push_back(item);
    }
    reorder_by_levels(items);
    std::string out;
    for (const LineItem& item : items) out += item.text;
    return out;
  };
  EXPECT_EQ(order({0, 0, 0}), "abc");
  EXPECT_EQ(order({0, 1, 1, 0}), "acbd");
  EXPECT_EQ(order({1, 2, 2, 1}), "dbca");
  EXPECT_EQ(order({1, 1, 127, 1}), "bacd");  // 127 counts as 0 and parts the stretches
  EXPECT_EQ(order({2, 2, 1}), "cab");
}

}  // namespace
}  // namespace qmd::display_builder::line_content_test
