#include "docx_write/edited_identities.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qmd::docx::edited_identities_test {
namespace {

// The fingerprints only spare lookups: among a hundred thousand identities, exactly the edited
// ones are found, whatever fingerprints they share.
TEST(EditedIdentities, ExactlyTheAddedIdentitiesAreFound) {
  std::vector<std::string> all;
  for (uint32_t i = 0; i < 100000; ++i) {
    char id[9];
    std::snprintf(id, sizeof id, "%08X", i * 2654435761u);
    all.emplace_back(id);
  }
  EditedIdentities<int> edited;
  for (size_t i = 0; i < all.size(); i += 997) EXPECT_TRUE(edited.add(all[i]));
  EXPECT_FALSE(edited.add(all[0]));
  for (size_t i = 0; i < all.size(); ++i) {
    int* found = edited.find(all[i]);
    EXPECT_EQ(found != nullptr, i % 997 == 0) << all[i];
    if (found) ++*found;
  }
  EXPECT_EQ(*edited.find(all[997]), 1);
  EXPECT_EQ(edited.find(""), nullptr);
}

}  // namespace
}  // namespace qmd::docx::edited_identities_test
