/*
 * Checks the text normalise_part_path yields: empty and "." segments vanish, ".." drops the
 * segment before it, if there is one, and a backslash separates nothing.
 */
#include "opc/part_path.hpp"

#include <gtest/gtest.h>

namespace qmd::opc::part_path_test {

namespace {

TEST(PartPath, Normalises) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"/word/../media/./a.png", "media/a.png"}, {"../../x", "x"}, {"//", ""},
      {"word//document.xml", "word/document.xml"}, {"a\\b/../c", "c"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalise_part_path(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace qmd::opc::part_path_test
