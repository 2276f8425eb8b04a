/*
 * Checks the counters that stop a parse once a document asks for too much, and the error texts
 * that reach the caller. A budget is built from a set of limits; each count call adds to its own
 * running total or returns an error naming the limit and the part. Nesting depth differs in that
 * the caller passes the current depth, which is compared and not added up. The last tests pin the
 * wording of package errors and the keys by which limits are found.
 */
#include "opc/parse_budget.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace qmd::opc::parse_budget_test {

using namespace qmd::xml;
namespace {

TEST(ParseBudget, LimitNAllowsExactlyNUnits) {
  ParseLimits limits;
  limits.relationships = 2;
  ParseBudget budget(limits);
  EXPECT_TRUE(budget.count_relationship("_rels/.rels").ok());
  EXPECT_TRUE(budget.count_relationship("_rels/.rels").ok());
  auto third = budget.count_relationship("_rels/.rels");
  ASSERT_FALSE(third.ok());
  EXPECT_EQ(package_error_display(third.error()),
            "resource limit relationships exceeded in _rels/.rels");
  EXPECT_EQ(budget.relationships, 2u);  // a refused unit leaves the counter as it was
}

// The comparison is on the total after adding, so adding 0 to 0 still fits a limit of 0, while the
// first real unit does not.
TEST(ParseBudget, ZeroLimitAllowsNothingButEmptyAmounts) {
  ParseLimits limits;
  limits.xml_bytes = 0;
  limits.comments = 0;
  ParseBudget budget(limits);
  EXPECT_TRUE(budget.count_xml_bytes(0, "word/document.xml").ok());
  EXPECT_FALSE(budget.count_xml_bytes(1, "word/document.xml").ok());
  EXPECT_FALSE(budget.count_comment("word/comments.xml").ok());
}

TEST(ParseBudget, CounterOverflowIsExceededNotWrapped) {
  ParseLimits limits;
  limits.xml_text_bytes = std::numeric_limits<uint64_t>::max();
  ParseBudget budget(limits);
  // Brings the counter to one below the largest value. The next unit lands exactly on the limit
  // and is allowed; one more would wrap to 0, which a plain comparison of the sum would accept.
  ASSERT_TRUE(budget.count_xml_text_bytes(std::numeric_limits<uint64_t>::max() - 1, "p").ok());
  EXPECT_TRUE(budget.count_xml_text_bytes(1, "p").ok());
  auto r = budget.count_xml_text_bytes(1, "p");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(package_error_display(r.error()), "resource limit xmlTextBytes exceeded in p");
}

TEST(ParseBudget, EachCounterNamesItsLimit) {
  ParseLimits limits{};
  // With these limits at zero the first unit of each kind is refused, so one call per counter is
  // enough to see its message.
  limits.leaf_values = limits.blocks = limits.paragraphs = limits.tables = 0;
  limits.table_rows = limits.table_cells = limits.notes = limits.xml_events = 0;
  ParseBudget b(limits);
  struct Case {
    BudgetStatus status;
    const char* text;
  };
  // The calls run while the array is built, all on the same budget. The texts use the camel-case
  // limit name, such as tableRows for table_rows.
  Case cases[] = {
      {b.count_leaf_value("s"), "resource limit leafValues exceeded in s"},
      {b.count_block("s"), "resource limit blocks exceeded in s"},
      {b.count_paragraph("s"), "resource limit paragraphs exceeded in s"},
      {b.count_table("s"), "resource limit tables exceeded in s"},
      {b.count_table_row("s"), "resource limit tableRows exceeded in s"},
      {b.count_table_cell("s"), "resource limit tableCells exceeded in s"},
      {b.count_note("s"), "resource limit notes exceeded in s"},
      {b.count_xml_events(1, "s"), "resource limit xmlEvents exceeded in s"},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.status.ok()) << c.text;
    EXPECT_EQ(package_error_display(c.status.error()), c.text);
  }
}

// The depth allowed is the smaller of the configured limit and the fixed ceiling, and a depth
// equal to it still passes: with 64, depth 64 is fine and 65 is not.
TEST(ParseBudget, NestingDepthStopsAtTheLimitAndAtTheCeiling) {
  struct Case {
    uint64_t limit;
    uint64_t depth;
    bool allowed;
  };
  const Case cases[] = {
      {64, 64, true},
      {64, 65, false},
      {0, 0, true},
      {0, 1, false},
      // A raised limit does not lift the ceiling.
      {UINT64_MAX, kNestingDepthCeiling, true},
      {UINT64_MAX, kNestingDepthCeiling + 1, false},
  };
  for (const Case& c : cases) {
    ParseLimits limits{};
    limits.nesting_depth = c.limit;
    ParseBudget b(limits);
    auto status = b.check_nesting_depth(c.depth, "word/document.xml");
    EXPECT_EQ(status.ok(), c.allowed) << c.limit << " " << c.depth;
    if (!status.ok())
      EXPECT_EQ(package_error_display(status.error()),
                "resource limit nestingDepth exceeded in word/document.xml");
  }
}

TEST(PackageError, DisplayTexts) {
  struct Case {
    PackageError error;
    const char* text;
  };
  // Argument order and text order differ: limit_error takes the limit before the part, and
  // malformed_xml takes the offset last although the text puts it before the message. An offset of
  // 0 is printed like any other.
  const Case cases[] = {
      {container_error("invalid Zip archive"), "container error: invalid Zip archive"},
      {unsafe_xml("word/styles.xml", "DTD/entity declarations are forbidden"),
       "unsafe XML in word/styles.xml: DTD/entity declarations are forbidden"},
      {limit_error("xmlBytes", "word/document.xml"),
       "resource limit xmlBytes exceeded in word/document.xml"},
      {malformed_xml("word/document.xml", "multiple root elements", 0),
       "malformed XML in word/document.xml at byte 0: multiple root elements"},
      {invalid_relationship("_rels/.rels", "target escapes the package"),
       "invalid relationship in _rels/.rels: target escapes the package"},
      {canonical_encoding("S13 package save: x"), "canonical encoding failed: S13 package save: x"},
  };
  for (const auto& c : cases) EXPECT_EQ(package_error_display(c.error), c.text);
}

TEST(ParseLimits, DefaultsAndKeys) {
  ParseLimits d = default_parse_limits();
  // 134217728 is 128 * 1024 * 1024, that is 128 MiB.
  EXPECT_EQ(d.xml_bytes, 134217728u);
  EXPECT_EQ(d.nesting_depth, 64u);
  // First and last key pin both ends of the table, so adding a field there or reordering it shows
  // up here.
  EXPECT_EQ(kParseLimitFields.front().key, "max_xml_bytes");
  EXPECT_EQ(kParseLimitFields.back().key, "max_nesting_depth");
  // A key gives a pointer to the member it sets. Keys match exactly, with the "max_" prefix and in
  // lower case; anything else gives null.
  EXPECT_EQ(find_parse_limit("max_xml_depth"), &ParseLimits::xml_depth);
  EXPECT_EQ(find_parse_limit("MAX_XML_DEPTH"), nullptr);
  EXPECT_EQ(find_parse_limit("xml_depth"), nullptr);
}

}  // namespace
}  // namespace qmd::opc::parse_budget_test
