/*
 * Drives a flag that admits either several sharers or one exclusive holder. An attempt that cannot
 * succeed returns false at once and changes nothing, so the releases that follow need to match
 * only the attempts that succeeded.
 */
#include "docx_document/borrow_flag.hpp"

#include <gtest/gtest.h>

namespace qmd::document::borrow_flag_test {

namespace {

TEST(BorrowFlag, SharedHoldersExcludeTheWriterUntilAllHaveLeft) {
  BorrowFlag flag;
  ASSERT_TRUE(flag.try_share());
  ASSERT_TRUE(flag.try_share());
  EXPECT_FALSE(flag.try_exclusive());
  flag.release_shared();
  // Two shares were taken and one released, so one still blocks the writer.
  EXPECT_FALSE(flag.try_exclusive());
  flag.release_shared();
  EXPECT_TRUE(flag.try_exclusive());
}

TEST(BorrowFlag, ExclusiveHolderExcludesEveryone) {
  BorrowFlag flag;
  ASSERT_TRUE(flag.try_exclusive());
  EXPECT_FALSE(flag.try_share());
  EXPECT_FALSE(flag.try_exclusive());
  flag.release_exclusive();
  EXPECT_EQ(flag.raw(), BorrowFlag::kFree);
  EXPECT_TRUE(flag.try_share());
}

TEST(BorrowFlag, RefusalsNameTheHolder) {
  EXPECT_EQ(borrow_refusal_message(BorrowRefusal::AlreadyBorrowed), "Already borrowed");
  EXPECT_EQ(borrow_refusal_message(BorrowRefusal::AlreadyMutablyBorrowed),
            "Already mutably borrowed");
}

}  // namespace
}  // namespace qmd::document::borrow_flag_test
