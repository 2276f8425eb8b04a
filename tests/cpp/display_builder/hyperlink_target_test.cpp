/*
 * Runs a table of link targets through hyperlink_target_accepted and hyperlink_target and requires
 * both to give the same verdict, the second handing an accepted target back unchanged.
 */
#include "display_builder/hyperlink_target.hpp"

#include <gtest/gtest.h>

#include <string>

namespace qmd::display_builder::hyperlink_target_test {
namespace {

TEST(HyperlinkTarget, AcceptsRelativeTargetsAndFiveSchemesOnly) {
  struct Case {
    std::string href;
    bool accepted;
  };
  // Control characters and case do not hide a scheme: "java\tscript:" is refused, while "ht\ttps:"
  // and "HTTP:" pass. Text before the colon that cannot be a scheme, as in "a/b:c", "1abc:x" or
  // ":leading", makes the target relative, hence accepted.
  const Case cases[] = {
      {"https://example.test/a", true},
      {"HTTP://EXAMPLE.TEST", true},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"java\tscript:alert(1)", false},
      {"jav\r\nascript:x", false},
      {"  mailto:someone@example.test", true},
      {"#_Toc12", true},
      {"report.docx", true},
      {"a/b:c", true},
      {":leading", true},
      {"", false},
      {" \n", false},
      {"tel:+100", true},
      {"ftp://example.test", true},
      {"sms:+100", false},
      {"mailtos:x", false},
      {"averyverylongscheme:x", false},
      {"ht\ttps://example.test", true},
      {"1abc:x", true},
      {"\x01\x02vbscript:x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.href);
    EXPECT_EQ(hyperlink_target_accepted(c.href), c.accepted);
    auto given = hyperlink_target(std::optional<std::string>(c.href));
    EXPECT_EQ(given.has_value(), c.accepted);
    if (given) EXPECT_EQ(*given, c.href);  // the input itself, whitespace kept
  }
  EXPECT_FALSE(hyperlink_target(std::nullopt).has_value());
}

}  // namespace
}  // namespace qmd::display_builder::hyperlink_target_test
