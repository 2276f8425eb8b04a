// The list that keeps its first items in itself: its items survive every copy, move and growth
// whether they sit inline or on the heap, including an item appended from the list itself.
#include "docx_model/inline_list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qmd::docx::inline_list_test {

namespace {

using List = InlineList<std::string, 1>;

// Long enough that the strings live on the heap too, so a lost or doubled item shows under ASan.
std::vector<std::string> items_of(size_t n) {
  std::vector<std::string> out;
  for (size_t i = 0; i < n; ++i) out.push_back("item number " + std::to_string(i) + " of a list long enough");
  return out;
}

List list_of(size_t n) {
  List list;
  for (std::string& s : items_of(n)) list.push_back(std::move(s));
  return list;
}

TEST(InlineList, KeepsItsItemsThroughCopiesMovesAndGrowth) {
  for (size_t n : {0, 1, 2, 5}) {
    const std::vector<std::string> expected = items_of(n);
    List list = list_of(n);
    EXPECT_EQ(list, expected) << n;
    EXPECT_EQ(list.size(), n);
    EXPECT_EQ(list.capacity() >= n, true);

    List copy = list;
    EXPECT_EQ(copy, expected) << n;
    List moved = std::move(copy);
    EXPECT_EQ(moved, expected) << n;
    EXPECT_TRUE(copy.empty());  // NOLINT: a moved-from list is empty and usable
    copy.push_back("again");
    EXPECT_EQ(copy.size(), 1u);

    // Assigning over lists of every other length, inline and spilled alike.
    for (size_t m : {0, 1, 3}) {
      List target = list_of(m);
      target = list;
      EXPECT_EQ(target, expected) << n << " over " << m;
      List other = list_of(m);
      other = List(list);
      EXPECT_EQ(other, expected) << n << " moved over " << m;
    }
    EXPECT_EQ(List(expected), expected);
    EXPECT_EQ(List(items_of(n)), expected);
  }
}

TEST(InlineList, AppendsACopyOfItsOwnItemWhileGrowing) {
  List list = list_of(1);
  for (int i = 0; i < 6; ++i) list.push_back(list.front());  // grows at 1, 2 and 4 items
  EXPECT_EQ(list.size(), 7u);
  for (const std::string& s : list) EXPECT_EQ(s, items_of(1).front());
  list.pop_back();
  list.clear();
  EXPECT_TRUE(list.empty());
  list = {"a", "b"};
  EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));
  EXPECT_THROW(list.at(2), std::out_of_range);
}

}  // namespace

}  // namespace qmd::docx::inline_list_test
