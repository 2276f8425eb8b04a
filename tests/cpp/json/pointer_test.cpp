/*
 * Checks pointer_lookup, which follows a JSON Pointer through a parsed value and returns the
 * address of the node it names, or nullptr when the pointer is malformed or names nothing.
 */
#include "json/pointer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "json/content.hpp"
#include "json/value_writer.hpp"

namespace qmd::json::pointer_test {
namespace {

TEST(Pointer, NamesMembersAndElementsWithEscapes) {
  const Value root =
      parse_value(R"({"a":[{"b":1},{"c/d":2,"e~f":3,"":4}],"structuredResult":{"inline":[5]},"z":null})").value();
  // In a key ~1 stands for a slash and ~0 for a tilde. An index must be plain decimal without sign
  // or leading zero; 18446744073709551617 is 2^64 + 1, which would wrap to the existing index 1 if
  // overflow went unnoticed.
  const struct {
    const char* pointer;
    const char* expected;  // nullptr: nothing named
  } cases[] = {
      {"", nullptr},  // the root itself, checked below
      {"/a/0/b", "1"},
      {"/a/1/c~1d", "2"},
      {"/a/1/e~0f", "3"},
      {"/a/1/", "4"},
      {"/structuredResult/inline", "[5]"},
      {"/z", "null"},
      {"/a/2", nullptr},
      {"/a/01", nullptr},
      {"/a/-", nullptr},
      {"/a/+1", nullptr},
      {"/a/18446744073709551617", nullptr},
      {"/a/0/b/c", nullptr},
      {"/a/1/e~2f", nullptr},
      {"/a/1/c~", nullptr},
      {"a", nullptr},
      {"/missing", nullptr},
  };
  // Comparing addresses shows that the lookup points into the tree and makes no copy.
  EXPECT_EQ(pointer_lookup(root, ""), &root);
  for (const auto& c : cases) {
    if (std::string(c.pointer).empty()) continue;
    const Value* found = pointer_lookup(root, c.pointer);
    if (c.expected == nullptr) {
      EXPECT_EQ(found, nullptr) << c.pointer;
    } else {
      ASSERT_NE(found, nullptr) << c.pointer;
      EXPECT_EQ(value_to_text(*found), c.expected) << c.pointer;
    }
  }
}

}  // namespace
}  // namespace qmd::json::pointer_test
